// The products of unit rows that make cosine matrices: every entry a dot product summed in
// index order, so that a result never depends on the thread count or a BLAS. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace cosines {

// C[i][j] = sum over k of A[i][k] * B[j][k], k ascending from 0.0 (each product rounded before
// it is added). A: ra x dim, B: rb x dim, C: ra x rb, all row-major; rows of C split over the
// threads. With dim 0 every entry is 0.0.
inline void row_products(const double* A, const double* B, double* C, int64_t ra, int64_t rb,
                         int64_t dim, orv::Mode mode) noexcept {
    orv::for_rows(ra, mode, [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        double* c = C + i * rb;
        for (int64_t j = 0; j < rb; ++j) {
            const double* b = B + j * dim;
            double s = 0.0;
            for (int64_t k = 0; k < dim; ++k) {
                const double p = a[k] * b[k];
                s = s + p;
            }
            c[j] = s;
        }
    });
}

}  // namespace cosines
