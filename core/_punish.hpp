// The feasibility rule: every infeasible individual takes, in every objective, the largest
// value of that objective over all rows plus its own total violation, so that a plain
// minimisation puts every feasible individual first and the infeasible ones in the order of
// their violation sums.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace punish {

// ObjV: Nind x M row-major doubles, smaller is better, rewritten in place.
// CV:   Nind x CVNum row-major doubles, only read; an entry > 0 is a violation (0, negative
//       values and NaN add nothing to a row's sum).
// The column maxima are taken over all rows (strictly greater replaces, rows in order) before
// any row changes; a row whose sum s is > 0 gets maxObjV[j] + s in every column j.
// O(Nind * (M + CVNum)); serial; the only scratch is M doubles. With no rows, columns or
// constraints nothing is read or written. When the scratch cannot be allocated ObjV is left
// unchanged and `status` says so.
inline void modifyObjV(double* ObjV, const double* CV, int64_t Nind, int64_t M, int64_t CVNum,
                       orv::Status& status) noexcept {
    if (Nind <= 0 || M <= 0 || CVNum <= 0) return;
    orv::Buffer<double> maxObjV(static_cast<size_t>(M), status, "the column maxima");
    if (!maxObjV) return;

    for (int64_t j = 0; j < M; ++j) maxObjV[j] = ObjV[j];
    for (int64_t i = 1; i < Nind; ++i) {
        const double* row = ObjV + i * M;
        for (int64_t j = 0; j < M; ++j)
            if (row[j] > maxObjV[j]) maxObjV[j] = row[j];
    }

    for (int64_t i = 0; i < Nind; ++i) {
        const double* cv = CV + i * CVNum;
        double singleSumCV = 0.0;
        for (int64_t c = 0; c < CVNum; ++c)
            if (cv[c] > 0) singleSumCV += cv[c];
        if (singleSumCV > 0) {
            double* row = ObjV + i * M;
            for (int64_t j = 0; j < M; ++j) row[j] = maxObjV[j] + singleSumCV;
        }
    }
}

// The rule with the C interface the modules export: 32-bit sizes, nothing reported (a scratch
// that cannot be allocated leaves ObjV unchanged).
inline void modifyObjV(double* ObjV, const double* CV, int Nind, int M, int CVNum) noexcept {
    orv::Status status;
    modifyObjV(ObjV, CV, Nind, M, CVNum, status);
}

}  // namespace punish

// Defines the C symbol modifyObjV(ObjV, CV, Nind, M, CVNum), visible from the module's shared
// library whatever the default visibility: every module that uses the rule exports it under
// its own name, once, at file scope.
#define PUNISH_EXPORT_MODIFYOBJV                                                          \
    extern "C" __attribute__((visibility("default"))) void modifyObjV(                   \
        double* ObjV, const double* CV, int Nind, int M, int CVNum) {                    \
        punish::modifyObjV(ObjV, CV, Nind, M, CVNum);                                     \
    }
