// What the decomposition aggregations share: the row scaling by optimisation directions and
// the default ideal point. Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_family_rowsign.hpp"

#include <cmath>
#include <cstdint>

namespace weighcore {

// The row scaling by maxormins.
using rowsign::m_mul_row_int;

// The minimum of each column of an Nind x Lind row-major matrix (Nind >= 1) into z (Lind
// entries), rows reduced in order as NumPy's minimum does: a NaN anywhere in a column makes
// its minimum NaN, and of two equal values the later one is kept.
inline void column_minima(const double* a, int64_t Nind, int64_t Lind, double* z) noexcept {
    for (int64_t j = 0; j < Lind; ++j) z[j] = a[j];
    for (int64_t i = 1; i < Nind; ++i) {
        const double* x = a + i * Lind;
        for (int64_t j = 0; j < Lind; ++j)
            if (!(z[j] < x[j] || std::isnan(z[j]))) z[j] = x[j];
    }
}

}  // namespace weighcore
