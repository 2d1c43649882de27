// The C library generator and its per-item private twin. Python-free.
//
//   CRand          the process-wide generator: rand() after the caller's srand().
//   PrivRand       a private state whose sequence equals srand(seed) followed by rand().
//   PrivRandLanes  eight private states seeded with consecutive seeds at once.
//   for_seeds(first, count, f)    f(k, gen) with the private generator of seed first + k.
//   uniform(gen), event(gen, p)   rand() times 2^-31; p greater than that number.
//   serial_stream(seed, f)        f(gen) with gen drawing what srand(seed) and rand() would,
//                                 the C generator left where those calls leave it.
#pragma once
#include "numeric.hpp"

#include <cstdint>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

struct CRand {
    int operator()() const noexcept { return std::rand(); }
};

namespace detail {
// The C library's generator on this platform: srand(s) fills 31 seed words by the Park-Miller
// minimal standard generator from s, then x[i] = x[i-31] + x[i-3] (mod 2^32) runs 310 steps
// unseen; each rand() is the next x[i] >> 1.
constexpr int kRandDeg = 31, kRandSep = 3, kRandWarm = 10 * kRandDeg;
constexpr uint32_t kParkMillerModulus = 2147483647u;

typedef uint32_t u32x4 __attribute__((vector_size(16), may_alias));
typedef int32_t i32x4 __attribute__((vector_size(16), may_alias));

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

class PrivRandLanes;
template <class F>
void for_seeds(uint32_t first, int64_t count, F&& f) noexcept;

// A private generator whose sequence equals srand(seed) followed by rand() of the C library
// on this platform. Seeding computes only the 31 seed words; the first kTableDraws numbers
// are combinations of them (a table of coefficients, a few dozen multiply-adds each), and
// only a generator that draws more sets up the full state (the 310 unseen steps). Only ever
// constructed seeded.
class PrivRand {
  public:
    static constexpr int kTableDraws = 8;

    explicit PrivRand(uint32_t seed) noexcept { seed_words(seed); }

    int operator()() noexcept {
        if (next_ < kDeg) return static_cast<int>(s_[next_++] >> 1);
        return refill();
    }

    // The C library's state after the numbers drawn so far, as its ring of 31 words: word p
    // holds x[i] for the latest i made with i = p - 3 (mod 31); the next number adds word
    // `rear` to word rear + 3 (mod 31).
    void c_state(uint32_t ring[detail::kRandDeg], int& rear) const noexcept {
        if (drawn_ < kFull) {
            // from the seed words: x[0 .. n-1] made, n - 341 of them drawn
            const int n = kDeg + kWarm + drawn_;
            uint32_t x[kDeg + kWarm + kTableDraws];
            for (int j = 0; j < kDeg; ++j) x[(j + kDeg - kSep) % kDeg] = w_[j];
            for (int i = kDeg; i < n; ++i) x[i] = x[i - kDeg] + x[i - kSep];
            for (int i = n - kDeg; i < n; ++i) ring[(i + kSep) % kDeg] = x[i];
            rear = n % kDeg;
            return;
        }
        // the block s_ holds x[B .. B+30], B = base_ (mod 31), of which next_ are drawn; the C
        // library still holds x[B+k-31] = x[B+k] - x[B+k-3] for the others
        uint32_t y[kDeg];
        for (int k = 0; k < kDeg; ++k) y[k] = s_[k];
        for (int k = next_ > kSep ? next_ : kSep; k < kDeg; ++k) y[k] = s_[k] - s_[k - kSep];
        for (int k = next_; k < kSep; ++k) y[k] = s_[k] - y[k + kDeg - kSep];
        for (int k = 0; k < kDeg; ++k) ring[(base_ + k + kSep) % kDeg] = y[k];
        rear = (base_ + next_) % kDeg;
    }

  private:
    friend class PrivRandLanes;
    template <class F>
    friend void for_seeds(uint32_t first, int64_t count, F&& f) noexcept;
    PrivRand() = default;  // seeded by for_seeds or PrivRandLanes

    static constexpr int kDeg = detail::kRandDeg, kSep = detail::kRandSep,
                         kWarm = detail::kRandWarm;
    static constexpr int kFull = kTableDraws + 1;  // drawn_ once the state runs
    // the first numbers whose combinations next_seed may carry over from seed to seed
    static constexpr int kCarried = 2;
    static constexpr uint32_t kMod = detail::kParkMillerModulus;
    static constexpr detail::DrawCoefficients<kTableDraws> kTable{};

    // w * c mod (2^31 - 1) for w, c < 2^31, by folding the high bits (2^31 = 1 mod 2^31 - 1)
    static uint32_t mulmod31(uint32_t w, uint32_t c) noexcept {
        const uint64_t p = static_cast<uint64_t>(w) * c;
        uint64_t r = (p & 0x7fffffffu) + (p >> 31);
        r = (r & 0x7fffffffu) + (r >> 31);
        return static_cast<uint32_t>(r >= kMod ? r - kMod : r);
    }

    // The seed words of srand(seed): the seed itself (1 for 0), then the Park-Miller steps.
    void seed_words(uint32_t seed) noexcept {
        seed_ = seed;
        drawn_ = 0;
        next_ = kDeg;
        const uint32_t* kPow = detail::kParkMillerPowers.p;
        if (seed >= 1 && seed < kMod) {
            // word j is 16807^j * seed mod (2^31 - 1), by products with powers
            for (int j = 0; j < kDeg; ++j) w_[j] = mulmod31(seed, kPow[j]);
        } else {
            // 0, 2^31 - 1 and seeds from 2^31: the first step by Schrage's method on the seed
            // as the C library holds it (a 32-bit signed word), the others by products
            const int32_t word = static_cast<int32_t>(seed ? seed : 1);
            const int32_t hi = word / 127773, lo = word % 127773;
            int32_t w1 = 16807 * lo - 2836 * hi;
            if (w1 < 0) w1 += 2147483647;
            w_[0] = static_cast<uint32_t>(word);
            for (int j = 1; j < kDeg; ++j)
                w_[j] = mulmod31(static_cast<uint32_t>(w1), kPow[j - 1]);
        }
        w_[kDeg] = 0;
        for (int k = 0; k < kCarried; ++k) carried_[k] = detail::u32x4{combination(k), 0, 0, 0};
    }

    // Reseeds with seed + 1 (mod 2^32), carrying the combinations of the first `Carry`
    // numbers over (the others go stale until seed_words). From seed 2 to 2^31 - 2 each word
    // adds 16807^j mod (2^31 - 1); the combinations follow from which words wrapped.
    template <int Carry>
    void next_seed() noexcept {
        static_assert(Carry >= 1 && Carry <= kCarried, "carried combinations");
        using detail::i32x4;
        using detail::u32x4;
        const uint32_t seed = seed_ + 1;
        if (seed - 2 > kMod - 3) return seed_words(seed);
        seed_ = seed;
        drawn_ = 0;
        next_ = kDeg;
        u32x4* w = reinterpret_cast<u32x4*>(w_);
        const u32x4* step = reinterpret_cast<const u32x4*>(detail::kSeedSteps.p);
        u32x4 unwrapped[Carry] = {};
        for (int h = 0; h < 8; ++h) {
            // w + 16807^j - (2^31 - 1), and 2^31 - 1 back where that is negative
            const u32x4 v = w[h] + step[h];
            const u32x4 back = reinterpret_cast<u32x4>(reinterpret_cast<i32x4>(v) >> 31);
            w[h] = v + (back & kMod);
            for (int k = 0; k < Carry; ++k)
                unwrapped[k] += *reinterpret_cast<const u32x4*>(&kTable.c[k][4 * h]) & back;
        }
        // combination k moves by step[k] plus (2^31 - 1) times the coefficients of the words
        // given 2^31 - 1 back (mod 2^32; times 2^31 - 1 is a shift and a subtraction)
        for (int k = 0; k < Carry; ++k)
            carried_[k] += (unwrapped[k] << 31) - unwrapped[k] + u32x4{kTable.step[k], 0, 0, 0};
    }

    // After next_seed<1>: carries the second combination from now on.
    void carry_second() noexcept { carried_[1] = detail::u32x4{combination(1), 0, 0, 0}; }

    // The next number once the block is spent: from the table, or the state's next block.
    int refill() noexcept {
        if (drawn_ < kTableDraws) return table_draw();
        if (drawn_ == kTableDraws) set_up_state();
        // x[i] = x[i-31] + x[i-3] in place: word k holds x[i-31], word k-3 (k-3+31 for the
        // first three) x[i-3]; three chains with x[i-3] in registers
        static_assert(kDeg == 31 && kSep == 3, "ten steps of three chains and one more");
        uint32_t a = s_[28], b = s_[29], c = s_[30];
        for (int k = 0; k < 30; k += 3) {
            s_[k] = a += s_[k];
            s_[k + 1] = b += s_[k + 1];
            s_[k + 2] = c += s_[k + 2];
        }
        s_[30] += a;
        next_ = 1;
        return static_cast<int>(s_[0] >> 1);
    }

    // Number drawn_ of the seed: carried over from the previous seed, or combined now.
    int table_draw() noexcept {
        const int k = drawn_++;
        if (k < carry_) {
            const detail::u32x4 v = carried_[k];
            return static_cast<int>((v[0] + v[1] + v[2] + v[3]) >> 1);
        }
        return static_cast<int>(combination(k) >> 1);
    }

    // Number k before its shift: the seed words combined with row k, mod 2^32.
    uint32_t combination(int k) const noexcept {
        const uint32_t* c = kTable.c[k];
#if defined(__SSE2__)
        // 64-bit products of the even words and of the odd ones; the low 32 bits of their
        // sum are the combination mod 2^32
        const __m128i* cv = reinterpret_cast<const __m128i*>(c);
        const __m128i* wv = reinterpret_cast<const __m128i*>(w_);
        __m128i e = _mm_setzero_si128(), o = _mm_setzero_si128();
        for (int h = 0; h < 8; ++h) {
            const __m128i w = _mm_load_si128(wv + h);
            e = _mm_add_epi64(e, _mm_mul_epu32(_mm_load_si128(cv + h), w));
            o = _mm_add_epi64(o, _mm_mul_epu32(_mm_load_si128(cv + 8 + h), _mm_srli_epi64(w, 32)));
        }
        e = _mm_add_epi32(e, o);
        e = _mm_add_epi32(e, _mm_shuffle_epi32(e, 0x4e));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(e));
#else
        uint32_t v = 0;
        for (int j = 0; j < kDeg; ++j) v += c[j] * w_[j];
        return v;
#endif
    }

    // The 31 words before the next number once the table's draws are spent: the seed words
    // stepped through the 310 unseen numbers and the table's.
    void set_up_state() noexcept {
        constexpr int kEnd = kDeg + kWarm + kTableDraws;  // the state is x[kEnd-31 .. kEnd-1]
        uint32_t x[kEnd + 2];
        for (int j = 0; j < kDeg; ++j) x[(j + kDeg - kSep) % kDeg] = w_[j];
        // three chains with x[i-3] in registers
        uint32_t a = x[kDeg - 3], b = x[kDeg - 2], c = x[kDeg - 1];
        for (int i = kDeg; i < kEnd; i += 3) {
            x[i] = a += x[i - kDeg];
            x[i + 1] = b += x[i + 1 - kDeg];
            x[i + 2] = c += x[i + 2 - kDeg];
        }
        for (int k = 0; k < kDeg; ++k) s_[k] = x[kEnd - kDeg + k];
        drawn_ = kFull;
        base_ = (kEnd - kDeg) % kDeg;
    }

    alignas(16) uint32_t w_[kDeg + 1];  // the seed words, padded with a zero
    // combinations 0 .. carry_-1 of the seed words, each as the sum of four parts
    detail::u32x4 carried_[kCarried];
    int carry_ = kCarried;
    // the current block of 31 stream words (the numbers before their shift) and the next
    // one to draw; once all are drawn (next_ 31), the words the next block is computed from
    uint32_t s_[kDeg];
    int next_;
    int drawn_;  // numbers taken from the table, kFull once the state runs
    int base_;   // once the state runs: the stream position of s_[0], mod 31
    uint32_t seed_;
};

// Eight private generators seeded together with consecutive seeds, their states set up at
// once: for items that draw more than the table holds, seeding is the cost of a stream, so it
// avoids divisions (the Park-Miller words come from precomputed powers of 16807) and warms up
// the eight seeds side by side in vector lanes.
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
    using u32x4 = detail::u32x4;

    static void seed_lanes(PrivRand* g, uint32_t seed, int count) noexcept {
        const uint32_t* kPow = detail::kParkMillerPowers.p;
        // word j of the C library's state sits at position (j - kSep) mod kDeg of the stream
        // x, so that x[i] = x[i-31] + x[i-3] from i = 31 on; lane l of x[i] is seed + l
        alignas(16) uint32_t x[kDeg + kWarm + kDeg + 2][kLanes];
        // x[i][4h .. 4h+3] as one vector
        auto vec = [&x](int i, int h) -> u32x4& { return *reinterpret_cast<u32x4*>(&x[i][4 * h]); };
        if (seed >= 1 && seed <= 2147483647u - kLanes) {
            // every lane a word below 2^31 - 1: word j of seed + l is
            // 16807^j * (seed + l) mod (2^31 - 1), so lane l adds l * 16807^j to lane 0
            for (int j = 0; j < kDeg; ++j) {
                const uint32_t w = PrivRand::mulmod31(seed, kPow[j]);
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
                        PrivRand::mulmod31(static_cast<uint32_t>(w1), kPow[j - 1]);
            }
        }
        static_assert(kSep == 3 && kLanes == 8, "three interleaved chains of two vectors");
        // x[i-3] stays in registers: three chains, each two vectors wide, through the 310
        // unseen numbers and the first block of 31; 341 = 3 * 113 + 2, so the last step
        // writes past the block
        u32x4 a0 = vec(kDeg - 3, 0), a1 = vec(kDeg - 3, 1), b0 = vec(kDeg - 2, 0),
              b1 = vec(kDeg - 2, 1), c0 = vec(kDeg - 1, 0), c1 = vec(kDeg - 1, 1);
        for (int i = kDeg; i < kDeg + kWarm + kDeg; i += 3) {
            vec(i, 0) = a0 += vec(i - kDeg, 0);
            vec(i, 1) = a1 += vec(i - kDeg, 1);
            vec(i + 1, 0) = b0 += vec(i + 1 - kDeg, 0);
            vec(i + 1, 1) = b1 += vec(i + 1 - kDeg, 1);
            vec(i + 2, 0) = c0 += vec(i + 2 - kDeg, 0);
            vec(i + 2, 1) = c1 += vec(i + 2 - kDeg, 1);
        }
        // the first block, x[341 .. 371]
        for (int l = 0; l < count; ++l) {
            for (int k = 0; k < kDeg; ++k) g[l].s_[k] = x[kDeg + kWarm + k][l];
            g[l].next_ = 0;
            g[l].drawn_ = PrivRand::kFull;
            g[l].base_ = 0;  // x[341 ..], 341 = 11 * 31
            g[l].seed_ = seed + static_cast<uint32_t>(l);
        }
    }

    PrivRand g_[kLanes];
};

// f(k, gen) for k = 0 .. count-1 in order, gen the private generator of seed first + k (mod
// 2^32), valid during the call; stops when f returns false. The items of one loop are alike,
// so the way their generators are made follows what the previous item drew: up to two
// numbers, carried over from seed to seed (the first only, until an item draws a second); up
// to kTableDraws, combined from the seed words when drawn; more, and the rest of the items get
// their states set up in full eight at a time (PrivRandLanes).
template <class F>
inline void for_seeds(uint32_t first, int64_t count, F&& f) noexcept {
    PrivRand one;
    PrivRandLanes lanes;
    bool full = false;
    int lane = 0, set = 0;
    // one call of f, so that it is inlined once
    for (int64_t k = 0; k < count; ++k) {
        if (k == 0) {
            one.seed_words(first);
            one.carry_ = 1;
        } else if (!full) {
            const int drawn = one.drawn_;  // by the previous item
            if (drawn > PrivRand::kTableDraws) {
                full = true;
            } else if (one.carry_ == 2) {
                one.next_seed<2>();
            } else {
                one.next_seed<1>();
                if (drawn >= 2) {
                    one.carry_second();
                    one.carry_ = 2;
                }
            }
        }
        PrivRand* gen = &one;
        if (full) {
            if (lane == set) {
                set = lanes.seed(first + static_cast<uint32_t>(k),
                                 count - k < PrivRandLanes::kLanes ? static_cast<int>(count - k)
                                                                   : PrivRandLanes::kLanes);
                lane = 0;
            }
            gen = &lanes[lane++];
        }
        if (!f(k, *gen)) return;
    }
}

namespace detail {
#if defined(__GLIBC__)
// The C library's generator state as setstate() takes and initstate() makes it: a word for
// the type and the rear position (5 * rear + type), then the words of the type's ring; srand
// and rand use type 3, a ring of 31 words.
struct CRandState {
    int32_t head;
    uint32_t ring[kRandDeg];
};
constexpr int32_t kCRandTypes = 5, kCRandType3 = 3;
static_assert(sizeof(CRandState) == 128, "initstate gives type 3 for 128 to 255 bytes");

inline bool type3(const CRandState* st) noexcept {
    return st && st->head >= 0 && st->head % kCRandTypes == kCRandType3 &&
           st->head / kCRandTypes < kRandDeg;
}

// A state the C library switches to while its own is read or written; never freed, so the
// C library never holds a pointer into freed memory.
inline CRandState* crand_scratch() noexcept {
    static CRandState scratch{kCRandType3, {}};
    return &scratch;
}

// Switches the C library to the scratch state and returns the state it used (its position
// saved in the head word), or null.
inline CRandState* crand_take() noexcept {
    return reinterpret_cast<CRandState*>(::setstate(reinterpret_cast<char*>(crand_scratch())));
}
inline void crand_give(CRandState* st) noexcept {
    if (st) ::setstate(reinterpret_cast<char*>(st));
}

// Whether the C library's state is laid out as CRandState and its numbers are PrivRand's:
// checked once in static scratch states (the process's own state is switched away from and
// back to, unchanged) by drawing, reading the state reached and continuing from a written one.
inline bool crand_state_probe() noexcept {
    static CRandState a, b;
    CRandState* own =
        reinterpret_cast<CRandState*>(::initstate(1, reinterpret_cast<char*>(&a), sizeof a));
    if (!own) return false;
    bool ok = true;
    const uint32_t seeds[] = {0u, 1u, 2u, 12345u, 2147483647u, 2147483648u, 4294967295u};
    const int counts[] = {0, 1, 2, 7, 8, 9, 30, 31, 32, 33, 40, 341, 1000};
    for (uint32_t s : seeds) {
        for (int n : counts) {
            std::srand(s);
            PrivRand g(s);
            for (int k = 0; k < n; ++k) ok &= std::rand() == g();
            uint32_t ring[kRandDeg];
            int rear;
            g.c_state(ring, rear);
            // the state the C library reached, read
            ok &= crand_take() == &a && a.head == kCRandTypes * rear + kCRandType3;
            for (int k = 0; k < kRandDeg; ++k) ok &= a.ring[k] == ring[k];
            // and continued from a written copy
            b.head = kCRandTypes * rear + kCRandType3;
            for (int k = 0; k < kRandDeg; ++k) b.ring[k] = ring[k];
            ::setstate(reinterpret_cast<char*>(&b));
            for (int k = 0; k < 40; ++k) ok &= std::rand() == g();
            ::setstate(reinterpret_cast<char*>(&a));
        }
    }
    ::setstate(reinterpret_cast<char*>(own));
    return ok;
}

inline bool crand_state_known() noexcept {
    static const bool known = crand_state_probe();
    return known;
}
#endif
}  // namespace detail

// f(gen) where gen draws the numbers of srand(seed) followed by rand(), and afterwards the C
// library's generator is where srand(seed) and those rand() calls would have left it. Where
// the C library's state is known (glibc's layout, confirmed once per process, and the
// process-wide state of the default type), gen is a private generator and the state it
// reached is written back at the end: no lock per number. Otherwise gen is CRand after
// srand(seed). A rand() in another thread during f draws from the state before the call (it
// is then overwritten) instead of interleaving with f's numbers, which was never ordered.
template <class F>
inline void serial_stream(uint32_t seed, F&& f) noexcept {
#if defined(__GLIBC__)
    if (detail::crand_state_known()) {
        detail::CRandState* own = detail::crand_take();
        const bool known = detail::type3(own);
        detail::crand_give(own);
        if (known) {
            PrivRand gen(seed);
            f(gen);
            uint32_t ring[detail::kRandDeg];
            int rear;
            gen.c_state(ring, rear);
            own = detail::crand_take();
            if (detail::type3(own)) {
                own->head = detail::kCRandTypes * rear + detail::kCRandType3;
                for (int k = 0; k < detail::kRandDeg; ++k) own->ring[k] = ring[k];
            }
            detail::crand_give(own);
            return;
        }
    }
#endif
    std::srand(seed);
    CRand gen;
    f(gen);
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
