// What the decomposition aggregations share: the row scaling by optimisation directions and
// the default ideal point. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace weighcore {

// The row scaling by maxormins: r[i][j] = b[j] * a[i][j], b[j] widened to double, one
// multiplication per element. a, r: Nind x Lind row-major doubles (r distinct from a, every
// element written); b: Lind int32. Nothing is written when Nind or Lind is below 1.
inline void m_mul_row_int(const double* a, const int32_t* b, double* r, int64_t Nind, int64_t Lind,
                          orv::Mode mode) noexcept {
    if (Nind < 1 || Lind < 1) return;
    orv::for_rows(Nind, mode, [&](int64_t i) noexcept {
        const double* x = a + i * Lind;
        double* y = r + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) y[j] = static_cast<double>(b[j]) * x[j];
    });
}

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
