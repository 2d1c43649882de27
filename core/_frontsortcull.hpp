// Non-dominated sort by elimination: among the individuals not yet sorted, every one that
// another of them dominates is struck out; the rest form the next front.
#pragma once
#include "_family_frontrank.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace frontsortcull_k {

// q dominates p: worse in no objective, better in one; NaN compares false both ways (a tie).
inline bool dominates(const double* q, const double* p, int64_t M) noexcept {
    bool better = false;
    for (int64_t m = 0; m < M; ++m) {
        if (q[m] > p[m]) return false;
        if (q[m] < p[m]) better = true;
    }
    return better;
}

// The passes as they run: each compares every unsorted individual with every other one. With
// NaN the relation can cycle; a pass that sorts nobody leaves everything as it was, so every
// later pass would too and the sort ends as if they had run. Returns the last k + 1.
inline int64_t peel(const double* ObjV, int64_t N, int64_t M, int64_t needNum, int64_t needLevel,
                    int32_t* levels, orv::Status& status) noexcept {
    orv::Buffer<int64_t> rest(static_cast<size_t>(N), status, "the unsorted individuals");
    if (!rest) return 1;
    int64_t k = 1;
    while (k <= needLevel) {
        int64_t restNum = 0;
        for (int64_t i = 0; i < N; ++i)
            if (levels[i] == 0) rest[restNum++] = i;
        if (N - restNum >= needNum) break;
        int64_t placed = 0;
        for (int64_t a = 0; a < restNum; ++a) {
            const double* p = ObjV + rest[a] * M;
            bool beaten = false;
            for (int64_t b = 0; b < restNum && !beaten; ++b)
                beaten = dominates(ObjV + rest[b] * M, p, M);
            if (!beaten) {
                levels[rest[a]] = static_cast<int32_t>(k);
                ++placed;
            }
        }
        if (placed == 0) return needLevel + 1;
        ++k;
    }
    return k;
}

// Without NaN dominance is a strict order in which identical rows are level: the fronts are
// those of the distinct rows (ranked as the other sorts rank them), and the passes only
// decide where the sort ends. Returns the last k + 1.
inline int64_t by_distinct_rows(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                                int64_t needLevel, int32_t* levels,
                                orv::Status& status) noexcept {
    frontrank::Distinct d;
    if (!frontrank::distinct_rows(ObjV, N, M, d, status)) return 1;
    const int64_t K = d.K;
    orv::Buffer<int32_t> lv(static_cast<size_t>(K), status, "the levels of the distinct rows");
    if (!lv) return 1;
    const double* uni = d.rows.get();
    const int64_t F = frontrank::rank_rows(uni, K, M, lv.get(), status);
    if (F < 0) return 1;
    orv::Buffer<int64_t> sizes;
    if (!frontrank::front_sizes(lv.get(), d.count.get(), K, F, sizes, status)) return 1;
    int64_t k = 1, sorted = 0;
    while (k <= needLevel) {
        if (sorted >= needNum) break;
        if (k > F) return needLevel + 1;  // nobody left to sort: every later pass sorts nobody
        sorted += sizes[k];
        ++k;
    }
    for (int64_t i = 0; i < N; ++i) {
        const int32_t f = lv[d.loc[i]];
        levels[i] = f < k ? f : 0;
    }
    return k;
}

// ObjV: N x M row-major, read in place. levels: N zeros on entry; receives the front of every
// individual sorted. criLevel: the last front built (0 when none: needNum <= 0 or needLevel < 1).
inline void frontsort(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                      int64_t needLevel, int32_t* levels, int64_t* criLevel,
                      orv::Status& status) noexcept {
    *criLevel = 0;
    if (needLevel < 1 || needNum <= 0) return;
    const bool nan = frontrank::any_nan(ObjV, N * M);
    const int64_t k = nan ? peel(ObjV, N, M, needNum, needLevel, levels, status)
                          : by_distinct_rows(ObjV, N, M, needNum, needLevel, levels, status);
    if (!status.failed()) *criLevel = k - 1;
}

// The middle layer: levels N doubles written (the front, +inf when unsorted).
inline void _frontsortcull(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                           int64_t needLevel, double* levels, int64_t* criLevel,
                           orv::Status& status) noexcept {
    *criLevel = 0;
    orv::Buffer<int32_t> lv(static_cast<size_t>(N), status, "the levels");
    if (!lv) return;
    std::fill(lv.get(), lv.get() + N, int32_t{0});
    frontsort(ObjV, N, M, needNum, needLevel, lv.get(), criLevel, status);
    if (status.failed()) return;
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t i = 0; i < N; ++i) levels[i] = lv[i] ? static_cast<double>(lv[i]) : inf;
}

}  // namespace frontsortcull_k
