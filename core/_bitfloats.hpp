// Binary/Gray decoding with every variable real. Python-free.
#pragma once
#include "_family_bitcommon.hpp"

namespace bitfloats_k {

// Decode Chrom (Nind x Lind int32, row-major) into Phen (Nind x Nvar doubles): every variable
// maps (v + s) * w / (2^L - ubin - lbin + 1) + lb, whatever its kind; a variable without genes
// (length 0 or less) has v = 0, and gives lb where that denominator is 0. O(Nind * Lind).
// Lengths are at most 31 and add up to Lind. Allocation failures are reported to `status`.
inline void _bitfloats(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                       const double* lbs, const double* ubs, const int32_t* codes,
                       const int32_t* lbins, const int32_t* ubins, double* Phen, int64_t Nvar,
                       orv::Mode mode, orv::Status& status) {
    const bitcommon::Scales t(lens, lbs, ubs, lbins, ubins, Nvar, status);
    if (status.failed()) return;
    bitcommon::decode_rows(Chrom, Nind, Lind, lens, codes, Nvar, mode,
                           [&](int64_t i, int64_t j, int32_t v) noexcept {
                               Phen[i * Nvar + j] = bitcommon::real_value(t, lens, lbs, j, v);
                           });
}

}  // namespace bitfloats_k
