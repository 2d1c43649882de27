// Seed blocks: the first one or two numbers of 16 consecutive seeds worked side by side in
// vector lanes, for loops whose items draw that few. The code is compiled for AVX2 and for
// AVX-512 and chosen once per process at run time (block_code); without either there are no
// blocks and items are seeded one by one. Python-free.
//
// Why they are exact: a lane holds its seed's 31 words and the combinations of its first
// numbers (rng_tables.hpp) as 32-bit integers. Moving a lane on by 16 seeds adds a constant to
// each word and subtracts 2^31 - 1 exactly where the word passes it, which keeps every word
// equal to 16807^j * seed mod (2^31 - 1); each combination moves by a constant plus 2^31 - 1
// times the coefficients of the words that wrapped. All of it is integer arithmetic mod 2^32,
// the same in every vector width, and tests/test_random.py checks each width against rand().
#pragma once
#include "rng_tables.hpp"

#include <cstdint>
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ORV_VECTOR_DISPATCH 1
#include <immintrin.h>
#endif

namespace orv {
namespace detail {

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
}  // namespace orv
