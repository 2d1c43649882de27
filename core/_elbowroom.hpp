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
#include <cstring>
#include <limits>

namespace elbowroom_k {

// v: M x L row-major, every row ascending. sums[m][i] = (v[i+1] - v[i-1]) / (v[L-1] - v[0] +
// 1e-6) for the interior positions 1..L-2 of each row (rows of fewer than three entries are
// left alone), one objective per item.
inline void calSums(const double* v, int64_t M, int64_t L, double* sums, orv::Mode mode) noexcept {
    if (L < 3) return;
    orv::for_rows(M, mode, L * 3, [&](int64_t m) noexcept {
        const double* row = v + m * L;
        double* s = sums + m * L;
        const double spread = row[L - 1] - row[0] + 1e-6;
        for (int64_t i = 1; i < L - 1; ++i) s[i] = (row[i + 1] - row[i - 1]) / spread;
    });
}

// A key and the position it belongs to: sorted by key, then position, they give the stable
// ascending order.
struct Keyed {
    uint64_t key;
    int64_t at;
    bool operator<(const Keyed& o) const noexcept {
        return key != o.key ? key < o.key : at < o.at;
    }
};

// Scratch of one front of L members and M objectives: keyed L, rank, sorted, sums and back
// M x L, total L.
struct FrontScratch {
    Keyed* keyed;
    int64_t* rank;
    double *sorted, *sums, *back, *total;
};

// The distances of the L members of one front (member[j]: the individual; its row is
// rows[member[j]], or member[j] itself without rows), written to dis at the members.
inline void front_distances(const double* ObjV, int64_t M, const int64_t* rows,
                            const int64_t* member, int64_t L, double* dis,
                            const FrontScratch& w) noexcept {
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t m = 0; m < M; ++m) {
        double* value = w.back + m * L;  // the objective of each member, until the gaps come
        for (int64_t j = 0; j < L; ++j) {
            const int64_t k = member[j];
            value[j] = ObjV[(rows ? rows[k] : k) * M + m];
            w.keyed[j] = {orv::numpy_order_key(value[j]), j};
        }
        std::sort(w.keyed, w.keyed + L);
        int64_t* r = w.rank + m * L;
        double* v = w.sorted + m * L;
        for (int64_t j = 0; j < L; ++j) {
            r[j] = w.keyed[j].at;
            v[j] = value[r[j]];
        }
        // the ends; the interior comes from calSums
        w.sums[m * L] = inf;
        w.sums[m * L + L - 1] = inf;
    }
    calSums(w.sorted, M, L, w.sums, orv::Mode::serial);
    // each gap back to its member, then the sum over the objectives in order
    for (int64_t m = 0; m < M; ++m)
        for (int64_t j = 0; j < L; ++j) w.back[m * L + w.rank[m * L + j]] = w.sums[m * L + j];
    matcore::m_sum_axis(w.back, M, L, 0, w.total, orv::Mode::serial);
    for (int64_t j = 0; j < L; ++j) dis[member[j]] = w.total[j];
}

// The scratch of a front of L members, from malloc; false when it could not be had.
struct OwnScratch {
    orv::Buffer<Keyed> keyed;
    orv::Buffer<int64_t> rank;
    orv::Buffer<double> sorted, sums, back, total;

    bool make(int64_t M, int64_t L, orv::Status& status) noexcept {
        const size_t cells = static_cast<size_t>(L) * static_cast<size_t>(M > 0 ? M : 1);
        keyed = orv::Buffer<Keyed>(static_cast<size_t>(L), status, "the sort keys");
        rank = orv::Buffer<int64_t>(cells, status, "the objective orders");
        sorted = orv::Buffer<double>(cells, status, "the sorted objectives");
        sums = orv::Buffer<double>(cells, status, "the gaps");
        back = orv::Buffer<double>(cells, status, "the gaps by member");
        total = orv::Buffer<double>(static_cast<size_t>(L), status, "the distances of a front");
        return keyed && rank && sorted && sums && back && total;
    }
    FrontScratch view() const noexcept {
        return {keyed.get(), rank.get(), sorted.get(), sums.get(), back.get(), total.get()};
    }
};

// The crowding distances of n individuals: individual k has the row rows[k] of ObjV (N x M
// row-major; rows == nullptr: row k) and the front number levels[k]. Fronts are the groups of
// equal numbers, the largest dropped when it is infinite (its members get 0); within a front
// members keep the order of k, and each objective's order is stable. dis: n doubles written.
// In parallel the fronts are split over the team; every value is computed as serially.
inline void crowd(const double* ObjV, int64_t M, const int64_t* rows, const double* levels,
                  int64_t n, double* dis, orv::Mode mode, orv::Status& status) noexcept {
    std::fill(dis, dis + n, 0.0);
    if (n == 0) return;
    orv::Buffer<int64_t> order(static_cast<size_t>(n), status, "the front order");
    orv::Buffer<int64_t> starts(static_cast<size_t>(n) + 1, status, "the fronts");
    if (!order || !starts) return;
    for (int64_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.get(), order.get() + n, [&](int64_t a, int64_t b) noexcept {
        return orv::numpy_before(levels[a], levels[b]);
    });
    int64_t fronts = 0;
    for (int64_t s = 0; s < n; ++s)
        if (s == 0 || !(levels[order[s]] == levels[order[s - 1]])) starts[fronts++] = s;
    starts[fronts] = n;
    if (std::isinf(levels[order[n - 1]])) --fronts;  // the largest number, infinite: no front
    // a front's work, about M L log L for its L members, on average
    const int64_t per_front = fronts > 0 ? n / fronts * (M > 0 ? M : 1) * 16 : 0;
    if (mode == orv::Mode::serial || !orv::team_pays(fronts, orv::allocating(per_front))) {
        OwnScratch w;
        if (!w.make(M, n, status)) return;
        for (int64_t f = 0; f < fronts; ++f)
            front_distances(ObjV, M, rows, order.get() + starts[f], starts[f + 1] - starts[f],
                            dis, w.view());
        return;
    }
    orv::for_rows(fronts, mode, orv::allocating(per_front), [&](int64_t f) noexcept {
        const int64_t L = starts[f + 1] - starts[f];
        OwnScratch w;
        if (w.make(M, L, status))
            front_distances(ObjV, M, rows, order.get() + starts[f], L, dis, w.view());
    });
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
