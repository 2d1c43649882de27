// The numeric steps of the reference-point niche selection: extreme points, fallback
// intercepts, squared sines, distances to the reference lines and the niching of the critical
// front. Python-free.
//
// Matrices are row-major doubles (element (i, j) of an R x C matrix at i * C + j), sizes and
// offsets 64-bit. Every minimum or maximum scans in index order from the first element and
// moves only to a strictly smaller (larger) one: ties keep the lowest index, a NaN after the
// first element never wins, a NaN first element stays. Parallel loops give each output element
// to one thread with the serial scan, so results do not depend on the thread count.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace nichechoose_k {

using orv::Mode;

// For every axis j the candidate minimising the achievement scalarising function with weight
// 1 on axis j and 1e-6 on the others: max(f_ij, f_ik / 1e-6 for k != j), the other axes taken
// cyclically from j + 1. CandiObjV: N x M (N >= 1); extreme: M entries.
inline void cal_extreme(const double* CandiObjV, int64_t N, int64_t M, int32_t* extreme,
                        Mode mode, orv::Status& status) noexcept {
    if (M < 1) return;
    orv::Buffer<double> maxValues(static_cast<size_t>(N * M), status, "the scalarising table");
    if (!maxValues) return;
    double* table = maxValues.get();
    orv::for_rows(N, mode, M * M * 2, [&](int64_t i) noexcept {
        const double* f = CandiObjV + i * M;
        for (int64_t j = 0; j < M; ++j) {
            double v = f[j];
            for (int64_t step = 1; step < M; ++step) {
                int64_t k = j + step;
                if (k >= M) k -= M;
                const double x = f[k] / 1e-6;
                if (x > v) v = x;
            }
            table[i * M + j] = v;
        }
    });
    orv::for_rows(M, mode, N * 2, [&](int64_t j) noexcept {
        int64_t best = 0;
        double cur = table[j];
        for (int64_t i = 1; i < N; ++i)
            if (table[i * M + j] < cur) {
                cur = table[i * M + j];
                best = i;
            }
        extreme[j] = static_cast<int32_t>(best);
    });
}

// a[j] = 1 / m_j, m_j the largest value of column j (raised by 1e-6 when it is at most 1e-6).
inline void cal_a(const double* CandiObjV, double* a, int64_t N, int64_t M, Mode mode) noexcept {
    if (N < 1) return;
    orv::for_rows(M, mode, N * 2, [&](int64_t j) noexcept {
        double m = CandiObjV[j];
        for (int64_t i = 1; i < N; ++i)
            if (CandiObjV[i * M + j] > m) m = CandiObjV[i * M + j];
        if (m <= 1e-6) m += 1e-6;
        a[j] = 1.0 / m;
    });
}

// In place, every x of the m x n matrix becomes 1 - x * x.
inline void do_one_minus_cos_square(double* result, int64_t m, int64_t n, Mode mode) noexcept {
    orv::for_rows(m, mode, n * 2, [&](int64_t i) noexcept {
        double* r = result + i * n;
        for (int64_t j = 0; j < n; ++j) {
            const double sq = r[j] * r[j];
            r[j] = 1.0 - sq;
        }
    });
}

// d[i] = sqrt(|row i|^2 * CM[i][pi[i]]): the distance of candidate i to the line of its
// reference point (the product under the root formed first; below 0 it gives NaN).
inline void cal_d(const double* CandiObjV, const double* CM, const int32_t* pi, double* d,
                  int64_t N, int64_t M, int64_t col_CM, Mode mode) noexcept {
    orv::for_rows(N, mode, M * 3, [&](int64_t i) noexcept {
        const double* f = CandiObjV + i * M;
        double s = 0.0;
        for (int64_t k = 0; k < M; ++k) {
            const double sq = f[k] * f[k];
            s = s + sq;
        }
        const double p = s * CM[i * col_CM + pi[i]];
        d[i] = std::sqrt(p);
    });
}

namespace detail {

// A binary min-heap of keys rho * NZ + j: the least crowded reference point, ties to the
// lowest index.
struct Heap {
    int64_t* key;
    int64_t n = 0;

    void push(int64_t v) noexcept {
        int64_t i = n++;
        while (i > 0) {
            const int64_t parent = (i - 1) / 2;
            if (key[parent] <= v) break;
            key[i] = key[parent];
            i = parent;
        }
        key[i] = v;
    }
    int64_t pop() noexcept {
        const int64_t top = key[0];
        const int64_t last = key[--n];
        int64_t i = 0;
        for (;;) {
            int64_t c = 2 * i + 1;
            if (c >= n) break;
            if (c + 1 < n && key[c + 1] < key[c]) ++c;
            if (last <= key[c]) break;
            key[i] = key[c];
            i = c;
        }
        if (n > 0) key[i] = last;
        return top;
    }
};

}  // namespace detail

// The niching of the critical front. Entries 0 .. N1-1 of pi and d are the candidates kept
// before the critical front, entry N1 + k critical-front member k. Seeds the C library's
// generator with randDelta and draws nothing. Until NUM members are chosen: the available
// reference point j with the fewest kept or chosen members (ties to the lowest index) takes,
// when it has none yet, its unchosen member nearest to its line (ties to the lowest position,
// a NaN first distance stays), otherwise its lowest unchosen member; a reference point with no
// unchosen member left retires. Every entry of pi lies in 0 .. NZ-1.
inline void cal_Crichoose(int32_t* criChoose, int64_t NUM, int64_t N1, int64_t N2, int64_t NZ,
                          const int32_t* pi, const double* d, uint32_t randDelta,
                          orv::Status& status) noexcept {
    std::srand(randDelta);
    if (NUM < 1 || NZ < 1) return;
    const size_t nz = static_cast<size_t>(NZ);
    orv::Buffer<int64_t> rho(nz, status, "the niche counts");
    orv::Buffer<int64_t> start(nz + 1, status, "the niche member lists");
    orv::Buffer<int64_t> next(nz, status, "the niche member lists");
    orv::Buffer<int64_t> members(static_cast<size_t>(N2), status, "the niche member lists");
    orv::Buffer<int64_t> heap_keys(nz, status, "the niche order");
    if (!rho || !start || !next || !members || !heap_keys) return;

    for (int64_t j = 0; j < NZ; ++j) rho[j] = 0;
    for (int64_t i = 0; i < N1; ++i) ++rho[pi[i]];
    // the critical-front members of each reference point, in ascending position
    for (int64_t j = 0; j <= NZ; ++j) start[j] = 0;
    for (int64_t k = 0; k < N2; ++k) ++start[pi[N1 + k] + 1];
    for (int64_t j = 0; j < NZ; ++j) start[j + 1] += start[j];
    for (int64_t j = 0; j < NZ; ++j) next[j] = start[j];
    for (int64_t k = 0; k < N2; ++k) members[next[pi[N1 + k]]++] = k;
    for (int64_t j = 0; j < NZ; ++j) next[j] = start[j];

    detail::Heap heap{heap_keys.get()};
    for (int64_t j = 0; j < NZ; ++j) heap.push(rho[j] * NZ + j);
    int64_t chosen = 0;
    while (chosen < NUM && heap.n > 0) {
        const int64_t j = heap.pop() % NZ;
        // the first unchosen member (the chosen ones are skipped once)
        while (next[j] < start[j + 1] && criChoose[members[next[j]]] == 1) ++next[j];
        if (next[j] == start[j + 1]) continue;  // none left: retired
        int64_t k = members[next[j]];
        if (rho[j] == 0) {
            double best = d[N1 + k];
            for (int64_t q = next[j] + 1; q < start[j + 1]; ++q) {
                const int64_t c = members[q];
                if (d[N1 + c] < best) {
                    best = d[N1 + c];
                    k = c;
                }
            }
        }
        criChoose[k] = 1;
        ++rho[j];
        ++chosen;
        heap.push(rho[j] * NZ + j);
    }
}

}  // namespace nichechoose_k
