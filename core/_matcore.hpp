// Small helpers over row-major contiguous float64 matrices (Nind x Lind, element (i, j) at
// i * Lind + j) and vectors, plus the integer helpers shuffle_index and swap_int.
//
// Conventions: `mode` runs the loop in order or split statically over the OpenMP team, by
// rows (2-D element-wise helpers, axis 1), columns (axis 0) or elements (1-D helpers). `axis`
// 1 reduces each row (Nind results), 0 each column (Lind results), any other value writes
// nothing. Results go to caller-owned buffers; in the element-wise helpers r may alias an
// input. Every entry is computed by one thread in serial order, so both modes give identical
// bits (m_sum excepted: it reduces per thread). Minima, maxima and argmin keep the first of
// equal extremes and never move to a NaN. No helper allocates or keeps state. Sizes and
// offsets are 64-bit.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace matcore {

using orv::Mode;

// r[i][j] = op(i, j) over a 2-D shape, split by rows.
template <class Op>
inline void rows(double* r, int64_t Nind, int64_t Lind, Mode mode, Op op) {
    if (Nind < 1 || Lind < 1) return;
    orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
        double* ri = r + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) ri[j] = op(i, j);
    });
}

// r[i] = op(i) over a vector, split by elements.
template <class Op>
inline void elems(double* r, int64_t N, Mode mode, Op op) {
    if (N < 1) return;
    orv::for_rows(N, mode, 2, [&](int64_t i) noexcept { r[i] = op(i); });
}

// The first extreme of `count` elements at a[0], a[step], ...: `better`(x, cur) decides a move.
template <class Better>
inline int64_t first_extreme(const double* a, int64_t count, int64_t step, Better better) noexcept {
    int64_t best = 0;
    double cur = a[0];
    for (int64_t k = 1; k < count; ++k)
        if (better(a[k * step], cur)) {
            cur = a[k * step];
            best = k;
        }
    return best;
}

// result[] = reduce(line start, count, step) for each row (axis 1) or column (axis 0).
template <class Reduce>
inline void along(const double* m, int64_t Nind, int64_t Lind, int axis, double* result,
                  Mode mode, Reduce reduce) {
    if (axis == 1)
        orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
            result[i] = reduce(m + i * Lind, Lind, int64_t{1});
        });
    else if (axis == 0)
        orv::for_rows(Lind, mode, Nind * 2,
                      [&](int64_t j) noexcept { result[j] = reduce(m + j, Nind, Lind); });
}

inline double sum_line(const double* a, int64_t count, int64_t step) noexcept {
    double s = 0.0;
    for (int64_t k = 0; k < count; ++k) s += a[k * step];
    return s;
}

inline double norm_line(const double* a, int64_t count, int64_t step) noexcept {
    double s = 0.0;
    for (int64_t k = 0; k < count; ++k) s += a[k * step] * a[k * step];
    return std::sqrt(s);
}

inline bool less(double x, double cur) noexcept {
    return x < cur;
}
inline bool greater(double x, double cur) noexcept {
    return x > cur;
}

// ---- element-wise ----

inline void m_add(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                  Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] + b[i * Lind + j]; });
}

inline void m_sub(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                  Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] - b[i * Lind + j]; });
}

// r[i][j] = a[i][j] - b[j]
inline void m_sub_row(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                      Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] - b[j]; });
}

// r[i][j] = a - b[i][j]
inline void m_num_sub(double a, const double* b, double* r, int64_t Nind, int64_t Lind,
                      Mode mode) {
    rows(r, Nind, Lind, mode, [=](int64_t i, int64_t j) noexcept { return a - b[i * Lind + j]; });
}

inline void m_mul(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                  Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] * b[i * Lind + j]; });
}

inline void m_1d_mul(const double* a, const double* b, double* r, int64_t Nind, Mode mode) {
    elems(r, Nind, mode, [=](int64_t i) noexcept { return a[i] * b[i]; });
}

// r[i][j] = a[i][j] * b[j]
inline void m_mul_row(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                      Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] * b[j]; });
}

inline void m_div(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                  Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] / b[i * Lind + j]; });
}

// r[i][j] = a[i][j] / b[i]: one divisor per row
inline void m_v_div(const double* a, const double* b, double* r, int64_t Nind, int64_t Lind,
                    Mode mode) {
    rows(r, Nind, Lind, mode,
         [=](int64_t i, int64_t j) noexcept { return a[i * Lind + j] / b[i]; });
}

// r[i] = a / b[i]
inline void m_num_1d_div(double a, const double* b, double* r, int64_t Nind, Mode mode) {
    elems(r, Nind, mode, [=](int64_t i) noexcept { return a / b[i]; });
}

inline void m_1d_sqrt(const double* matrix, double* r, int64_t Nind, Mode mode) {
    elems(r, Nind, mode, [=](int64_t i) noexcept { return std::sqrt(matrix[i]); });
}

// ---- axis reductions (matrix, Nind, Lind, axis, result, mode) ----

// Sums from 0.0 in index order: a row of no columns or a column of no rows gives 0.0.
inline void m_sum_axis(const double* matrix, int64_t Nind, int64_t Lind, int axis, double* result,
                       Mode mode) {
    along(matrix, Nind, Lind, axis, result, mode, sum_line);
}

// Euclidean norms, squares summed in index order from 0.0.
inline void m_norm(const double* matrix, int64_t Nind, int64_t Lind, int axis, double* result,
                   Mode mode) {
    along(matrix, Nind, Lind, axis, result, mode, norm_line);
}

// Smallest element of each row or column; nothing is written for an empty matrix.
inline void m_min_axis(const double* matrix, int64_t Nind, int64_t Lind, int axis, double* result,
                       Mode mode) {
    if (Nind < 1 || Lind < 1) return;
    along(matrix, Nind, Lind, axis, result, mode,
          [](const double* a, int64_t count, int64_t step) noexcept {
              return a[first_extreme(a, count, step, less) * step];
          });
}

// Largest element of each row or column; nothing is written for an empty matrix.
inline void m_max_axis(const double* matrix, int64_t Nind, int64_t Lind, int axis, double* result,
                       Mode mode) {
    if (Nind < 1 || Lind < 1) return;
    along(matrix, Nind, Lind, axis, result, mode,
          [](const double* a, int64_t count, int64_t step) noexcept {
              return a[first_extreme(a, count, step, greater) * step];
          });
}

// m_min_axis over a matrix given as Nind pointers to rows of Lind values.
inline void M_min_axis(const double* const* matrix, int64_t Nind, int64_t Lind, int axis,
                       double* result, Mode mode) {
    if (Nind < 1 || Lind < 1) return;
    if (axis == 1) {
        orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
            const double* row = matrix[i];
            result[i] = row[first_extreme(row, Lind, 1, less)];
        });
    } else if (axis == 0) {
        orv::for_rows(Lind, mode, Nind * 2, [&](int64_t j) noexcept {
            double cur = matrix[0][j];
            for (int64_t i = 1; i < Nind; ++i)
                if (matrix[i][j] < cur) cur = matrix[i][j];
            result[j] = cur;
        });
    }
}

// Position of the first smallest element: the column index within each row (axis 1) or the
// row index within each column (axis 0); 0 without reading when the line has one element.
inline void m_argmin_axis(const double* matrix, int64_t Nind, int64_t Lind, int axis, int* result,
                          Mode mode) {
    if (axis == 1) {
        orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
            result[i] =
                Lind <= 1 ? 0 : static_cast<int>(first_extreme(matrix + i * Lind, Lind, 1, less));
        });
    } else if (axis == 0) {
        orv::for_rows(Lind, mode, Nind * 2, [&](int64_t j) noexcept {
            result[j] =
                Nind <= 1 ? 0 : static_cast<int>(first_extreme(matrix + j, Nind, Lind, less));
        });
    }
}

// ---- values ----

// Sum of all elements, row by row from 0.0; in parallel each thread sums its block of rows and
// the partial sums are combined by an OpenMP reduction. 0.0 for an empty matrix.
inline double m_sum(const double* matrix, int64_t Nind, int64_t Lind, Mode mode) {
    if (Nind < 1 || Lind < 1) return 0.0;
    double s = 0.0;
    if (mode == Mode::parallel && orv::may_open_team(false)) {
        ORV_OMP(parallel for schedule(static) reduction(+ : s))
        for (int64_t i = 0; i < Nind; ++i)
            for (int64_t j = 0; j < Lind; ++j) s += matrix[i * Lind + j];
    } else {
        for (int64_t k = 0; k < Nind * Lind; ++k) s += matrix[k];
    }
    return s;
}

// sqrt of the sum of squares in index order; 0.0 for N < 1.
inline double v_norm(const double* vector, int64_t N) {
    return N < 1 ? 0.0 : norm_line(vector, N, 1);
}

// Sum in index order divided by N; NaN for N = 0.
inline double cal_mean(const double* vector, int64_t N) {
    double s = 0.0;
    for (int64_t i = 0; i < N; ++i) s += vector[i];
    return s / static_cast<double>(N);
}

// ---- integers ----

inline void swap_int(int* a, int* b) {
    const int t = *a;
    *a = *b;
    *b = t;
}

// Forward Fisher-Yates on the process-wide C generator: srand(randDelta), then for
// i = 0 .. N-1 swap i with i + rand() % (N - i). Exactly N draws; N < 1 only seeds.
inline void shuffle_index(int* indices, int64_t N, uint32_t randDelta) {
    orv::serial_stream(randDelta, [&](auto& gen) noexcept {
        for (int64_t i = 0; i < N; ++i) {
            const int64_t j = i + gen() % (N - i);
            swap_int(indices + i, indices + j);
        }
    });
}

}  // namespace matcore
