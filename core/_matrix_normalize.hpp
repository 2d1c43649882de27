// Row normalisation: every row of a row-major double matrix divided by its Euclidean norm
// (no guard: a row of zeros gives NaN). Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace matrix_normalize {

// C[i][k] = A[i][k] / sqrt(sum over k of A[i][k]^2, summed in order from 0.0) for i < row_a;
// A and C are row_a x dim, distinct buffers; nothing happens for dim < 1.
inline void _matrix_normalize(const double* A, double* C, int64_t row_a, int64_t dim,
                              orv::Mode mode) noexcept {
    if (dim < 1) return;
    orv::for_rows(row_a, mode, [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        double* c = C + i * dim;
        double s = 0.0;
        for (int64_t k = 0; k < dim; ++k) s += a[k] * a[k];
        const double norm = std::sqrt(s);
        for (int64_t k = 0; k < dim; ++k) c[k] = a[k] / norm;
    });
}

}  // namespace matrix_normalize
