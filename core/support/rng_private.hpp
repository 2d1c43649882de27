// The private generators, each drawing exactly the numbers of srand(seed) followed by rand():
//
//   PrivRand       one seed; its first numbers from the table of coefficients over the 31
//                  seed words, the full state only past them. Only ever constructed seeded.
//   PrivRandLanes  eight consecutive seeds whose full states are set up at once.
//   LaneRand       an item's generator reading its first numbers from a lane of a SeedBlock.
//
// Why they are exact: they run the C library's own recurrence on its own 32-bit words. The
// seed words are the Park-Miller steps of the seed (products with powers of 16807, or
// Schrage's method where the C library takes that path: seed 0, 2^31 - 1 and seeds from
// 2^31); each number is either a combination of those words from the tables or the next word
// of x[i] = x[i-31] + x[i-3] (mod 2^32), shifted right by one as rand() does. c_state gives the
// C library's ring of words at the same point. Python-free.
#pragma once
#include "rng_tables.hpp"
#include "rng_blocks.hpp"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace detail {
typedef uint32_t u32x4 __attribute__((vector_size(16), may_alias));
typedef int32_t i32x4 __attribute__((vector_size(16), may_alias));
}  // namespace detail

class PrivRandLanes;
class LaneRand;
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
        if (drawn_ < carry_) return static_cast<int>(carried_[drawn_++] >> 1);
        return refill();
    }

    // The C library's state after the numbers drawn so far, as its ring of 31 words: word p
    // holds x[i] for the latest i made with i = p - 3 (mod 31); the next number adds word
    // `rear` to word rear + 3 (mod 31).
    void c_state(uint32_t ring[detail::kRandDeg], int& rear) noexcept {
        if (drawn_ < kFull) {
            // from the seed words: x[0 .. n-1] made, n - 341 of them drawn
            ensure_words();
            const int n = kDeg + kWarm + drawn_;
            uint32_t x[kDeg + kWarm + kTableDraws + 2];
            for (int j = 0; j < kDeg; ++j) x[(j + kDeg - kSep) % kDeg] = w_[j];
            // three chains with x[i-3] in registers (a loop over x itself would read words just
            // written), up to two words past n
            uint32_t a = x[kDeg - 3], b = x[kDeg - 2], c = x[kDeg - 1];
            for (int i = kDeg; i < n; i += 3) {
                x[i] = a += x[i - kDeg];
                x[i + 1] = b += x[i + 1 - kDeg];
                x[i + 2] = c += x[i + 2 - kDeg];
            }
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
    friend class LaneRand;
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
        words_of_seed();
        for (int k = 0; k < kCarried; ++k) carried_[k] = combination(k);
    }

    // The seed words of a generator taken from a SeedBlock, when it draws past the block's.
    void ensure_words() noexcept {
        if (!words_) words_of_seed();
    }

    // Seed seed_'s words into w_.
    void words_of_seed() noexcept {
        const uint32_t seed = seed_;
        words_ = true;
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
    }

    // Lane l of a block: its seed, and the block's combinations as the first numbers.
    void take_lane(const detail::SeedBlock& b, int l) noexcept {
        seed_ = b.seed + static_cast<uint32_t>(l);
        drawn_ = 0;
        next_ = kDeg;
        words_ = false;
        carry_ = b.carry;
        carried_[0] = b.o[0][l];
        carried_[1] = b.o[1][l];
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
        if (seed - 2 > kMod - 3 || !words_) return seed_words(seed);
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
        for (int k = 0; k < Carry; ++k) {
            const uint32_t wrapped =
                unwrapped[k][0] + unwrapped[k][1] + unwrapped[k][2] + unwrapped[k][3];
            carried_[k] += (wrapped << 31) - wrapped + kTable.step[k];
        }
    }

    // After next_seed<1>: carries the second combination from now on.
    void carry_second() noexcept { carried_[1] = combination(1); }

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
        if (k < carry_) return static_cast<int>(carried_[k] >> 1);
        ensure_words();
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
    // combinations 0 .. carry_-1 of the seed words
    uint32_t carried_[kCarried];
    int carry_ = kCarried;
    bool words_ = false;  // whether w_ holds seed_'s words (not for a block's lanes)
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

// The generator of an item seeded from a SeedBlock lane: its first numbers are the block's
// combinations, read where they lie; a further number sets up `spill` as the lane's own
// generator and continues there. Small enough to live in registers while an item runs.
class LaneRand {
  public:
    int operator()() noexcept {
        if (drawn_ < carry_) return static_cast<int>(o_[detail::kBlockLanes * drawn_++] >> 1);
        if (drawn_++ == carry_) spill_from(*spill_, *block_, lane_);
        return (*spill_)();
    }

  private:
    template <class F>
    friend void for_seeds(uint32_t first, int64_t count, F&& f) noexcept;
    LaneRand(const detail::SeedBlock& b, int lane, PrivRand& spill) noexcept
        : o_(&b.o[0][lane]), carry_(b.carry), drawn_(0), lane_(lane), block_(&b), spill_(&spill) {}

    // spill: the lane's generator with the block's numbers already drawn
    __attribute__((noinline)) static void spill_from(PrivRand& spill, const detail::SeedBlock& b,
                                                     int lane) noexcept {
        spill.take_lane(b, lane);
        spill.drawn_ = b.carry;
    }

    const uint32_t* o_;
    int carry_, drawn_, lane_;
    const detail::SeedBlock* block_;
    PrivRand* spill_;
};

}  // namespace orv
