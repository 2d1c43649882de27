// The kernels of the reference-vector guided selection: unit rows with their lengths, the
// cleared diagonal of a cosine matrix, the smallest angle of each reference vector to the
// others, and the choice of one survivor per occupied reference vector. Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_matrix_normalize.hpp"

#include <cmath>
#include <cstdint>

namespace guidechoose_k {

using orv::Mode;

// Every row of A (row_a x dim) divided by its Euclidean length into C, each length into
// A_norm (0 for rows of no columns, which write nothing to C).
inline void _matrix_normalize_and_get_norm(const double* A, double* C, double* A_norm,
                                           int64_t row_a, int64_t dim, Mode mode) noexcept {
    if (row_a < 1) return;
    orv::for_rows(row_a, mode, dim * 3, [&](int64_t i) noexcept {
        A_norm[i] = matrix_normalize::normalize_row(A + i * dim, C + i * dim, dim);
    });
}

// a[i][i] = 0 for the m x m matrix a.
inline void modify_the_eye_elements(double* a, int64_t m, Mode mode) noexcept {
    if (m < 1) return;
    orv::for_rows(m, mode, 1, [&](int64_t i) noexcept { a[i * (m + 1)] = 0.0; });
}

// result[i] = acos of the largest element of row i (Nind x Lind, Lind >= 1): the first
// element, replaced only by a strictly greater one (a NaN first element stays).
inline void calGamma(const double* matrix, int64_t Nind, int64_t Lind, double* result,
                     Mode mode) noexcept {
    if (Lind < 1) return;
    orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
        const double* row = matrix + i * Lind;
        double v = row[0];
        for (int64_t k = 1; k < Lind; ++k)
            if (row[k] > v) v = row[k];
        result[i] = std::acos(v);
    });
}

// One survivor per occupied reference vector. Individual j (of N) belongs to the reference
// vector uniIdxs[Loc[j]] (lens of them); members are visited in ascending index. When some
// member is feasible (_CV[j] <= 1e-12; NaN is not) the feasible member of smallest
// APD = (P_theta_devide_Gamma[r] * acos(1 - cosDist[j][r]) + 1) * ObjV_norm[j] survives,
// otherwise the member of smallest _CV; the first one wins ties and a NaN never displaces an
// earlier member. cosDist: N x cos_col. chooseFlag (N entries) is set where one survives.
inline void cal_choose_flag(bool* chooseFlag, int64_t N, int64_t lens, const int32_t* uniIdxs,
                            const int32_t* Loc, const double* ObjV_norm, const double* _CV,
                            const double* cosDist, int64_t cos_col,
                            const double* P_theta_devide_Gamma, orv::Status& status) noexcept {
    for (int64_t j = 0; j < N; ++j) chooseFlag[j] = false;
    if (N < 1 || lens < 1) return;
    // the members of every group, ascending: a counting sort on Loc
    orv::Buffer<int64_t> start(static_cast<size_t>(lens) + 1, status, "the reference groups");
    orv::Buffer<int64_t> members(static_cast<size_t>(N), status, "the reference groups");
    if (!start || !members) return;
    for (int64_t g = 0; g <= lens; ++g) start[g] = 0;
    for (int64_t j = 0; j < N; ++j) ++start[Loc[j] + 1];
    for (int64_t g = 0; g < lens; ++g) start[g + 1] += start[g];
    for (int64_t j = 0; j < N; ++j) members[start[Loc[j]]++] = j;
    for (int64_t g = lens; g > 0; --g) start[g] = start[g - 1];
    start[0] = 0;

    for (int64_t g = 0; g < lens; ++g) {
        const int64_t r = uniIdxs[g];
        const int64_t* first = members.get() + start[g];
        const int64_t* end = members.get() + start[g + 1];
        int64_t best = -1;
        double bestAPD = 0.0;
        for (const int64_t* p = first; p != end; ++p) {
            const int64_t j = *p;
            if (!(_CV[j] <= 1e-12)) continue;
            const double Angle = std::acos(1.0 - cosDist[j * cos_col + r]);
            const double APD = (P_theta_devide_Gamma[r] * Angle + 1.0) * ObjV_norm[j];
            if (best < 0 || APD < bestAPD) {
                best = j;
                bestAPD = APD;
            }
        }
        if (best < 0) {
            double bestCV = 0.0;
            for (const int64_t* p = first; p != end; ++p) {
                const int64_t j = *p;
                if (best < 0 || _CV[j] < bestCV) {
                    best = j;
                    bestCV = _CV[j];
                }
            }
        }
        if (best >= 0) chooseFlag[best] = true;
    }
}

}  // namespace guidechoose_k
