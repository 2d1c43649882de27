// Binary/Gray decoding with every variable real.
#pragma once
#include "_bitcommon.hpp"

// Decode Chrom (Nind x Lind int32, row-major) into Phen (Nind x Nvar doubles): every variable
// maps (v + s) * w / (2^L - ubin - lbin + 1) + lb, whatever its kind; a variable without
// genes gives lb. O(Nind * Lind). Lengths are 0..31 and add up to Lind.
inline void _bitfloats(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                       const double* lbs, const double* ubs, const int32_t* codes,
                       const int32_t* lbins, const int32_t* ubins, double* Phen, npy_intp Nvar,
                       int Parallel) {
    const bitcommon::Scales t(lens, lbs, ubs, lbins, ubins, Nvar);
    bitcommon::decode_rows(Chrom, Nind, Lind, lens, codes, Nvar, Parallel,
                           [&](int64_t i, npy_intp j, int32_t v) {
                               Phen[i * Nvar + j] = bitcommon::real_value(t, lens, lbs, j, v);
                           });
}
