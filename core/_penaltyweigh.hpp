// Penalty-based boundary intersection: each value is d1 + Theta * d2, d1 the signed length of
// the projection of f - z on the direction of the weight row, d2 the distance of f from the
// line through z along it. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace penaltyweigh_k {

// d1 + d2 * Theta for objectives f, weight row w and ideal point z, M of each; one pass with
// three running sums. A zero weight row gives NaN (d1 is 0 / 0).
inline double boundary(const double* f, const double* w, const double* z, int64_t M,
                       double Theta) noexcept {
    double d1 = 0.0, norm_weights = 0.0, norm_Obj = 0.0;
    for (int64_t j = 0; j < M; ++j) {
        const double temp = f[j] - z[j];
        norm_weights += w[j] * w[j];
        d1 += w[j] * temp;
        norm_Obj += temp * temp;
    }
    norm_weights = std::sqrt(std::fabs(norm_weights));
    norm_Obj = std::sqrt(std::fabs(norm_Obj));
    d1 = d1 / norm_weights;
    double d2 = 0.0;
    if (norm_Obj != 0.0) {
        const double q = d1 / norm_Obj;
        d2 = std::sqrt(std::fabs(1.0 - q * q)) * norm_Obj;
    }
    return d1 + d2 * Theta;
}

// One weight row per individual: CombinObjV[i] from row i of ObjV and of weights.
// ObjV, weights: Nind x Lind row-major; idealPoint: Lind; CombinObjV: Nind, every entry written.
inline void _penaltyweigh(const double* ObjV, int64_t Nind, int64_t Lind, float Theta,
                          const double* weights, const double* idealPoint, double* CombinObjV,
                          orv::Mode mode) noexcept {
    const double theta = Theta;
    orv::for_rows(Nind, mode, Lind * 8 + 20, [&](int64_t i) noexcept {
        CombinObjV[i] = boundary(ObjV + i * Lind, weights + i * Lind, idealPoint, Lind, theta);
    });
}

// One individual, Nind weight rows: CombinObjV[k] from the single row of ObjV and row k of
// weights (Nind x Lind row-major).
inline void _penaltyweigh_1D(const double* ObjV, int64_t Nind, int64_t Lind, float Theta,
                             const double* weights, const double* idealPoint, double* CombinObjV,
                             orv::Mode mode) noexcept {
    const double theta = Theta;
    orv::for_rows(Nind, mode, Lind * 8 + 20, [&](int64_t k) noexcept {
        CombinObjV[k] = boundary(ObjV, weights + k * Lind, idealPoint, Lind, theta);
    });
}

}  // namespace penaltyweigh_k
