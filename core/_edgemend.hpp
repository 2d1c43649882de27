// Boundary repair of real/integer genes: truncation, cyclic, reflection or random repair,
// then rounding of integer variables. Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"

#include <cmath>
#include <cstdint>

namespace edgemend_k {

// The repaired value of gene value ChromValue of variable j (bounds already widened for
// integer variables, span Ub_Lb[j]). A span of at most 1e-15 gives lb. Repair codes:
// 1 truncation, 2 cyclic, 3 reflection, 4 random (one number of `gen` per repaired gene);
// a value equal to a bound is in range. Kind 1 is rounded half away from zero afterwards,
// repaired or not.
template <class G>
inline double fixValue(double ChromValue, const double* Ub_Lb, const double* lbs, const double* ubs,
                       const int32_t* varTypes, int64_t j, int32_t fixType, G& gen) noexcept {
    double y = ChromValue;
    if (fixType >= 1 && fixType <= 4) {
        const double lb = lbs[j], ub = ubs[j], span = Ub_Lb[j];
        y = span <= 1e-15 ? lb : ::fixValue::repair(ChromValue, lb, ub, span, fixType, gen);
    }
    if (varTypes[j] == 1) y = std::round(y);
    return y;
}

// Repair Chrom (Nind x Lind doubles, row-major) into NewChrom. lbs and ubs are the caller's
// private copies: integer variables (kind 1) are widened by 0.499999 on each side in place.
// O(Nind * Lind); one Lind-double span table (its allocation failure reported to `status`).
// Random repair continues the process-wide C generator without reseeding it; in parallel mode
// the threads share it, so which gene gets which number is not reproducible.
inline void _edgemend(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                      const int32_t* varTypes, double* NewChrom, int32_t fixType, orv::Mode mode,
                      orv::Status& status) {
    orv::Buffer<double> Ub_Lb(Lind, status, "the variable spans");
    if (!Ub_Lb) return;
    for (int64_t j = 0; j < Lind; ++j) {
        if (varTypes[j] == 1) {
            lbs[j] = lbs[j] - 0.499999;
            ubs[j] = ubs[j] + 0.499999;
        }
        Ub_Lb[j] = std::fabs(ubs[j] - lbs[j]);
    }
    const double* span = Ub_Lb.get();
    orv::CRand gen;
    orv::for_rows(Nind, mode, Lind * 3, [&](int64_t i) noexcept {
        const double* in = Chrom + i * Lind;
        double* out = NewChrom + i * Lind;
        for (int64_t j = 0; j < Lind; ++j)
            out[j] = fixValue(in[j], span, lbs, ubs, varTypes, j, fixType, gen);
    });
}

}  // namespace edgemend_k
