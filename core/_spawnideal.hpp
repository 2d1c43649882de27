// The ideal point: column extremes of an objective matrix and the merge with an earlier
// point. Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_family_weighcore.hpp"

#include <cmath>
#include <cstdint>

namespace spawnideal_k {

// The largest entry of each column of an Nind x Lind row-major matrix (Nind >= 1) into z
// (Lind entries), rows reduced in order as NumPy's maximum does: a NaN anywhere in a column
// makes its maximum NaN, and of two equal values the later one is kept.
inline void column_maxima(const double* a, int64_t Nind, int64_t Lind, double* z) noexcept {
    for (int64_t j = 0; j < Lind; ++j) z[j] = a[j];
    for (int64_t i = 1; i < Nind; ++i) {
        const double* x = a + i * Lind;
        for (int64_t j = 0; j < Lind; ++j)
            if (!(z[j] > x[j] || std::isnan(z[j]))) z[j] = x[j];
    }
}

// The column minima (reverse false) or maxima (reverse true) of a, NaN propagating.
inline void column_extremes(const double* a, int64_t Nind, int64_t Lind, bool reverse,
                            double* z) noexcept {
    if (reverse)
        column_maxima(a, Nind, Lind, z);
    else
        weighcore::column_minima(a, Nind, Lind, z);
}

// The merge of a minimising ideal point: result[i] keeps old_idealPoint[i] when it is not
// greater than the candidate zm[i], else takes zm[i]. Ties keep the earlier value; a NaN on
// either side takes the candidate. result may be zm itself. Nothing happens when lens < 1.
inline void _spawnideal(const double* zm, int64_t lens, const double* old_idealPoint,
                        double* result, orv::Mode mode) noexcept {
    if (lens < 1) return;
    orv::for_rows(lens, mode, 1, [&](int64_t i) noexcept {
        const double z = zm[i], old = old_idealPoint[i];
        result[i] = old <= z ? old : z;
    });
}

// The same for a maximising ideal point: the earlier value stays when it is not smaller.
inline void _spawnideal_reverse(const double* zm, int64_t lens, const double* old_idealPoint,
                                double* result, orv::Mode mode) noexcept {
    if (lens < 1) return;
    orv::for_rows(lens, mode, 1, [&](int64_t i) noexcept {
        const double z = zm[i], old = old_idealPoint[i];
        result[i] = z <= old ? old : z;
    });
}

}  // namespace spawnideal_k
