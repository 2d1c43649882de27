// Kernels of the quality indicators: Spacing's Manhattan matrix with an infinite diagonal, HV's
// normalisation against a reference front, its Monte Carlo estimate, and the exact dimension
// sweep over plain arrays (the same steps and single-precision roundings as the classes).
// Python-free.
#pragma once
#include "support/kernel.hpp"
#include "_gapmatrix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace indicator_k {

using orv::Mode;

// C = Manhattan distances between the rows of A (row_a x dim), +inf on the diagonal; the
// owner of row i writes (i, i) and, for j > i, (i, j) and (j, i).
inline void _gapmatrix_ci_self_and_set_eye_to_inf(const double* A, double* C, int64_t row_a,
                                                  int64_t dim, Mode mode) noexcept {
    orv::for_rows(row_a, mode, [&](int64_t i) noexcept {
        C[i * row_a + i] = INFINITY;
        const double* a = A + i * dim;
        for (int64_t j = i + 1; j < row_a; ++j) {
            const double s = gapmatrix_k::ci_dist(a, A + j * dim, dim);
            C[i * row_a + j] = s;
            C[j * row_a + i] = s;
        }
    });
}

// ObjV (N x M, in place) normalised by fmins = min(0, column minimum of ObjV) and
// fmaxs = 1.1 x column maximum of PF (PF_N >= 1); a row is dropped (flags[i] = 0) at its first
// value above 1, its later values left as they were. fmins and fmaxs are M doubles of scratch.
inline void _standard_ObjV(double* ObjV, int64_t N, int64_t M, const double* PF, int64_t PF_N,
                           int32_t* flags, double* fmins, double* fmaxs, Mode mode) noexcept {
    if (N < 1 || M < 1) return;
    // a division per value: a team pays from some hundred thousand values on
    if ((N + PF_N) * M < (int64_t{1} << 17)) mode = Mode::serial;
    orv::for_rows(M, mode, [&](int64_t j) noexcept {
        double v = ObjV[j];
        if (v > 0) v = 0;
        for (int64_t i = 1; i < N; ++i)
            if (ObjV[i * M + j] < v) v = ObjV[i * M + j];
        fmins[j] = v;
    });
    orv::for_rows(M, mode, [&](int64_t j) noexcept {
        double v = PF[j];
        for (int64_t i = 1; i < PF_N; ++i)
            if (PF[i * M + j] > v) v = PF[i * M + j];
        fmaxs[j] = v * 1.1;
    });
    orv::for_rows(N, mode, [&](int64_t i) noexcept {
        double* row = ObjV + i * M;
        for (int64_t j = 0; j < M; ++j) {
            const double v = (row[j] - fmins[j]) / (fmaxs[j] - fmins[j]);
            row[j] = v;
            if (v > 1) {
                flags[i] = 0;
                break;
            }
        }
    });
}

// Scratch of the Monte Carlo estimate.
struct MonteScratch {
    double* Samples;  // SampleNum x M
    double* fmins;    // M
    double* points;   // N x M: the rows that can dominate a sample, by coordinate 0
    int64_t* order;   // N
    int64_t* counts;  // the undominated samples of each block (kBlocks)
};

// Samples are counted in this many blocks of consecutive samples, each block by one thread.
constexpr int64_t kBlocks = 64;

// Whether some point of P (n rows of M, ascending in coordinate 0, no NaN) lies at or below
// x in every coordinate: only the points up to x's coordinate 0 can.
inline bool dominated(const double* x, const double* P, int64_t n, int64_t M) noexcept {
    const double x0 = x[0];
    for (int64_t i = 0; i < n && P[i * M] <= x0; ++i) {
        const double* p = P + i * M;
        bool below = true;
        for (int64_t j = 1; j < M; ++j) below &= x[j] >= p[j];
        if (below) return true;
    }
    return false;
}

// The share of SampleNum uniform samples of the box [column minima, MaxValue) dominated by
// some row of ObjV (N >= 1 rows, M columns), times the box volume. Serial: srand(randDelta),
// then the draws sample by sample, objective by objective. Parallel: the owner of objective j
// seeds the process-wide generator with randDelta + j before its minimum and the samples are
// drawn from that one generator; here all on the calling thread, in order (so the seed in
// force is randDelta + M - 1), which is one of the orders the threads may take. A sample
// counts as dominated when some row is at or below it in every coordinate (a NaN compares
// false), so the count does not depend on the order of the rows: it is taken sample by sample,
// over blocks of samples split among the threads in parallel, against the rows sorted by
// coordinate 0. Cost: SampleNum x M draws and at most SampleNum x N x M comparisons.
inline double _cal_hv_monte(const double* ObjV, int64_t N, int64_t M, int64_t SampleNum,
                            double MaxValue, uint32_t randDelta, Mode mode,
                            const MonteScratch& w) noexcept {
    double* Samples = w.Samples;
    double* fmins = w.fmins;
    for (int64_t j = 0; j < M; ++j) {
        double v = ObjV[j];
        for (int64_t i = 1; i < N; ++i)
            if (ObjV[i * M + j] < v) v = ObjV[i * M + j];
        fmins[j] = v;
    }
    const uint32_t seed = mode == Mode::parallel ? randDelta + static_cast<uint32_t>(M - 1)
                                                 : randDelta;
    orv::serial_stream(seed, [&](auto& gen) noexcept {
        for (int64_t s = 0; s < SampleNum; ++s)
            for (int64_t j = 0; j < M; ++j) {
                const double r = static_cast<double>(gen());
                Samples[s * M + j] = fmins[j] + (r * (MaxValue - fmins[j])) / orv::kRandRange;
            }
    });
    // the rows without NaN (a row with one dominates nothing), by coordinate 0
    int64_t n = 0;
    for (int64_t i = 0; i < N; ++i) {
        const double* row = ObjV + i * M;
        bool plain = true;
        for (int64_t j = 0; j < M; ++j) plain &= row[j] == row[j];
        if (plain) w.order[n++] = i;
    }
    std::sort(w.order, w.order + n, [&](int64_t a, int64_t b) noexcept {
        return ObjV[a * M] < ObjV[b * M];
    });
    for (int64_t k = 0; k < n; ++k)
        std::memcpy(w.points + k * M, ObjV + w.order[k] * M, sizeof(double) * M);
    const int64_t per = (SampleNum + kBlocks - 1) / kBlocks;
    // a team pays only for some thousand rows' worth of comparisons
    const Mode count_mode = n * M >= 64 ? mode : Mode::serial;
    orv::for_rows(kBlocks, count_mode, [&](int64_t b) noexcept {
        const int64_t end = std::min(SampleNum, (b + 1) * per);
        int64_t left = 0;
        for (int64_t s = b * per; s < end; ++s)
            left += !dominated(Samples + s * M, w.points, n, M);
        w.counts[b] = left;
    });
    int64_t restNum = 0;
    for (int64_t b = 0; b < kBlocks; ++b) restNum += w.counts[b];
    double V = 1.0;
    for (int64_t j = 0; j < M; ++j) V *= MaxValue - fmins[j];
    return (1.0 - static_cast<double>(restNum) / static_cast<double>(SampleNum)) * V;
}

// A sort key and its node.
struct Key {
    double k;
    int64_t node;
};

// Sorts a[0 .. n) by k, keeping equal keys in their order: runs of 16 by insertion, then
// bottom-up merges through `spare`.
inline void stable_sort(Key* a, Key* spare, int64_t n) noexcept {
    constexpr int64_t run = 16;
    for (int64_t lo = 0; lo < n; lo += run) {
        const int64_t hi = std::min(lo + run, n);
        for (int64_t i = lo + 1; i < hi; ++i) {
            const Key x = a[i];
            int64_t j = i;
            for (; j > lo && x.k < a[j - 1].k; --j) a[j] = a[j - 1];
            a[j] = x;
        }
    }
    Key *from = a, *to = spare;
    for (int64_t width = run; width < n; width *= 2) {
        for (int64_t lo = 0; lo < n; lo += 2 * width) {
            const int64_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            int64_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // without a branch on the comparison: the taken side advances
                const bool right = from[j].k < from[i].k;
                to[k++] = from[right ? j : i];
                j += right;
                i += !right;
            }
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != a) std::memcpy(a, from, sizeof(Key) * static_cast<size_t>(n));
}

// A growing set of nodes kept in the order of list 1 for the plane sweeps of the 3-D prefixes:
// members (their single-precision coordinates 0 and 1), their ranks, and the sweep's
// (hvol, h) after each member, of which the first `valid` still hold.
struct PlaneSet {
    float* members;  // K x 2
    int64_t* mrank;  // K
    float* state;    // K x 2
    int64_t L = 0, valid = 0;

    void add(int64_t r, float c0, float c1) noexcept {
        const int64_t k = std::lower_bound(mrank, mrank + L, r) - mrank;
        std::memmove(mrank + k + 1, mrank + k, sizeof(int64_t) * static_cast<size_t>(L - k));
        std::memmove(members + 2 * (k + 1), members + 2 * k,
                     sizeof(float) * 2 * static_cast<size_t>(L - k));
        mrank[k] = r;
        members[2 * k] = c0;
        members[2 * k + 1] = c1;
        ++L;
        if (k < valid) valid = k;
    }
};

// One run of prefix sets t .. t1 - 1 and the sweep in progress over set t, at member j.
struct PlaneRun {
    PlaneSet set;
    int64_t t = 0, t1 = 0, j = 0;
    float hvol = 0.0f, h = 0.0f, qc1 = 0.0f;

    // set t: its node joins, and the sweep resumes after the unchanged prefix
    void begin(const float* plane, const int64_t* order2, const int64_t* rank1) noexcept {
        const int64_t node = order2[t];
        set.add(rank1[node], plane[2 * node], plane[2 * node + 1]);
        const int64_t i = set.valid > 0 ? set.valid - 1 : 0;
        if (set.valid > 0) {
            hvol = set.state[2 * i];
            h = set.state[2 * i + 1];
        } else {
            h = set.members[0];
            hvol = 0.0f;
            set.state[0] = hvol;
            set.state[1] = h;
        }
        qc1 = set.members[2 * i + 1];
        j = i + 1;
    }
    // one step of PlaneSet::sweep
    void step() noexcept {
        const float pc0 = set.members[2 * j], pc1 = set.members[2 * j + 1];
        hvol = hvol + h * (qc1 - pc1);
        if (pc0 < h) h = pc0;
        set.state[2 * j] = hvol;
        set.state[2 * j + 1] = h;
        qc1 = pc1;
        ++j;
    }
    double finish() noexcept {
        set.valid = set.L;
        ++t;
        return static_cast<double>(hvol + h * qc1);
    }
};

// What an `area` entry of the classes holds: a float, NumPy's float64 (the products of the
// one-node case) or the int 1.
enum AreaKind : uint8_t { kFloat = 0, kScalar = 1, kOne = 2 };

// The exact dimension sweep over K shifted points (cargo = row - 1) threaded through M
// circular lists closed by the sentinel (index K), each list sorted by its coordinate, ties by
// the lower coordinates downward and then by row: the lists, working fields, bounds and
// single-precision roundings of the class-level sweep, on arrays.
struct Sweep {
    int64_t K, M;
    const double* cargo;  // K x M
    double* single;       // K x M: the coordinates rounded to single precision
    int64_t* next;        // M x (K + 1): list by list
    int64_t* prev;        // M x (K + 1)
    int64_t* ignore;      // K + 1
    double* area;         // (K + 1) x M
    double* volume;       // (K + 1) x M
    double* bounds;       // M
    int64_t* order;       // K
    float* plane;         // K x 2: coordinates 0 and 1 in single precision, for the plane sweep
    int64_t* rank1;       // K: a node's place in the order of list 1
    int64_t* byrank1;     // K: the nodes in the order of list 1
    // The plane sweep of list 1, kept between calls and indexed by rank in list 1: the
    // members as bits, their single-precision coordinates 0 and 1, the sweep's (hvol, h) after
    // each member as of the last sweep and its result; since then the rank of the member after
    // which it must resume (`from_rank`: -1 from the start, K when nothing changed) and the
    // highest rank that joined or left (`upto`; K after the lists are built). Past `upto` a
    // state equal to the kept one ends the sweep early.
    uint64_t* member;     // (K + 63) / 64 words
    float* rplane;        // K x 2
    float* pstate;        // K x 2
    int64_t from_rank = -1, upto = 0;
    float last = 0.0f;
    // With three lists, the plane sweeps of the top-level call measure the first 1, 2, ..., K
    // nodes of list 2 in turn: when set, pre[length - 1] holds the one of `length` nodes.
    const double* pre = nullptr;
    uint8_t* kind = nullptr;  // (K + 1) x M, when wanted: the AreaKind of each area entry
    Key* keys = nullptr;   // K
    Key* spare = nullptr;  // K

    // links are stored list by list, so that a walk along one list reads one array
    int64_t S() const noexcept { return K; }
    double c(int64_t n, int64_t d) const noexcept { return cargo[n * M + d]; }
    double c32(int64_t n, int64_t d) const noexcept { return single[n * M + d]; }
    int64_t& nx(int64_t n, int64_t d) const noexcept { return next[d * (K + 1) + n]; }
    int64_t& pv(int64_t n, int64_t d) const noexcept { return prev[d * (K + 1) + n]; }
    double& ar(int64_t n, int64_t d) const noexcept { return area[n * M + d]; }
    double& vo(int64_t n, int64_t d) const noexcept { return volume[n * M + d]; }
    void set_kind(int64_t n, int64_t d, uint8_t k) const noexcept {
        if (kind) kind[n * M + d] = k;
    }
    void copy_area(int64_t n, int64_t from_node, int64_t d) const noexcept {
        ar(n, d) = ar(from_node, d);
        if (kind) kind[n * M + d] = kind[from_node * M + d];
    }

    void build() noexcept {
        const int64_t s = S();
        for (int64_t n = 0; n <= K; ++n) {
            ignore[n] = 0;
            for (int64_t d = 0; d < M; ++d) {
                ar(n, d) = 0.0;
                vo(n, d) = 0.0;
                nx(n, d) = s;
                pv(n, d) = s;
                set_kind(n, d, kFloat);
            }
        }
        for (int64_t k = 0; k < K * M; ++k) single[k] = orv::to_single(cargo[k]);
        for (int64_t d = 0; d < M; ++d) bounds[d] = -1.0e308;
        from_rank = -1;
        upto = K;
        if (M >= 2)
            for (int64_t n = 0; n < K; ++n) {
                plane[2 * n] = orv::to_single(c(n, 0));
                plane[2 * n + 1] = orv::to_single(c(n, 1));
            }
        for (int64_t n = 0; n < K; ++n) order[n] = n;
        for (int64_t m = 0; m < M; ++m) {
            // the stable sorts of one list of nodes by coordinates 0, 1, ..., m in turn
            for (int64_t k = 0; k < K; ++k) keys[k] = {c(order[k], m), order[k]};
            stable_sort(keys, spare, K);
            for (int64_t k = 0; k < K; ++k) order[k] = keys[k].node;
            if (m == 1) {
                for (int64_t k = 0; k < K; ++k) {
                    rank1[order[k]] = k;
                    byrank1[k] = order[k];
                    rplane[2 * k] = plane[2 * order[k]];
                    rplane[2 * k + 1] = plane[2 * order[k] + 1];
                }
                for (int64_t w = 0; w < (K + 63) / 64; ++w) member[w] = ~uint64_t{0};
                if (K % 64) member[K / 64] = (uint64_t{1} << (K % 64)) - 1;
            }
            for (int64_t k = 0; k < K; ++k) {
                const int64_t node = order[k], last_node = pv(s, m);
                nx(node, m) = s;
                pv(node, m) = last_node;
                pv(s, m) = node;
                nx(last_node, m) = node;
            }
        }
    }

    void lower(int64_t node, int64_t i) noexcept {
        const double v = c32(node, i);
        if (bounds[i] > v) bounds[i] = v;
    }
    // `node` joined or left list 1 (its prev[1] is its predecessor either way): the plane
    // sweep resumes at the latest after that predecessor
    void touched(int64_t node, bool joins) noexcept {
        if (pre) return;  // the plane sweeps are done: list 1 is not swept again
        const int64_t p = pv(node, 1), r = rank1[node];
        const uint64_t bit = uint64_t{1} << (r % 64);
        member[r / 64] = joins ? member[r / 64] | bit : member[r / 64] & ~bit;
        from_rank = std::min(from_rank, p == S() ? -1 : rank1[p]);
        upto = std::max(upto, r);
    }
    void remove(int64_t node, int64_t index) noexcept {
        for (int64_t i = 0; i < index; ++i) {
            const int64_t p = pv(node, i), q = nx(node, i);
            nx(p, i) = q;
            pv(q, i) = p;
            lower(node, i);
        }
        if (index > 1) touched(node, false);
    }
    void reinsert(int64_t node, int64_t index) noexcept {
        for (int64_t i = 0; i < index; ++i) {
            nx(pv(node, i), i) = node;
            pv(nx(node, i), i) = node;
            lower(node, i);
        }
        if (index > 1) touched(node, true);
    }

    // The plane sweep over list 1 (not empty): from the first member, h its coordinate 0,
    // hvol += h x (coordinate 1 of the last - coordinate 1 of the next), h the least coordinate
    // 0 so far; at the end hvol + h x coordinate 1 of the last. Every operation in single
    // precision; resumed after the unchanged prefix, and ended where the states meet the kept
    // ones again after the last change.
    double plane_sweep() noexcept {
        if (from_rank == K) return static_cast<double>(last);  // nothing changed
        float hvol, h, qc1;
        int64_t r = from_rank;
        if (r < 0) {
            r = 0;
            while (!member[r / 64]) r += 64;
            r += __builtin_ctzll(member[r / 64]);
            hvol = 0.0f;
            h = rplane[2 * r];
            pstate[2 * r] = hvol;
            pstate[2 * r + 1] = h;
        } else {
            hvol = pstate[2 * r];
            h = pstate[2 * r + 1];
        }
        qc1 = rplane[2 * r + 1];
        const int64_t limit = upto, words = (K + 63) / 64;
        bool met = false;
        ++r;
        for (int64_t w = r / 64; w < words && !met; ++w) {
            uint64_t bits = member[w];
            if (w == r / 64) bits &= ~uint64_t{0} << (r % 64);
            for (; bits; bits &= bits - 1) {
                const int64_t p = 64 * w + __builtin_ctzll(bits);
                const float pc0 = rplane[2 * p], pc1 = rplane[2 * p + 1];
                hvol = hvol + h * (qc1 - pc1);
                if (pc0 < h) h = pc0;
                if (p > limit && same_bits(pstate[2 * p], hvol) &&
                    same_bits(pstate[2 * p + 1], h)) {
                    met = true;
                    break;
                }
                pstate[2 * p] = hvol;
                pstate[2 * p + 1] = h;
                qc1 = pc1;
            }
        }
        if (!met) last = hvol + h * qc1;
        from_rank = K;
        upto = -1;
        return static_cast<double>(last);
    }
    static bool same_bits(float a, float b) noexcept {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    double rec(int64_t d, int64_t length) noexcept {
        const int64_t s = S();
        if (length == 0) return 0.0;
        if (d == 0) return -c(nx(s, 0), 0);
        if (d == 1 && pre) return pre[length - 1];
        if (d == 1) return plane_sweep();
        double hvol = 0.0;
        int64_t p = s;
        for (int64_t n = pv(s, d); n != s; n = pv(n, d))
            if (ignore[n] < d) ignore[n] = 0;
        int64_t q = pv(s, d);
        const double bound = orv::to_single(bounds[d]);
        // the predecessor's coordinate is rounded like the bound: a node whose coordinate
        // rounds up to the bound may hold stale fields, so the removal goes on past it
        while (length > 1 && (c(q, d) > bound || c32(pv(q, d), d) >= bound)) {
            p = q;
            remove(p, d);
            q = pv(p, d);
            --length;
        }
        const int64_t qp = pv(q, d);
        if (length > 1) {
            hvol = orv::to_single(vo(qp, d) + ar(qp, d) * (c(q, d) - c(qp, d)));
        } else {
            ar(q, 0) = 1.0;
            set_kind(q, 0, kOne);
            for (int64_t k = d - 1; k >= 1; --k) {
                ar(q, k + 1) = ar(q, k) * -c(q, k);
                set_kind(q, k + 1, kScalar);
            }
            ar(q, 1) = ar(q, 0) * -c(q, 0);
            set_kind(q, 1, kScalar);
            hvol = 0.0;
        }
        vo(q, d) = hvol;
        // a mark is honoured at its own level only: one set higher up says nothing of the
        // nodes before q in list d
        if (ignore[q] == d) {
            copy_area(q, qp, d);
        } else {
            ar(q, d) = rec(d - 1, length);
            set_kind(q, d, kFloat);
            if (ar(q, d) <= ar(qp, d)) ignore[q] = d;
        }
        while (p != s) {
            const double pc = c32(p, d);
            hvol = orv::to_single(hvol + ar(q, d) * (pc - c(q, d)));
            bounds[d] = pc;
            reinsert(p, d);
            ++length;
            q = p;
            p = nx(q, d);
            vo(q, d) = hvol;
            if (ignore[q] == d) {
                copy_area(q, pv(q, d), d);
            } else {
                ar(q, d) = rec(d - 1, length);
                set_kind(q, d, kFloat);
                if (ar(q, d) <= ar(pv(q, d), d)) ignore[q] = d;
            }
        }
        hvol = orv::to_single(hvol - ar(q, d) * c(q, d));
        return hvol;
    }
};

// pre[t] = the plane sweep over the first t + 1 nodes of list 2 (order2), for t < K: each a
// function of its set alone, so the range of t is cut into runs (any cut gives the same
// values), each building its first set and growing it node by node. A thread (or the serial
// call) steps kRuns runs in turn, so that their chains of single-precision sums overlap.
constexpr int kRuns = 4;

inline void plane_prefixes(const float* plane, const int64_t* order2, const int64_t* rank1,
                           const int64_t* byrank1, int64_t K, double* pre, Mode mode,
                           orv::Status& status) noexcept {
    int64_t units = 1;
    // the sweeps cost about K^2 / 2 steps: a team pays from some hundred nodes on
    if (K < 256) mode = Mode::serial;
#ifdef _OPENMP
    if (mode == Mode::parallel) units = std::max<int64_t>(1, omp_get_max_threads());
#endif
    const int64_t C = units * kRuns;
    // the sweep of set t costs about t steps: cuts at K sqrt(c / C) even the shares
    auto cut = [&](int64_t c) noexcept {
        return c >= C ? K
                      : static_cast<int64_t>(static_cast<double>(K) *
                                             std::sqrt(static_cast<double>(c) / C));
    };
    orv::for_rows(units, mode, orv::allocating(orv::kItemWorthATeam), [&](int64_t u) noexcept {
        const size_t n = static_cast<size_t>(K);
        orv::Buffer<float> members(2 * n * kRuns, status, "the plane sweeps");
        const size_t kept = 2 * n;
        orv::Buffer<float> state(kept * kRuns, status, "the plane sweeps");
        orv::Buffer<int64_t> mrank(n * kRuns, status, "the plane sweeps");
        orv::Buffer<uint8_t> inset(n, status, "the plane sweeps");
        if (!members || !state || !mrank || !inset) return;
        PlaneRun runs[kRuns];
        for (int g = 0; g < kRuns; ++g) {
            PlaneRun& r = runs[g];
            r.set = PlaneSet{members.get() + 2 * n * g, mrank.get() + n * g,
                             state.get() + kept * g};
            r.t = cut(u * kRuns + g);
            r.t1 = cut(u * kRuns + g + 1);
            std::memset(inset.get(), 0, n);
            for (int64_t k = 0; k < r.t; ++k) inset[static_cast<size_t>(rank1[order2[k]])] = 1;
            for (int64_t rk = 0; rk < K; ++rk)
                if (inset[static_cast<size_t>(rk)]) {
                    const int64_t node = byrank1[rk];
                    r.set.mrank[r.set.L] = rk;
                    r.set.members[2 * r.set.L] = plane[2 * node];
                    r.set.members[2 * r.set.L + 1] = plane[2 * node + 1];
                    ++r.set.L;
                }
            if (r.t < r.t1) r.begin(plane, order2, rank1);
        }
        // while every run has a set to sweep: the common number of steps, all runs in turn,
        // with the running sums in registers
        for (;;) {
            bool all = true;
            for (PlaneRun& r : runs) {
                while (r.t < r.t1 && r.j >= r.set.L) {
                    const int64_t t = r.t;  // finish() moves r.t on
                    pre[t] = r.finish();
                    if (r.t < r.t1) r.begin(plane, order2, rank1);
                }
                all = all && r.t < r.t1;
            }
            if (!all) break;
            int64_t steps = runs[0].set.L - runs[0].j;
            for (const PlaneRun& r : runs) steps = std::min(steps, r.set.L - r.j);
            float hv[kRuns], hh[kRuns], q1[kRuns];
            int64_t jj[kRuns];
            const float* mem[kRuns];
            float* st[kRuns];
            for (int g = 0; g < kRuns; ++g) {
                hv[g] = runs[g].hvol;
                hh[g] = runs[g].h;
                q1[g] = runs[g].qc1;
                jj[g] = runs[g].j;
                mem[g] = runs[g].set.members;
                st[g] = runs[g].set.state;
            }
            for (int64_t k = 0; k < steps; ++k) {
#pragma GCC unroll 4
                for (int g = 0; g < kRuns; ++g) {
                    const int64_t at = jj[g] + k;
                    const float pc0 = mem[g][2 * at], pc1 = mem[g][2 * at + 1];
                    hv[g] = hv[g] + hh[g] * (q1[g] - pc1);
                    if (pc0 < hh[g]) hh[g] = pc0;
                    st[g][2 * at] = hv[g];
                    st[g][2 * at + 1] = hh[g];
                    q1[g] = pc1;
                }
            }
            for (int g = 0; g < kRuns; ++g) {
                runs[g].hvol = hv[g];
                runs[g].h = hh[g];
                runs[g].qc1 = q1[g];
                runs[g].j += steps;
            }
        }
        // the runs left, one after the other
        for (PlaneRun& r : runs)
            while (r.t < r.t1) {
                while (r.j < r.set.L) r.step();
                const int64_t t = r.t;
                pre[t] = r.finish();
                if (r.t < r.t1) r.begin(plane, order2, rank1);
            }
    });
}

}  // namespace indicator_k
