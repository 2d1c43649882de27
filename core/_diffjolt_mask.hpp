// Differential-evolution mutation of masked genes only: the kernels of _diffjolt.hpp over the
// True elements of a NewChrom_Nind x Lind mask. Python-free.
//
// Element k (row MaskIdx[k].i, column MaskIdx[k].j of the mask) is an item of its own: it
// draws its own vectors and factors for row i, as an unmasked row would, then computes gene j
// alone. Index vectors and matrices are read at row i. Serial: one stream seeded with
// randDelta, elements in order; parallel: element k seeded with randDelta + k.
#pragma once
#include "_diffjolt.hpp"

#include <cstdint>

namespace diffjolt_k {

// One difference pair: NewChrom[k] for the True_len elements MaskIdx (row by row, each row
// below NewChrom_Nind and each column below Lind).
inline void _diffjolt_1_mask(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom,
                             const MaskPos* MaskIdx, int64_t True_len, int64_t NewChrom_Nind,
                             double F, const double* r0, const double* r1, const double* r2,
                             int32_t ndim0, int32_t ndim1, int32_t ndim2, int32_t fixType,
                             uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    const Source src[] = {{r0, ndim0}, {r1, ndim1}, {r2, ndim2}};
    with_plan<1>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom_Nind, F, F, src, fixType, status,
                 [&](const Plan<1>& p) noexcept {
                     masked(p, NewChrom, MaskIdx, True_len, randDelta, mode, status);
                 });
}

// Two difference pairs.
inline void _diffjolt_2_mask(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom,
                             const MaskPos* MaskIdx, int64_t True_len, int64_t NewChrom_Nind,
                             double F1, double F2, const double* r0, const double* r1,
                             const double* r2, const double* r3, const double* r4, int32_t ndim0,
                             int32_t ndim1, int32_t ndim2, int32_t ndim3, int32_t ndim4,
                             int32_t fixType, uint32_t randDelta, orv::Mode mode,
                             orv::Status& status) noexcept {
    const Source src[] = {{r0, ndim0}, {r1, ndim1}, {r2, ndim2}, {r3, ndim3}, {r4, ndim4}};
    with_plan<2>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom_Nind, F1, F2, src, fixType,
                 status, [&](const Plan<2>& p) noexcept {
                     masked(p, NewChrom, MaskIdx, True_len, randDelta, mode, status);
                 });
}

}  // namespace diffjolt_k
