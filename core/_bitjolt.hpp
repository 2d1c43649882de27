// Bit-flip mutation: every gene flips with the probability of its column, one draw per gene.
// Python-free.
//
// Serially one stream seeded with randDelta runs over the genes in row-major order; in
// parallel row i draws its Lind numbers from a generator seeded with randDelta + i. A gene g
// flips to 1 - g (in 32-bit two's complement, so every int32 is defined) when pm[j] is greater
// than rand() * 2^-31.
#pragma once
#include "support/kernel.hpp"
#include "_checkP.hpp"

#include <cstdint>

namespace bitjolt_k {

using checkP::_checkP;

inline void _bitjolt(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t* NewChrom,
                     const double* pm, uint32_t randDelta, orv::Mode mode) noexcept {
    const int64_t cost = Lind * (orv::kDrawWork + 1);
    orv::for_items(Nind, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        const int32_t* in = Chrom + i * Lind;
        int32_t* out = NewChrom + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) {
            const uint32_t g = static_cast<uint32_t>(in[j]);
            out[j] = static_cast<int32_t>(orv::event(gen, pm[j]) ? 1u - g : g);
        }
    });
}

}  // namespace bitjolt_k
