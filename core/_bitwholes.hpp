// Binary/Gray decoding with every variable integer, rounded down, both bounds included.
// Python-free.
#pragma once
#include "_family_bitcommon.hpp"

namespace bitwholes_k {

// Decode Chrom (Nind x Lind int32, row-major) into Phen (Nind x Nvar int32): every variable
// maps lb + v * w / (2^L - 1), the quotient truncated, with integer bounds and w = abs(ub - lb).
// Products are formed in 64 bits, so wide ranges decode exactly; a variable without genes
// (length 0 or less, denominator 0) gives lb. O(Nind * Lind). Lengths are at most 31 and add
// up to Lind. Allocation failures are reported to `status`.
inline void _bitwholes(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                       const int32_t* lbs, const int32_t* ubs, const int32_t* codes, int32_t* Phen,
                       int64_t Nvar, orv::Mode mode, orv::Status& status) {
    orv::Buffer<int64_t> Ub_Lb(Nvar, status, "the variable widths");
    orv::Buffer<int64_t> fenmus1(Nvar, status, "the integer denominators");
    if (status.failed()) return;
    for (int64_t i = 0; i < Nvar; ++i) {
        const int64_t span = int64_t{ubs[i]} - lbs[i];
        Ub_Lb[i] = span < 0 ? -span : span;
        fenmus1[i] = bitcommon::max_code(lens[i]);
    }
    bitcommon::decode_rows(Chrom, Nind, Lind, lens, codes, Nvar, mode,
                           [&](int64_t i, int64_t j, int32_t v) noexcept {
                               int64_t x = lbs[j];
                               if (fenmus1[j] != 0) x += v * Ub_Lb[j] / fenmus1[j];
                               Phen[i * Nvar + j] = static_cast<int32_t>(x);
                           });
}

}  // namespace bitwholes_k
