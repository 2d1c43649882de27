// Linear fitness scaling: raw fitness F = max(value) - value, mapped to a F + b so that the
// mean of F is kept and the best gets Smul times the mean, or, where that would make some
// fitness negative, the worst gets 0.
#pragma once
#include <cstdint>

namespace scaling_k {

// r[i] = a[i] * b for i < Nind; r may be a. Nothing for Nind <= 0.
inline void m_mul_int(const double* a, double b, double* r, int64_t Nind) noexcept {
    for (int64_t i = 0; i < Nind; ++i) r[i] = a[i] * b;
}

// ObjV: Nind doubles (nothing happens for Nind <= 0), only read; FitnV: Nind doubles, written
// completely (F first, then mapped in place). Three passes, no allocation.
inline void _scaling(const double* ObjV, int64_t Nind, double* FitnV, double Smul) noexcept {
    if (Nind <= 0) return;
    double sum, maxObjV, minObjV;
    if (Nind >= 2) {
        double old_maxObjV = ObjV[0];
        for (int64_t i = 1; i < Nind; ++i)
            if (ObjV[i] > old_maxObjV) old_maxObjV = ObjV[i];
        sum = maxObjV = minObjV = FitnV[0] = old_maxObjV - ObjV[0];
        for (int64_t i = 1; i < Nind; ++i) {
            const double F = FitnV[i] = old_maxObjV - ObjV[i];
            sum += F;
            if (F > maxObjV) maxObjV = F;
            if (F < minObjV) minObjV = F;
        }
    } else {
        FitnV[0] = ObjV[0] - ObjV[0];
        sum = maxObjV = minObjV = FitnV[0];
    }
    const double meanObjV = sum / static_cast<double>(Nind);
    const double t = (meanObjV * Smul - maxObjV) / (Smul - 1.0);
    double a, b;
    if (minObjV >= t) {
        const double delta = maxObjV - meanObjV;
        a = ((Smul - 1.0) * meanObjV) / delta;
        b = ((maxObjV - meanObjV * Smul) * meanObjV) / delta;
    } else {
        const double delta = meanObjV - minObjV;
        a = meanObjV / delta;
        b = (-minObjV) * a;
    }
    for (int64_t i = 0; i < Nind; ++i) FitnV[i] = a * FitnV[i] + b;
}

}  // namespace scaling_k
