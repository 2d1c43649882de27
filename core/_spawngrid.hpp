// A regular grid in the unit hypercube, in the row order of a Cartesian meshgrid. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace spawngrid_k {

// The coordinate that the grid index at digit p of a row number stands for, digits counted
// from the most significant: coordinate 1, coordinate 0, then 2, 3, ... (a Cartesian
// meshgrid swaps its first two axes); a one-column grid has coordinate 0 alone.
inline int64_t coordinate_of(int64_t p, int64_t Dim) noexcept {
    if (Dim < 2 || p > 1) return p;
    return 1 - p;
}

// Point: rows x Dim row-major, every element written. Row r, written in base n with Dim
// digits, takes at each coordinate the grid value lins[digit]; rows = n^Dim visits every
// combination once (fewer rows stop early, more wrap around). lins: n >= 1 grid values.
// O(rows * Dim); serial; the only scratch is Dim digits.
inline void _spawngrid(const double* lins, int64_t n, int64_t Dim, int64_t rows, double* Point,
                       orv::Status& status) noexcept {
    if (rows < 1 || Dim < 1 || n < 1) return;
    orv::Buffer<int64_t> digit(static_cast<size_t>(Dim), status, "the grid digits");
    if (!digit) return;
    for (int64_t p = 0; p < Dim; ++p) digit[p] = 0;
    for (int64_t r = 0; r < rows; ++r) {
        double* row = Point + r * Dim;
        for (int64_t p = 0; p < Dim; ++p) row[coordinate_of(p, Dim)] = lins[digit[p]];
        // the next row number: the least significant digit first, carrying upward
        for (int64_t p = Dim - 1; p >= 0; --p) {
            if (++digit[p] < n) break;
            digit[p] = 0;
        }
    }
}

}  // namespace spawngrid_k
