// Crowding distance within fronts: for every objective, the gap between the two members of a
// front next to an individual in that objective's order over the objective's spread in the
// front (plus 1e-6), summed over the objectives; the members at either end of a front in any
// objective get +inf.
#pragma once
#include "support/kernel.hpp"
#include "_matcore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace elbowroom_k {

// v: M x L row-major, every row ascending. sums[m][i] = (v[i+1] - v[i-1]) / (v[L-1] - v[0] +
// 1e-6) for the interior positions 1..L-2 of each row (rows of fewer than three entries are
// left alone), one objective per item.
inline void calSums(const double* v, int64_t M, int64_t L, double* sums, orv::Mode mode) noexcept {
    if (L < 3) return;
    orv::for_rows(M, mode, [&](int64_t m) noexcept {
        const double* row = v + m * L;
        double* s = sums + m * L;
        const double spread = row[L - 1] - row[0] + 1e-6;
        for (int64_t i = 1; i < L - 1; ++i) s[i] = (row[i + 1] - row[i - 1]) / spread;
    });
}

// NumPy's ascending order: NaN last, NaNs level.
inline bool before(double a, double b) noexcept {
    return a < b || (b != b && a == a);
}

// The crowding distances of n individuals: individual k has the row rows[k] of ObjV (N x M
// row-major; rows == nullptr: row k) and the front number levels[k]. Fronts are the groups of
// equal numbers, the largest dropped when it is infinite (its members get 0); within a front
// members keep the order of k, and each objective's order is stable. dis: n doubles written.
inline void crowd(const double* ObjV, int64_t M, const int64_t* rows, const double* levels,
                  int64_t n, double* dis, orv::Mode mode, orv::Status& status) noexcept {
    std::fill(dis, dis + n, 0.0);
    if (n == 0) return;
    orv::Buffer<int64_t> order(static_cast<size_t>(n), status, "the front order");
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(M > 0 ? M : 1);
    orv::Buffer<int64_t> rank(cells, status, "the objective orders");
    orv::Buffer<double> sorted(cells, status, "the sorted objectives");
    orv::Buffer<double> sums(cells, status, "the gaps");
    orv::Buffer<double> back(cells, status, "the gaps by member");
    orv::Buffer<double> total(static_cast<size_t>(n), status, "the distances of a front");
    if (!order || !rank || !sorted || !sums || !back || !total) return;
    for (int64_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.get(), order.get() + n, [&](int64_t a, int64_t b) noexcept {
        return before(levels[a], levels[b]);
    });
    int64_t end = n;
    {
        int64_t s = n - 1;
        while (s > 0 && levels[order[s - 1]] == levels[order[n - 1]]) --s;
        if (std::isinf(levels[order[n - 1]])) end = s;
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t s = 0; s < end;) {
        int64_t e = s + 1;
        while (e < end && levels[order[e]] == levels[order[s]]) ++e;
        const int64_t L = e - s;
        const int64_t* member = order.get() + s;
        for (int64_t m = 0; m < M; ++m) {
            auto value = [&](int64_t j) noexcept {
                const int64_t k = member[j];
                return ObjV[(rows ? rows[k] : k) * M + m];
            };
            int64_t* r = rank.get() + m * L;
            for (int64_t j = 0; j < L; ++j) r[j] = j;
            std::stable_sort(r, r + L, [&](int64_t a, int64_t b) noexcept {
                return before(value(a), value(b));
            });
            double* v = sorted.get() + m * L;
            for (int64_t j = 0; j < L; ++j) v[j] = value(r[j]);
            // the ends; the interior comes from calSums
            sums[m * L] = inf;
            sums[m * L + L - 1] = inf;
        }
        calSums(sorted.get(), M, L, sums.get(), mode);
        // each gap back to its member
        for (int64_t m = 0; m < M; ++m)
            for (int64_t j = 0; j < L; ++j) back[m * L + rank[m * L + j]] = sums[m * L + j];
        matcore::m_sum_axis(back.get(), M, L, 0, total.get(), mode);
        for (int64_t j = 0; j < L; ++j) dis[member[j]] = total[j];
        s = e;
    }
}

// The enhanced mode: uniIdx (K indices, the first occurrence of each distinct row, in the
// order of the rows) measured among themselves, the other individuals (the repeats) among
// themselves; then the largest repeat distance that is not +inf (NaN if any is NaN) is added
// to every first occurrence.
inline void enhanced(const double* ObjV, int64_t N, int64_t M, const double* levels,
                     const int64_t* uniIdx, int64_t K, double* dis, orv::Mode mode,
                     orv::Status& status) noexcept {
    std::fill(dis, dis + N, 0.0);
    orv::Buffer<int64_t> repIdx(static_cast<size_t>(N), status, "the repeats");
    orv::Buffer<double> lv(static_cast<size_t>(N), status, "the levels of a group");
    orv::Buffer<double> d(static_cast<size_t>(N), status, "the distances of a group");
    if (!repIdx || !lv || !d) return;
    // first occurrences
    for (int64_t k = 0; k < K; ++k) lv[k] = levels[uniIdx[k]];
    crowd(ObjV, M, uniIdx, lv.get(), K, d.get(), mode, status);
    if (status.failed()) return;
    for (int64_t k = 0; k < K; ++k) dis[uniIdx[k]] = d[k];
    // repeats: every individual not a first occurrence, ascending
    std::fill(repIdx.get(), repIdx.get() + N, int64_t{0});
    for (int64_t k = 0; k < K; ++k) repIdx[uniIdx[k]] = 1;
    int64_t R = 0;
    for (int64_t i = 0; i < N; ++i)
        if (!repIdx[i]) repIdx[R++] = i;
    for (int64_t k = 0; k < R; ++k) lv[k] = levels[repIdx[k]];
    crowd(ObjV, M, repIdx.get(), lv.get(), R, d.get(), mode, status);
    if (status.failed()) return;
    const double inf = std::numeric_limits<double>::infinity();
    bool any = false;
    double top = 0.0;
    for (int64_t k = 0; k < R; ++k) {
        dis[repIdx[k]] = d[k];
        if (d[k] == inf) continue;
        if (!any || d[k] != d[k] || d[k] > top) top = (top != top) ? top : d[k];
        any = true;
    }
    if (any)
        for (int64_t k = 0; k < K; ++k) dis[uniIdx[k]] += top;
}

}  // namespace elbowroom_k
