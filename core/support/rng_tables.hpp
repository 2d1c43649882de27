// The constants of the C library's generator and the tables the private generators are
// computed from: powers of 16807, the steps of the seed words from one seed to the next, and
// the coefficients of the first numbers over the seed words. Python-free.
//
// Why they are exact: srand(s) fills 31 words by Park-Miller steps, so word j is
// 16807^j * s mod (2^31 - 1), and every later word is the sum of two earlier ones mod 2^32.
// The sums are linear, so each number after srand(s) is a fixed integer combination of the
// seed words, mod 2^32. The tables are built at compile time by running that recurrence on
// coefficient vectors in uint32_t, which wraps mod 2^32 exactly as the C library's words do;
// nothing is rounded or approximated.
#pragma once
#include <cstdint>

namespace orv {
namespace detail {
// The C library's generator on this platform: srand(s) fills 31 seed words by the Park-Miller
// minimal standard generator from s, then x[i] = x[i-31] + x[i-3] (mod 2^32) runs 310 steps
// unseen; each rand() is the next x[i] >> 1.
constexpr int kRandDeg = 31, kRandSep = 3, kRandWarm = 10 * kRandDeg;
constexpr uint32_t kParkMillerModulus = 2147483647u;

// 16807^k mod (2^31 - 1) for k = 0 .. 30
struct ParkMillerPowers {
    uint32_t p[31];
    constexpr ParkMillerPowers() : p() {
        uint64_t v = 1;
        for (int k = 0; k < 31; ++k) {
            p[k] = static_cast<uint32_t>(v);
            v = v * 16807 % kParkMillerModulus;
        }
    }
};
inline constexpr ParkMillerPowers kParkMillerPowers{};

// l * 16807^j mod (2^31 - 1) for j = 0 .. 30 and the eight lanes l = 0 .. 7
struct LaneSteps {
    alignas(16) uint32_t p[31][8];
    constexpr LaneSteps() : p() {
        for (int j = 0; j < 31; ++j)
            for (int l = 0; l < 8; ++l)
                p[j][l] = static_cast<uint32_t>(uint64_t{kParkMillerPowers.p[j]} * l %
                                                kParkMillerModulus);
    }
};
inline constexpr LaneSteps kLaneSteps{};

// 16807^j - (2^31 - 1) (mod 2^32) for the seed words j = 0 .. 30, and for a padding word 31
// that stays 0: word j of seed s + 1 is word j of s plus this, plus 2^31 - 1 again where the
// sum is negative as a signed word (for seeds whose words are 16807^j * s mod (2^31 - 1))
struct SeedSteps {
    alignas(16) uint32_t p[32];
    constexpr SeedSteps() : p() {
        for (int j = 0; j < 31; ++j) p[j] = kParkMillerPowers.p[j] - kParkMillerModulus;
        p[31] = 0u - kParkMillerModulus;
    }
};
inline constexpr SeedSteps kSeedSteps{};

// The additive feedback is linear, so each number after srand(s) is a fixed combination of
// the seed words w[j]: number k is (sum over j of c[k][j] * w[j], mod 2^32) >> 1. Row k holds
// the coefficients of number k, padded with a zero to 32, then its odd-numbered ones again,
// each in the low half of a 64-bit word (c[k][1], 0, c[k][3], 0, ...), for products of 32-bit
// pairs in 64-bit lanes. step[k] is the change of combination k from seed s to s + 1 when
// every word steps by kSeedSteps (mod 2^32).
template <int K>
struct DrawCoefficients {
    alignas(16) uint32_t c[K][64];
    uint32_t step[K];
    constexpr DrawCoefficients() : c(), step() {
        // the coefficients of x[i-31 .. i-1], x[i] at ring position i mod 31; seed word j is
        // x[(j - 3) mod 31], so that x[31] = x[0] + x[28] is the first step
        uint32_t x[kRandDeg][kRandDeg] = {};
        for (int j = 0; j < kRandDeg; ++j) x[(j + kRandDeg - kRandSep) % kRandDeg][j] = 1;
        for (int i = kRandDeg; i < kRandDeg + kRandWarm + K; ++i) {
            uint32_t* v = x[i % kRandDeg];
            const uint32_t* a = x[(i - kRandSep) % kRandDeg];
            for (int j = 0; j < kRandDeg; ++j) v[j] += a[j];
            if (i < kRandDeg + kRandWarm) continue;
            uint32_t* row = c[i - kRandDeg - kRandWarm];
            for (int j = 0; j < kRandDeg; ++j) row[j] = v[j];
            for (int j = 1; j < kRandDeg; j += 2) row[32 + j - 1] = v[j];
        }
        for (int k = 0; k < K; ++k)
            for (int j = 0; j < kRandDeg; ++j) step[k] += c[k][j] * kSeedSteps.p[j];
    }
};
}  // namespace detail
}  // namespace orv
