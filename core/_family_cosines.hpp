// The products of unit rows that make cosine matrices: every entry a dot product summed in
// index order, so that a result never depends on the thread count or a BLAS. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace cosines {

// C[i][j] = sum over k of A[i][k] * B[j][k], k ascending from 0.0 (each product rounded before
// it is added). A: ra x dim, B: rb x dim, C: ra x rb, all row-major; rows of C split over the
// threads. With dim 0 every entry is 0.0. B is read through a transposed copy, so that each
// row of C is built a column of B at a time (the same sums, in the same order, for every
// entry); when that copy cannot be had, status says so and C is left unwritten.
inline void row_products(const double* A, const double* B, double* C, int64_t ra, int64_t rb,
                         int64_t dim, orv::Mode mode, orv::Status& status) noexcept {
    if (ra < 1 || rb < 1) return;
    orv::Buffer<double> Bt(static_cast<size_t>(rb * dim), status, "the transposed rows");
    if (!Bt) return;
    double* bt = Bt.get();
    for (int64_t j = 0; j < rb; ++j)
        for (int64_t k = 0; k < dim; ++k) bt[k * rb + j] = B[j * dim + k];
    orv::for_rows(ra, mode, rb * dim * 2, [&](int64_t i) noexcept {
        const double* a = A + i * dim;
        double* c = C + i * rb;
        for (int64_t j = 0; j < rb; ++j) c[j] = 0.0;
        for (int64_t k = 0; k < dim; ++k) {
            const double x = a[k];
            const double* b = bt + k * rb;
            for (int64_t j = 0; j < rb; ++j) {
                const double p = x * b[j];
                c[j] = c[j] + p;
            }
        }
    });
}

}  // namespace cosines
