// The C library generator and its per-item private twin. Python-free.
//
//   CRand          the process-wide generator: rand() after the caller's srand().
//   PrivRand       a private state whose sequence equals srand(seed) followed by rand().
//   PrivRandLanes  eight private states seeded with consecutive seeds at once.
//   uniform(gen), event(gen, p)   rand() times 2^-31; p greater than that number.
#pragma once
#include "numeric.hpp"

#include <cstdint>
#include <cstdlib>

namespace orv {

struct CRand {
    int operator()() const noexcept { return std::rand(); }
};

namespace detail {
// 16807^k mod (2^31 - 1) for k = 0 .. 30
struct ParkMillerPowers {
    uint32_t p[31];
    constexpr ParkMillerPowers() : p() {
        uint64_t v = 1;
        for (int k = 0; k < 31; ++k) {
            p[k] = static_cast<uint32_t>(v);
            v = v * 16807 % 2147483647u;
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
                p[j][l] = static_cast<uint32_t>(uint64_t{kParkMillerPowers.p[j]} * l % 2147483647u);
    }
};
inline constexpr LaneSteps kLaneSteps{};
}  // namespace detail

class PrivRandLanes;

// A private generator whose sequence equals srand(seed) followed by rand() of the C library
// on this platform: the additive feedback generator x[i] = x[i-3] + x[i-31] (mod 2^32),
// output x[i] >> 1, its 31 words filled by the Park-Miller minimal standard generator from
// the seed and the first 310 outputs discarded. Only ever constructed seeded.
class PrivRand {
  public:
    explicit PrivRand(uint32_t seed) noexcept;

    int operator()() noexcept {
        const uint32_t v = (s_[f_] += s_[r_]);
        if (++f_ == kDeg) f_ = 0;
        if (++r_ == kDeg) r_ = 0;
        return static_cast<int>(v >> 1);
    }

  private:
    friend class PrivRandLanes;
    PrivRand() = default;  // filled by PrivRandLanes::seed
    static constexpr int kDeg = 31, kSep = 3, kWarm = 10 * kDeg;
    uint32_t s_[kDeg];
    // the oldest word (x[i-31]) and x[i-3] of the window x[i-31 .. i-1]
    int f_ = 0, r_ = kDeg - kSep;
};

// Eight private generators seeded together with consecutive seeds: seeding is the cost of a
// per-item stream, so it avoids divisions (the Park-Miller words come from precomputed powers
// of 16807) and warms up the eight seeds side by side in vector lanes.
class PrivRandLanes {
  public:
    static constexpr int kLanes = 8;

    // Seeds lanes 0 .. count-1 with seed, seed + 1, ... (mod 2^32); count is clamped to
    // 0 .. kLanes and returned.
    int seed(uint32_t seed, int count) noexcept {
        if (count < 0) count = 0;
        if (count > kLanes) count = kLanes;
        seed_lanes(g_, seed, count);
        return count;
    }
    PrivRand& operator[](int l) noexcept { return g_[l]; }

  private:
    static constexpr int kDeg = PrivRand::kDeg, kSep = PrivRand::kSep, kWarm = PrivRand::kWarm;
    typedef uint32_t u32x4 __attribute__((vector_size(16), may_alias));
    friend class PrivRand;

    // w * c mod (2^31 - 1) for w, c < 2^31, by folding the high bits (2^31 = 1 mod 2^31 - 1)
    static uint32_t mulmod31(uint32_t w, uint32_t c) noexcept {
        const uint64_t p = static_cast<uint64_t>(w) * c;
        uint64_t r = (p & 0x7fffffffu) + (p >> 31);
        r = (r & 0x7fffffffu) + (r >> 31);
        return static_cast<uint32_t>(r >= 0x7fffffffu ? r - 0x7fffffffu : r);
    }

    static void seed_lanes(PrivRand* g, uint32_t seed, int count) noexcept {
        const uint32_t* kPow = detail::kParkMillerPowers.p;
        // word j of the C library's state sits at position (j - kSep) mod kDeg of the stream
        // x, so that x[i] = x[i-31] + x[i-3] from i = 31 on; lane l of x[i] is seed + l
        alignas(16) uint32_t x[kDeg + kWarm + 2][kLanes];
        // x[i][4h .. 4h+3] as one vector
        auto vec = [&x](int i, int h) -> u32x4& { return *reinterpret_cast<u32x4*>(&x[i][4 * h]); };
        if (seed >= 1 && seed <= 2147483647u - kLanes) {
            // every lane a word below 2^31 - 1: word j of seed + l is
            // 16807^j * (seed + l) mod (2^31 - 1), so lane l adds l * 16807^j to lane 0
            for (int j = 0; j < kDeg; ++j) {
                const uint32_t w = mulmod31(seed, kPow[j]);
                for (int h = 0; h < 2; ++h) {
                    u32x4 v = w + *reinterpret_cast<const u32x4*>(&detail::kLaneSteps.p[j][4 * h]);
                    v -= reinterpret_cast<u32x4>(v >= 2147483647u) & 2147483647u;
                    vec((j + kDeg - kSep) % kDeg, h) = v;
                }
            }
        } else {
            for (int l = 0; l < kLanes; ++l) {
                uint32_t s = seed + static_cast<uint32_t>(l);
                if (s == 0) s = 1;
                x[kDeg - kSep][l] = s;
                // the first Park-Miller step by Schrage's method on the seed as the C library
                // holds it (a 32-bit signed word), the others as products with powers
                const int32_t word = static_cast<int32_t>(s);
                const int32_t hi = word / 127773, lo = word % 127773;
                int32_t w1 = 16807 * lo - 2836 * hi;
                if (w1 < 0) w1 += 2147483647;
                for (int j = 1; j < kDeg; ++j)
                    x[(j + kDeg - kSep) % kDeg][l] =
                        mulmod31(static_cast<uint32_t>(w1), kPow[j - 1]);
            }
        }
        static_assert(kSep == 3 && kLanes == 8, "three interleaved chains of two vectors");
        // x[i-3] stays in registers: three chains, each two vectors wide; 310 = 3 * 103 + 1,
        // so the last step writes past the window
        u32x4 a0 = vec(kDeg - 3, 0), a1 = vec(kDeg - 3, 1), b0 = vec(kDeg - 2, 0),
              b1 = vec(kDeg - 2, 1), c0 = vec(kDeg - 1, 0), c1 = vec(kDeg - 1, 1);
        for (int i = kDeg; i < kDeg + kWarm; i += 3) {
            vec(i, 0) = a0 += vec(i - kDeg, 0);
            vec(i, 1) = a1 += vec(i - kDeg, 1);
            vec(i + 1, 0) = b0 += vec(i + 1 - kDeg, 0);
            vec(i + 1, 1) = b1 += vec(i + 1 - kDeg, 1);
            vec(i + 2, 0) = c0 += vec(i + 2 - kDeg, 0);
            vec(i + 2, 1) = c1 += vec(i + 2 - kDeg, 1);
        }
        for (int l = 0; l < count; ++l) {
            for (int k = 0; k < kDeg; ++k) g[l].s_[k] = x[kWarm + k][l];
            g[l].f_ = 0;
            g[l].r_ = kDeg - kSep;
        }
    }

    PrivRand g_[kLanes];
};

inline PrivRand::PrivRand(uint32_t seed) noexcept {
    PrivRandLanes::seed_lanes(this, seed, 1);
}

// Uniform number in [0, 1): rand() times 2^-31.
template <class G>
inline double uniform(G& gen) noexcept {
    return gen() * kRandScale;
}

// Event of probability p: p greater than a uniform number.
template <class G>
inline bool event(G& gen, double p) noexcept {
    return p > uniform(gen);
}

}  // namespace orv
