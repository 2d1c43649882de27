// Binary/Gray decoding into real and integer values, by variable kind. Python-free.
#pragma once
#include "_family_bitcommon.hpp"

namespace bitdecode_k {

// Decode Chrom (Nind x Lind int32, row-major) into Phen (Nind x Nvar doubles): a variable of
// kind 0 maps (v + s) * w / (2^L - ubin - lbin + 1) + lb, any other kind
// trunc(v * w / (2^L - 1) + 0.5) + lb. A variable without genes (length 0 or less) has v = 0:
// a real one decodes by its formula where the denominator is not 0, otherwise it gives lb, as
// an integer one always does. O(Nind * Lind). Lengths are at most 31 and add up to Lind.
// Allocation failures are reported to `status`.
inline void _bitdecode(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                       const double* lbs, const double* ubs, const int32_t* codes,
                       const int32_t* lbins, const int32_t* ubins, const int32_t* varTypes,
                       double* Phen, int64_t Nvar, orv::Mode mode, orv::Status& status) {
    const bitcommon::Scales t(lens, lbs, ubs, lbins, ubins, Nvar, status);
    if (status.failed()) return;
    bitcommon::decode_rows(
        Chrom, Nind, Lind, lens, codes, Nvar, mode, [&](int64_t i, int64_t j, int32_t v) noexcept {
            double& out = Phen[i * Nvar + j];
            if (varTypes[j] == 0) {
                out = bitcommon::real_value(t, lens, lbs, j, v);
            } else if (lens[j] <= 0) {
                out = lbs[j];
            } else {
                const double r =
                    static_cast<double>(v) * t.w[j] / static_cast<double>(t.fenmus1[j]) + 0.5;
                out = std::trunc(r) + lbs[j];
            }
        });
}

}  // namespace bitdecode_k
