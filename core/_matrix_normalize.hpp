// Row normalisation: every row of a row-major double matrix divided by its Euclidean length.
// Shared by the reference-point modules and the cosine distances. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace matrix_normalize {

// One row of `dim` values: squares summed in index order from 0.0 (each square rounded before
// it is added), the norm its square root, then each element divided by the norm into c. A
// zero row gives 0/0 = NaN everywhere; nothing is written when dim < 1 (the norm is then 0).
inline double normalize_row(const double* a, double* c, int64_t dim) noexcept {
    if (dim < 1) return 0.0;
    double sum = 0.0;
    for (int64_t k = 0; k < dim; ++k) {
        const double sq = a[k] * a[k];
        sum = sum + sq;
    }
    const double norm = std::sqrt(sum);
    for (int64_t k = 0; k < dim; ++k) c[k] = a[k] / norm;
    return norm;
}

// A: row_a x dim input, C: the output of the same shape (distinct from A). Rows in order, or
// split statically over the OpenMP team; both give the same bits.
inline void _matrix_normalize(const double* A, double* C, int64_t row_a, int64_t dim,
                              orv::Mode mode) noexcept {
    if (row_a < 1) return;
    orv::for_rows(row_a, mode, dim * 3, [&](int64_t i) noexcept {
        normalize_row(A + i * dim, C + i * dim, dim);
    });
}

// The flag form: 1 threaded, 0 serial, any other value writes nothing.
inline void _matrix_normalize(const double* A, double* C, int64_t row_a, int64_t dim,
                              int Parallel) noexcept {
    if (Parallel == 1)
        _matrix_normalize(A, C, row_a, dim, orv::Mode::parallel);
    else if (Parallel == 0)
        _matrix_normalize(A, C, row_a, dim, orv::Mode::serial);
}

}  // namespace matrix_normalize
