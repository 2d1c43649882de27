// The C library generator and its per-item private twin. Python-free.
//
//   CRand          the process-wide generator: rand() after the caller's srand().
//   PrivRand       a private state whose sequence equals srand(seed) followed by rand().
//   PrivRandLanes  eight private states seeded with consecutive seeds at once.
//   LaneRand       an item's generator whose first numbers come from a block of 16 seeds
//                  worked in vector lanes (detail::SeedBlock).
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
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ORV_VECTOR_DISPATCH 1
#include <immintrin.h>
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

// The first numbers of 16 consecutive seeds side by side, for loops whose items draw one or
// two numbers each. Lane l holds seed s + l: its 31 seed words (s + l) * 16807^j mod (2^31 - 1)
// and its first `carry` combinations (DrawCoefficients). A step moves every lane on by 16
// seeds: each word adds 16 * 16807^j mod (2^31 - 1), wrapping back where it passes 2^31 - 1,
// and each combination moves by a constant plus (2^31 - 1) times the coefficients of the
// words that wrapped. Only for seeds 1 .. 2^31 - 2, where the words are those products.
constexpr int kBlockLanes = 16;

// Whether seeds seed .. seed+15 are all within 1 .. 2^31 - 2.
inline bool block_fits(uint32_t seed) noexcept {
    return seed - 1u <= kParkMillerModulus - 1u - kBlockLanes;
}

struct BlockTables {
    uint32_t d[kRandDeg];                    // 16 * 16807^j mod (2^31 - 1), minus 2^31 - 1
    uint32_t e[2];                           // the step of combinations 0 and 1 without wraps
    alignas(64) uint32_t lane[kRandDeg][kBlockLanes];  // l * 16807^j mod (2^31 - 1)
    uint32_t c[2][kRandDeg];                 // the coefficients of combinations 0 and 1
    constexpr BlockTables() : d(), e(), lane(), c() {
        constexpr DrawCoefficients<2> table{};
        for (int j = 0; j < kRandDeg; ++j) {
            const uint64_t p = kParkMillerPowers.p[j];
            d[j] = static_cast<uint32_t>(p * kBlockLanes % kParkMillerModulus) - kParkMillerModulus;
            for (int l = 0; l < kBlockLanes; ++l)
                lane[j][l] = static_cast<uint32_t>(p * l % kParkMillerModulus);
            for (int k = 0; k < 2; ++k) {
                c[k][j] = table.c[k][j];
                e[k] += table.c[k][j] * d[j];
            }
        }
    }
};
inline constexpr BlockTables kBlockTables{};

struct SeedBlock {
    alignas(64) uint32_t w[kRandDeg][kBlockLanes];
    alignas(64) uint32_t o[2][kBlockLanes];  // combinations 0 .. carry-1 before their shift
    uint32_t seed;                           // of lane 0
    int carry;                               // 1 or 2
};

// V lanes of 32 bits: one vector register of the instruction set a step is compiled for.
template <int V>
struct Lanes {
    typedef uint32_t u __attribute__((vector_size(4 * V), may_alias));
    typedef int32_t i __attribute__((vector_size(4 * V), may_alias));
};

// Words and combinations of seeds seed .. seed+15, seed in 1 .. 2^31 - 17.
template <int V, int C>
__attribute__((always_inline)) inline void block_start(SeedBlock& b, uint32_t seed) noexcept {
    using u = typename Lanes<V>::u;
    b.seed = seed;
    b.carry = C;
    for (int h = 0; h < kBlockLanes; h += V) {
        u o[C] = {};
        for (int j = 0; j < kRandDeg; ++j) {
            const uint32_t w0 = static_cast<uint32_t>(uint64_t{seed} * kParkMillerPowers.p[j] %
                                                      kParkMillerModulus);
            u v = w0 + *reinterpret_cast<const u*>(&kBlockTables.lane[j][h]);
            v -= reinterpret_cast<u>(v >= kParkMillerModulus) & kParkMillerModulus;
            *reinterpret_cast<u*>(&b.w[j][h]) = v;
            for (int k = 0; k < C; ++k) o[k] += v * kBlockTables.c[k][j];
        }
        for (int k = 0; k < C; ++k) *reinterpret_cast<u*>(&b.o[k][h]) = o[k];
    }
}

// The next 16 seeds (the caller keeps them within 1 .. 2^31 - 2).
template <int V, int C>
__attribute__((always_inline)) inline void block_step(SeedBlock& b) noexcept {
    using u = typename Lanes<V>::u;
    using i = typename Lanes<V>::i;
    b.seed += kBlockLanes;
    for (int h = 0; h < kBlockLanes; h += V) {
        u wrapped[C] = {};
        for (int j = 0; j < kRandDeg; ++j) {
            u* w = reinterpret_cast<u*>(&b.w[j][h]);
            // w + step - (2^31 - 1), and 2^31 - 1 back where that is negative
            const u v = *w + kBlockTables.d[j];
            const u back = reinterpret_cast<u>(reinterpret_cast<i>(v) >> 31);
            *w = v + (back & kParkMillerModulus);
            for (int k = 0; k < C; ++k) wrapped[k] += back & kBlockTables.c[k][j];
        }
        // times 2^31 - 1 is a shift and a subtraction (mod 2^32)
        for (int k = 0; k < C; ++k)
            *reinterpret_cast<u*>(&b.o[k][h]) +=
                kBlockTables.e[k] + (wrapped[k] << 31) - wrapped[k];
    }
}

// block_start and block_step for one carry, compiled for the widest vectors the processor has.
struct BlockCode {
    void (*start)(SeedBlock&, uint32_t) noexcept;
    void (*step)(SeedBlock&) noexcept;
};

#if defined(ORV_VECTOR_DISPATCH)
template <int C>
struct BlockAvx2 {
    __attribute__((target("avx2"))) static void start(SeedBlock& b, uint32_t seed) noexcept {
        block_start<8, C>(b, seed);
    }
    __attribute__((target("avx2"))) static void step(SeedBlock& b) noexcept {
        block_step<8, C>(b);
    }
};
// With sixteen lanes a register and mask registers, a wrapped word is a mask bit: the wrap
// back and the combinations' sums are masked additions (five instructions a word, not eight).
template <int C>
struct BlockAvx512 {
    __attribute__((target("avx512f"))) static void start(SeedBlock& b, uint32_t seed) noexcept {
        block_start<16, C>(b, seed);
    }
    __attribute__((target("avx512f"))) static void step(SeedBlock& b) noexcept {
        b.seed += kBlockLanes;
        const __m512i mod = _mm512_set1_epi32(static_cast<int>(kParkMillerModulus));
        const __m512i zero = _mm512_setzero_si512();
        __m512i wrapped[C];
        for (int k = 0; k < C; ++k) wrapped[k] = zero;
        for (int j = 0; j < kRandDeg; ++j) {
            __m512i* w = reinterpret_cast<__m512i*>(b.w[j]);
            const __m512i v = _mm512_add_epi32(
                _mm512_load_si512(w), _mm512_set1_epi32(static_cast<int>(kBlockTables.d[j])));
            const __mmask16 back = _mm512_cmplt_epi32_mask(v, zero);
            _mm512_store_si512(w, _mm512_mask_add_epi32(v, back, v, mod));
            for (int k = 0; k < C; ++k)
                wrapped[k] = _mm512_mask_add_epi32(
                    wrapped[k], back, wrapped[k],
                    _mm512_set1_epi32(static_cast<int>(kBlockTables.c[k][j])));
        }
        for (int k = 0; k < C; ++k) {
            __m512i* o = reinterpret_cast<__m512i*>(b.o[k]);
            const __m512i u = _mm512_mullo_epi32(wrapped[k], mod);  // times 2^31 - 1
            _mm512_store_si512(
                o, _mm512_add_epi32(_mm512_load_si512(o),
                                    _mm512_add_epi32(u, _mm512_set1_epi32(static_cast<int>(
                                                            kBlockTables.e[k])))));
        }
    }
};
#endif

// The code for carry 1 and 2 (entries 0 and 1), chosen once per process; null where the
// processor has no vectors of eight lanes or more (with four, a block costs more than
// reseeding one generator item by item).
inline const BlockCode* block_code() noexcept {
#if defined(ORV_VECTOR_DISPATCH)
    struct Pair {
        BlockCode c[2];
    };
    static const Pair* pair = []() -> const Pair* {
        static const Pair avx512{{{BlockAvx512<1>::start, BlockAvx512<1>::step},
                                  {BlockAvx512<2>::start, BlockAvx512<2>::step}}};
        static const Pair avx2{{{BlockAvx2<1>::start, BlockAvx2<1>::step},
                                {BlockAvx2<2>::start, BlockAvx2<2>::step}}};
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return &avx512;
        if (__builtin_cpu_supports("avx2")) return &avx2;
        return nullptr;
    }();
    return pair ? pair->c : nullptr;
#else
    return nullptr;
#endif
}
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

// f(k, gen) for k = 0 .. count-1 in order, gen the private generator of seed first + k (mod
// 2^32), valid during the call; stops when f returns false. The items of one loop are alike,
// so the way their generators are made follows what the previous item drew:
//  - up to two numbers: the first numbers of 16 seeds at a time in vector lanes (SeedBlock),
//    each item reading its own (LaneRand); an item that draws more ends this for the loop;
//  - up to kTableDraws: one generator reseeded from seed to seed, its first one or two
//    numbers carried over, the others combined from the seed words when drawn;
//  - more: the rest of the items get their states set up in full eight at a time
//    (PrivRandLanes).
// Blocks serve seeds 1 .. 2^31 - 2, loops of at least kBlockMin items and processors with
// vectors of eight lanes or more (block_code).
template <class F>
inline void for_seeds(uint32_t first, int64_t count, F&& f) noexcept {
    constexpr int64_t kBlockMin = 32;  // items left for a block to pay for its start
    PrivRand one;                      // reseeded item by item, or a lane's spill
    PrivRandLanes lanes;
    detail::SeedBlock block;
    const detail::BlockCode* code = detail::block_code();
    bool full = false, blocks = code != nullptr, blocked = false;
    int lane = 0, set = 0, used = 0;
    int drawn = -1;  // by the previous item
    int carry = 1;   // the first numbers carried over: 2 once an item drew two
    for (int64_t k = 0; k < count;) {
        const uint32_t seed = first + static_cast<uint32_t>(k);
        if (drawn > PrivRand::kTableDraws) full = true;
        if (drawn >= 2) carry = 2;
        if (drawn > PrivRand::kCarried) blocks = false;
        if (!full && blocks && drawn >= 0) {
            // go on in the current block, move it on by its 16 seeds, or start one here
            if (!blocked || used == detail::kBlockLanes || carry > block.carry) {
                if ((blocked || count - k >= kBlockMin) && detail::block_fits(seed)) {
                    if (blocked && used == detail::kBlockLanes && carry <= block.carry)
                        code[block.carry - 1].step(block);
                    else
                        code[carry - 1].start(block, seed);
                    blocked = true;
                    used = 0;
                } else if (blocked) {
                    // seeds past the blocks' range: one by one from here
                    blocked = false;
                    blocks = false;
                    one.seed_words(seed);
                    one.carry_ = carry;
                    if (!f(k, one)) return;
                    drawn = one.drawn_;
                    ++k;
                    continue;
                }
            }
            if (blocked) {
                // the block's lanes while the items draw no more than it carries
                do {
                    LaneRand gen(block, used++, one);
                    if (!f(k, gen)) return;
                    drawn = gen.drawn_;
                    ++k;
                } while (used < detail::kBlockLanes && k < count && drawn <= block.carry);
                // one holds the last item's seed if it drew past the block's numbers
                if (drawn > block.carry) blocked = false;
                continue;
            }
        }
        PrivRand* gen = &one;
        if (full) {
            if (lane == set) {
                set = lanes.seed(seed, count - k < PrivRandLanes::kLanes ? static_cast<int>(count - k)
                                                                         : PrivRandLanes::kLanes);
                lane = 0;
            }
            gen = &lanes[lane++];
        } else if (drawn < 0) {
            one.seed_words(seed);
            one.carry_ = 1;
        } else if (one.carry_ == 2) {
            one.next_seed<2>();
        } else {
            one.next_seed<1>();
            if (carry == 2) {
                one.carry_second();
                one.carry_ = 2;
            }
        }
        if (!f(k, *gen)) return;
        drawn = gen->drawn_;
        ++k;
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
