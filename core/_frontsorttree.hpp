// The tree-based sort: the distinct rows of an objective matrix sorted into fronts, a row being
// dominated by an earlier row that is at or below it in every objective from the second on
// (a comparison with NaN fails). The fronts are those a tree search per front finds pass by
// pass; they are found row by row (_family_frontrank.hpp), a search over the fronts per row. The sort
// ends when the placed individuals reach nums, or before a front beyond needLevel.
#pragma once
#include "_family_frontrank.hpp"

#include <algorithm>
#include <cstdint>

namespace frontsorttree_k {

// uni: the K distinct rows (M columns) in ascending order; repCount their multiplicities.
// levels: K zeros on entry; receives the front of every row placed, 0 for the rest. criLevel:
// 0 when nums <= 0; else the front with which the count of placed individuals first reached
// nums, or needLevel + 1 (1 when needLevel is negative) when the level limit came first.
inline void frontsort(const double* uni, int64_t K, int64_t M, int64_t nums, int64_t needLevel,
                      int32_t* levels, int64_t* criLevel, const int64_t* repCount,
                      orv::Status& status) noexcept {
    *criLevel = 0;
    if (nums <= 0) return;
    if (needLevel < 1) {
        *criLevel = 1;
        return;
    }
    const int64_t F = frontrank::rank_rows(uni, K, M, levels, status);
    if (F < 0) return;
    orv::Buffer<int64_t> sizes;
    if (!frontrank::front_sizes(levels, repCount, K, F, sizes, status)) return;
    *criLevel = frontrank::end_by_count(levels, K, sizes.get(), F, nums, needLevel);
}

// ObjV: N x M row-major; levels: N doubles written (the front, +inf when unplaced).
inline void _frontsorttree(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                           int64_t needLevel, double* levels, int64_t* criLevel,
                           orv::Status& status) noexcept {
    frontrank::sort_distinct(ObjV, N, M, needNum, needLevel, levels, criLevel, status,
                             frontsort);
}

// The same over the distinct rows NumPy made (rows holding NaN, whose order among rows level
// in it is NumPy's): uni K x M, loc N entries in 0..K-1, count K.
inline void _frontsorttree_unique(const double* uni, int64_t K, int64_t M, const int64_t* loc,
                           int64_t N, const int64_t* count, int64_t needNum, int64_t needLevel,
                           double* levels, int64_t* criLevel, orv::Status& status) noexcept {
    frontrank::sort_unique(uni, K, M, loc, N, count, needNum, needLevel, levels, criLevel, status,
                           frontsort);
}

}  // namespace frontsorttree_k
