// Merging constraint violations: one total per individual, the sum of the entries of its row
// that exceed a bound (0 for every column, or one threshold per column), and on request the
// number of individuals whose total lies on the feasible side of a line.
#pragma once
#include <cstdint>

namespace joinbreach_k {

// violation[i] = sum of CV[i][j] (j in column order) for which admit(j, CV[i][j]) holds. CV is
// Nind x col row-major doubles, only read. With Parallel 1 the rows are split statically over
// the OpenMP team, otherwise they run in order; each total depends on its row alone, so both
// give identical values. O(Nind * col), no allocation.
template <class Admit>
inline void row_sums(const double* CV, int64_t Nind, int64_t col, double* violation, int Parallel,
                     Admit admit) {
    auto row = [&](int64_t i) {
        const double* r = CV + i * col;
        double sum = 0.0;
        for (int64_t j = 0; j < col; ++j)
            if (admit(j, r[j])) sum += r[j];
        violation[i] = sum;
    };
    if (Parallel == 1) {
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < Nind; ++i) row(i);
    } else {
        for (int64_t i = 0; i < Nind; ++i) row(i);
    }
}

// The number of totals at or below `line` (NaN never), or -1 when not asked to count.
inline int64_t count_feasible(const double* violation, int64_t Nind, double line,
                              int return_count) {
    if (return_count != 1) return -1;
    int64_t count = 0;
    for (int64_t i = 0; i < Nind; ++i)
        if (violation[i] <= line) ++count;
    return count;
}

}  // namespace joinbreach_k

// Merge type 1: entries above 0 count; a row is feasible when its total is <= threshold.
inline int64_t _joinbreach_type1(const double* CV, int64_t Nind, int64_t col, double* violation,
                                 double threshold, int return_count, int Parallel) {
    joinbreach_k::row_sums(CV, Nind, col, violation, Parallel,
                           [](int64_t, double v) { return v > 0; });
    return joinbreach_k::count_feasible(violation, Nind, threshold, return_count);
}

// Merge type 2: entries above their column's threshold count (in full); a row is feasible
// when its total is <= 0. threshold holds col doubles.
inline int64_t _joinbreach_type2(const double* CV, int64_t Nind, int64_t col, double* violation,
                                 const double* threshold, int return_count, int Parallel) {
    joinbreach_k::row_sums(CV, Nind, col, violation, Parallel,
                           [threshold](int64_t j, double v) { return v > threshold[j]; });
    return joinbreach_k::count_feasible(violation, Nind, 0.0, return_count);
}
