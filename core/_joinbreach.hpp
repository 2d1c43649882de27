// Merging constraint violations: one total per individual, the sum of the entries of its row
// that exceed a bound (0 for every column, or one threshold per column), and on request the
// number of individuals whose total lies on the feasible side of a line.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace joinbreach_k {

// violation[i] = sum of CV[i][j] (j in column order) for which admit(j, CV[i][j]) holds. CV is
// Nind x col row-major doubles, only read. In parallel mode the rows are split statically
// over the OpenMP team; each total depends on its row alone, so both modes give identical
// values. O(Nind * col), no allocation.
template <class Admit>
inline void row_sums(const double* CV, int64_t Nind, int64_t col, double* violation,
                     orv::Mode mode, Admit admit) noexcept {
    orv::for_rows(Nind, mode, col * 2, [&](int64_t i) noexcept {
        const double* r = CV + i * col;
        double sum = 0.0;
        for (int64_t j = 0; j < col; ++j)
            if (admit(j, r[j])) sum += r[j];
        violation[i] = sum;
    });
}

// The number of totals at or below `line` (NaN never), or -1 when not asked to count.
inline int64_t count_feasible(const double* violation, int64_t Nind, double line,
                              bool return_count) noexcept {
    if (!return_count) return -1;
    int64_t count = 0;
    for (int64_t i = 0; i < Nind; ++i)
        if (violation[i] <= line) ++count;
    return count;
}

// Merge type 1: entries above 0 count; a row is feasible when its total is <= threshold.
inline int64_t _joinbreach_type1(const double* CV, int64_t Nind, int64_t col, double* violation,
                                 double threshold, bool return_count, orv::Mode mode) noexcept {
    row_sums(CV, Nind, col, violation, mode, [](int64_t, double v) noexcept { return v > 0; });
    return count_feasible(violation, Nind, threshold, return_count);
}

// Merge type 2: entries above their column's threshold count (in full); a row is feasible
// when its total is <= 0. threshold holds col doubles.
inline int64_t _joinbreach_type2(const double* CV, int64_t Nind, int64_t col, double* violation,
                                 const double* threshold, bool return_count,
                                 orv::Mode mode) noexcept {
    row_sums(CV, Nind, col, violation, mode,
             [threshold](int64_t j, double v) noexcept { return v > threshold[j]; });
    return count_feasible(violation, Nind, 0.0, return_count);
}

}  // namespace joinbreach_k
