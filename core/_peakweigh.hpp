// Weighted Chebyshev aggregation: each value is the largest weighted distance of a row's
// objectives from the ideal point. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace peakweigh_k {

// The largest of t_j = |f_j - z_j| * w_j over j = 0 .. M-1 (M >= 1), the weight entering with
// its sign. A later term replaces the value only when it is strictly greater, so ties keep the
// earlier term, a NaN term after the first is passed over and a NaN first term stays.
inline double chebyshev(const double* f, const double* w, const double* z, int64_t M) noexcept {
    double value = std::fabs(f[0] - z[0]) * w[0];
    for (int64_t j = 1; j < M; ++j) {
        const double t = std::fabs(f[j] - z[j]) * w[j];
        if (t > value) value = t;
    }
    return value;
}

// One weight row per individual: CombinObjV[i] from row i of ObjV and of weights.
// ObjV, weights: Nind x Lind row-major; idealPoint: Lind; CombinObjV: Nind, every entry
// written. With no objectives (Lind < 1) there is no term to take: every value is NaN.
inline void _peakweigh(const double* ObjV, int64_t Nind, int64_t Lind, const double* weights,
                       const double* idealPoint, double* CombinObjV, orv::Mode mode) noexcept {
    orv::for_rows(Nind, mode, Lind * 3, [&](int64_t i) noexcept {
        CombinObjV[i] = Lind < 1 ? std::numeric_limits<double>::quiet_NaN()
                                 : chebyshev(ObjV + i * Lind, weights + i * Lind, idealPoint, Lind);
    });
}

// One individual, Nind weight rows: CombinObjV[k] from the single row of ObjV and row k of
// weights (Nind x Lind row-major). NaN for every row when Lind < 1.
inline void _peakweigh_1D(const double* ObjV, int64_t Nind, int64_t Lind, const double* weights,
                          const double* idealPoint, double* CombinObjV, orv::Mode mode) noexcept {
    orv::for_rows(Nind, mode, Lind * 3, [&](int64_t k) noexcept {
        CombinObjV[k] = Lind < 1 ? std::numeric_limits<double>::quiet_NaN()
                                 : chebyshev(ObjV, weights + k * Lind, idealPoint, Lind);
    });
}

}  // namespace peakweigh_k
