// Binary/Gray encoding of real and integer values: the inverse of the decoder's mapping.
// Python-free.
#pragma once
#include "_family_bitcommon.hpp"

namespace bitencode_k {

// The code of value x of variable j: integer kinds round (2^L - 1) * (x - lb) / w to the
// nearest code, real kinds truncate fenmus * (x - lb) / w - s. The code is clamped to
// [0, 2^L - 1]; NaN gives 0.
inline int64_t code_of(const bitcommon::Scales& t, double x, double lb, int32_t L, int32_t varType,
                       int64_t j) noexcept {
    const double d = x - lb;
    double s;
    if (varType != 0) {
        s = static_cast<double>(t.fenmus1[j]) * d;
        s = s / t.w[j];
        s = s + 0.5;
    } else {
        s = static_cast<double>(t.fenmus[j]) * d;
        s = s / t.w[j];
        s = s - t.nums[j];
    }
    const int64_t top = bitcommon::max_code(L);
    if (!(s >= 1.0)) return 0;
    if (s >= static_cast<double>(top)) return top;
    return static_cast<int64_t>(s);
}

// Encode Phen (Nind x Nvar doubles, row-major) into Chrom (Nind x Lind int32): the segment of
// variable j holds the L bits of its code, most significant first, Gray-transformed where
// codes[j] is not 0. O(Nind * Lind). Lengths are 0..31 and add up to Lind. Allocation
// failures are reported to `status`.
inline void _bitencode(const double* Phen, int64_t Nind, int64_t Lind, const int32_t* lens,
                       const double* lbs, const double* ubs, const int32_t* codes,
                       const int32_t* lbins, const int32_t* ubins, const int32_t* varTypes,
                       int32_t* Chrom, int64_t Nvar, orv::Mode mode, orv::Status& status) {
    const bitcommon::Scales t(lens, lbs, ubs, lbins, ubins, Nvar, status);
    if (status.failed()) return;
    orv::for_rows(Nind, mode, Lind * 3, [&](int64_t i) noexcept {
        int32_t* out = Chrom + i * Lind;
        for (int64_t j = 0; j < Nvar; ++j) {
            const int32_t L = lens[j];
            int64_t c = code_of(t, Phen[i * Nvar + j], lbs[j], L, varTypes[j], j);
            if (codes[j] != 0) c ^= c >> 1;
            for (int32_t k = 0; k < L; ++k) out[k] = static_cast<int32_t>((c >> (L - 1 - k)) & 1);
            out += L;
        }
    });
}

}  // namespace bitencode_k
