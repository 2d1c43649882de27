// Pairwise distances between the rows of row-major double matrices: Euclidean and Manhattan,
// between two matrices (C is row_a x row_b) or within one (C is row_a x row_a, each unordered
// pair computed once and written to both halves), and the nearest-row distances that GD and
// IGD fold into the same loop. Coordinates are summed in index order from 0.0; no allocation.
// Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_matcore.hpp"
#include "_matrix_normalize.hpp"

#include <cmath>
#include <cstdint>

namespace gapmatrix_k {

using orv::Mode;

inline double sq_dist(const double* a, const double* b, int64_t dim) noexcept {
    double s = 0.0;
    for (int64_t k = 0; k < dim; ++k) {
        const double t = a[k] - b[k];
        s += t * t;
    }
    return s;
}

inline double ci_dist(const double* a, const double* b, int64_t dim) noexcept {
    double s = 0.0;
    for (int64_t k = 0; k < dim; ++k) s += std::fabs(a[k] - b[k]);
    return s;
}

inline double eu_dist(const double* a, const double* b, int64_t dim) noexcept {
    return std::sqrt(sq_dist(a, b, dim));
}

template <double (*Dist)(const double*, const double*, int64_t)>
inline void pairs(const double* A, const double* B, double* C, int64_t row_a, int64_t row_b,
                  int64_t dim, Mode mode) noexcept {
    orv::for_rows(row_a, mode, row_b * (dim * 2 + 8), [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        double* c = C + i * row_b;
        for (int64_t j = 0; j < row_b; ++j) c[j] = Dist(a, B + j * dim, dim);
    });
}

// The owner of row i writes (i, j) and (j, i) for j >= i: one writer per entry.
template <double (*Dist)(const double*, const double*, int64_t)>
inline void pairs_self(const double* A, double* C, int64_t row_a, int64_t dim,
                       Mode mode) noexcept {
    orv::for_rows(row_a, mode, row_a / 2 * (dim * 2 + 8), [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        for (int64_t j = i; j < row_a; ++j) {
            const double d = Dist(a, A + j * dim, dim);
            C[i * row_a + j] = d;
            C[j * row_a + i] = d;
        }
    });
}

inline void _gapmatrix_eu(const double* A, const double* B, double* C, int64_t row_a,
                          int64_t row_b, int64_t dim, Mode mode) noexcept {
    pairs<eu_dist>(A, B, C, row_a, row_b, dim, mode);
}
inline void _gapmatrix_eu_self(const double* A, double* C, int64_t row_a, int64_t dim,
                               Mode mode) noexcept {
    pairs_self<eu_dist>(A, C, row_a, dim, mode);
}
inline void _gapmatrix_ci(const double* A, const double* B, double* C, int64_t row_a,
                          int64_t row_b, int64_t dim, Mode mode) noexcept {
    pairs<ci_dist>(A, B, C, row_a, row_b, dim, mode);
}
inline void _gapmatrix_ci_self(const double* A, double* C, int64_t row_a, int64_t dim,
                               Mode mode) noexcept {
    pairs_self<ci_dist>(A, C, row_a, dim, mode);
}

// The row normalisation and the scalar-minus-matrix step of the cosine metrics.
inline void _gapmatrix_cos_normalize(const double* A, double* C, int64_t row_a, int64_t dim,
                                     Mode mode) noexcept {
    matrix_normalize::_matrix_normalize(A, C, row_a, dim, mode);
}
inline void num_sub_matrix(double a, const double* b, double* r, int64_t Nind, int64_t Lind,
                           Mode mode) {
    matcore::m_num_sub(a, b, r, Nind, Lind, mode);
}

// out[i] = the Euclidean distance of row i of A to its nearest row of B (row_b >= 1), with
// the minimum rule of m_min_axis over the distances in row order: the first distance stays
// when it is NaN, later NaNs are passed over. sqrt is monotone, so the minimum is taken over
// the squared sums and rooted once: the same value as the minimum of the roots.
inline void nearest_eu(const double* A, const double* B, double* out, int64_t row_a,
                       int64_t row_b, int64_t dim, Mode mode) noexcept {
    if (row_b < 1) return;
    orv::for_rows(row_a, mode, row_b * dim * 2, [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        const double first = sq_dist(a, B, dim);
        // four running minima over the later rows, started at +inf (a NaN never enters:
        // NaN < x is false); the first distance joins them unless it is NaN
        double m[4] = {first, INFINITY, INFINITY, INFINITY};
        int64_t j = 1;
        if (dim == 3) {
            const double a0 = a[0], a1 = a[1], a2 = a[2];
            for (; j + 4 <= row_b; j += 4)
                for (int l = 0; l < 4; ++l) {
                    const double* b = B + (j + l) * 3;
                    double s = 0.0, t;
                    t = a0 - b[0];
                    s += t * t;
                    t = a1 - b[1];
                    s += t * t;
                    t = a2 - b[2];
                    s += t * t;
                    m[l] = s < m[l] ? s : m[l];
                }
        }
        for (; j < row_b; ++j) {
            const double s = sq_dist(a, B + j * dim, dim);
            m[0] = s < m[0] ? s : m[0];
        }
        double best = first;
        if (!std::isnan(first))
            for (int l = 0; l < 4; ++l) best = m[l] < best ? m[l] : best;
        out[i] = std::sqrt(best);
    });
}

}  // namespace gapmatrix_k
