// What the three front sorts share: the distinct rows of an objective matrix in ascending
// lexicographic order (NumPy's order: NaN after every number, -0.0 equal to 0.0; rows are the
// same only when every value compares equal, so a row holding NaN is never merged), and the
// front of every distinct row.
//
// Rows are taken in that order, so a row can only be dominated by rows before it: row j < i
// dominates row i when i is greater than or equal to j in every column from 1 on (a
// comparison with NaN fails). That relation is transitive, so the front of a row is one more
// than the largest front among the rows that dominate it, and "front f holds a row dominating
// i" holds for every front below one for which it holds. The rows are therefore ranked one
// at a time, in order, each by a search over the fronts built so far, asking each front
// probed whether it holds a dominating row; a front only ever holds rows before the one asked
// about, exactly as when the fronts are built one pass at a time, so the fronts are those of
// the pass-by-pass sorts. The answer comes from a structure per front: its smallest value
// (two objectives), a staircase (three), or its undominated rows in blocks (more).
//
// Sizes and offsets are 64-bit; scratch comes from orv::Buffer or checked malloc (failures go
// to the Status).
#pragma once
#include "support/kernel.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace frontrank {

// ---- distinct rows ---------------------------------------------------------------------------

// NumPy's ascending order of doubles: NaN after every number, NaNs equal to each other.
inline bool before(double a, double b) noexcept {
    return a < b || (b != b && a == a);
}

// An unsigned key in that order: NaN largest, -0.0 the same as 0.0.
inline uint64_t order_key(double x) noexcept {
    if (x != x) return UINT64_MAX;
    if (x == 0.0) x = 0.0;
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b >> 63) ? ~b : (b | (uint64_t{1} << 63));
}

// -1, 0 or 1: row a before, level with or after row b in columns from..M-1.
inline int compare_rows(const double* a, const double* b, int64_t from, int64_t M) noexcept {
    for (int64_t m = from; m < M; ++m) {
        if (before(a[m], b[m])) return -1;
        if (before(b[m], a[m])) return 1;
    }
    return 0;
}

// Every value equal (NaN equals nothing); rows of no columns are equal.
inline bool same_row(const double* a, const double* b, int64_t M) noexcept {
    for (int64_t m = 0; m < M; ++m)
        if (!(a[m] == b[m])) return false;
    return true;
}

struct Distinct {
    orv::Buffer<double> rows;    // K x M, ascending
    orv::Buffer<int64_t> loc;    // N: the distinct row of each individual
    orv::Buffer<int64_t> count;  // K: the individuals of each distinct row
    int64_t K = 0;
};

// The distinct rows of X (N x M row-major). Rows level in the order but not the same (they
// hold NaN in the same columns) keep the order of their individuals. False when scratch could
// not be had (reported to `status`).
inline bool distinct_rows(const double* X, int64_t N, int64_t M, Distinct& d,
                          orv::Status& status) noexcept {
    struct Entry {
        uint64_t key;
        int64_t i;
    };
    d.loc = orv::Buffer<int64_t>(static_cast<size_t>(N), status, "the row of each individual");
    orv::Buffer<Entry> order(static_cast<size_t>(N), status, "the order of the rows");
    if (!d.loc || !order) return false;
    for (int64_t i = 0; i < N; ++i) order[i] = {M > 0 ? order_key(X[i * M]) : 0, i};
    std::sort(order.get(), order.get() + N, [&](const Entry& a, const Entry& b) noexcept {
        if (a.key != b.key) return a.key < b.key;
        const int c = compare_rows(X + a.i * M, X + b.i * M, 1, M);
        return c != 0 ? c < 0 : a.i < b.i;
    });
    int64_t K = 0;
    for (int64_t s = 0; s < N; ++s)
        if (s == 0 || !same_row(X + order[s].i * M, X + order[s - 1].i * M, M)) ++K;
    d.rows = orv::Buffer<double>(static_cast<size_t>(K * M), status, "the distinct rows");
    d.count = orv::Buffer<int64_t>(static_cast<size_t>(K), status, "the row counts");
    if (!d.rows || !d.count) return false;
    int64_t k = -1;
    for (int64_t s = 0; s < N; ++s) {
        const double* row = X + order[s].i * M;
        if (s == 0 || !same_row(row, X + order[s - 1].i * M, M)) {
            ++k;
            std::copy(row, row + M, d.rows.get() + k * M);
            d.count[k] = 0;
        }
        d.loc[order[s].i] = k;
        ++d.count[k];
    }
    d.K = K;
    return true;
}

// ---- fronts ----------------------------------------------------------------------------------
// Each kind answers dominated(f, i) (front f, not empty, holds a row dominating row i) and
// takes row i into front f by add(f, i) (open(f, i) for a new front).

// Two objectives: a front holds a row dominating i when its smallest value in column 1 (rows
// with NaN there dominate nobody and count for nothing) is not greater than i's.
struct Smallest {
    const double* rows;
    double* least;  // per front; +inf when every row there holds NaN

    bool dominated(int64_t f, int64_t i) const noexcept { return least[f] <= rows[2 * i + 1]; }
    void open(int64_t f, int64_t i) noexcept {
        least[f] = std::numeric_limits<double>::infinity();
        add(f, i);
    }
    void add(int64_t f, int64_t i) noexcept {
        const double v = rows[2 * i + 1];
        if (v < least[f]) least[f] = v;
    }
};

// Three objectives: a front holds a row dominating i when one of its rows is <= i in both
// columns 1 and 2. Only the rows no other row of the front weakly beats there matter: they
// form a staircase, ascending in column 1 and strictly descending in column 2, and the step at
// or left of i's column-1 value is the lowest there. Rows with NaN in either column dominate
// nobody and are dominated by nobody, so they never enter a staircase.
struct Stairs {
    struct Step {
        double y, z;
    };
    struct Run {
        Step* p;
        int64_t n, cap;
    };
    const double* rows;  // K x 3
    Run* runs;           // per front
    int64_t opened = 0;
    orv::Status* status;

    Stairs(const double* rows_, Run* runs_, orv::Status& s) noexcept
        : rows(rows_), runs(runs_), status(&s) {}
    Stairs(const Stairs&) = delete;
    Stairs& operator=(const Stairs&) = delete;
    ~Stairs() {
        for (int64_t f = 1; f <= opened; ++f) std::free(runs[f].p);
    }

    bool dominated(int64_t f, int64_t i) const noexcept {
        const double y = rows[3 * i + 1], z = rows[3 * i + 2];
        const Run& r = runs[f];
        int64_t lo = 0, hi = r.n;
        while (lo < hi) {  // the first step right of y
            const int64_t mid = lo + (hi - lo) / 2;
            if (r.p[mid].y <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo > 0 && r.p[lo - 1].z <= z;
    }
    void open(int64_t f, int64_t i) noexcept {
        runs[f] = {nullptr, 0, 0};
        opened = f;
        add(f, i);
    }
    void add(int64_t f, int64_t i) noexcept {
        const double y = rows[3 * i + 1], z = rows[3 * i + 2];
        if (y != y || z != z) return;
        Run& r = runs[f];
        int64_t lo = 0, hi = r.n;
        while (lo < hi) {  // the first step at or right of y
            const int64_t mid = lo + (hi - lo) / 2;
            if (r.p[mid].y < y)
                lo = mid + 1;
            else
                hi = mid;
        }
        int64_t q = lo;
        while (q < r.n && r.p[q].z >= z) ++q;  // the steps the new one beats
        if (q == lo) {
            if (r.n == r.cap) {
                const int64_t cap = r.cap ? 2 * r.cap : 16;
                void* p = std::realloc(r.p, static_cast<size_t>(cap) * sizeof(Step));
                if (!p) {
                    status->out_of_memory("a staircase", static_cast<size_t>(cap) * sizeof(Step));
                    return;
                }
                r.p = static_cast<Step*>(p);
                r.cap = cap;
            }
            std::memmove(r.p + lo + 1, r.p + lo, static_cast<size_t>(r.n - lo) * sizeof(Step));
            ++r.n;
        } else if (q > lo + 1) {
            std::memmove(r.p + lo + 1, r.p + q, static_cast<size_t>(r.n - q) * sizeof(Step));
            r.n -= q - lo - 1;
        }
        r.p[lo] = {y, z};
    }
};

// Four or more objectives: of each front only the rows that no later row of the front is at
// or below in every column from 1 on (a candidate such a row dominates, the later row
// dominates too; rows with NaN there dominate nobody and are not kept), column by column and
// ascending in column 1. A candidate can only be dominated by the rows up to its own column-1
// value; those are compared in the other columns eight at a time, without a branch per row.
// D = M - 1 is a compile-time constant for the usual counts (0: any, read from M).
struct BlockRun {
    double* p;  // cap values of column 1, then cap of column 2, ...
    int64_t n, cap;
};

template <int D>
struct Blocks {
    using Run = BlockRun;
    const double* rows;
    int64_t M;
    Run* runs;  // per front
    int64_t opened = 0;
    orv::Status* status;

    Blocks(const double* rows_, int64_t M_, Run* runs_, orv::Status& s) noexcept
        : rows(rows_), M(M_), runs(runs_), status(&s) {}
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks() {
        for (int64_t f = 1; f <= opened; ++f) std::free(runs[f].p);
    }

    int64_t width() const noexcept { return D > 0 ? D : M - 1; }

    // the first row of the run whose column 1 is above y (or not at or below it: NaN)
    static int64_t upper(const Run& r, double y) noexcept {
        int64_t lo = 0, hi = r.n;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (r.p[mid] <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    bool dominated(int64_t f, int64_t i) const noexcept {
        const Run& r = runs[f];
        const double* c = rows + i * M + 1;
        const int64_t d = width();
        int64_t hi = upper(r, c[0]);
        for (; hi >= 8; hi -= 8) {
            // a bit per row of the block at or below the candidate in every column so far
            unsigned all = 0xFF;
            for (int64_t m = 1; m < d && all; ++m) {
                const double* x = r.p + m * r.cap + hi - 8;
                const double cm = c[m];
                unsigned bits = 0;
                for (int j = 0; j < 8; ++j) bits |= static_cast<unsigned>(cm >= x[j]) << j;
                all &= bits;
            }
            if (all) return true;
        }
        for (int64_t j = 0; j < hi; ++j) {
            bool all = true;
            for (int64_t m = 1; m < d && all; ++m) all = c[m] >= r.p[m * r.cap + j];
            if (all) return true;
        }
        return false;
    }
    void open(int64_t f, int64_t i) noexcept {
        runs[f] = {nullptr, 0, 0};
        opened = f;
        add(f, i);
    }
    void add(int64_t f, int64_t i) noexcept {
        Run& r = runs[f];
        const int64_t d = width();
        const double* v = rows + i * M + 1;
        for (int64_t m = 0; m < d; ++m)
            if (v[m] != v[m]) return;
        // the rows it is at or below lie from its column-1 value on: drop them
        int64_t at = 0;
        {
            int64_t lo = 0, hi = r.n;
            while (lo < hi) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (r.p[mid] < v[0])
                    lo = mid + 1;
                else
                    hi = mid;
            }
            at = lo;
        }
        int64_t kept = at;
        for (int64_t j = at; j < r.n; ++j) {
            bool beaten = true;
            for (int64_t m = 1; m < d && beaten; ++m) beaten = r.p[m * r.cap + j] >= v[m];
            if (beaten) continue;
            if (kept != j)
                for (int64_t m = 0; m < d; ++m) r.p[m * r.cap + kept] = r.p[m * r.cap + j];
            ++kept;
        }
        r.n = kept;
        if (r.n == r.cap) {
            const int64_t cap = r.cap ? 2 * r.cap : 16;
            const size_t bytes = static_cast<size_t>(cap) * static_cast<size_t>(d) * sizeof(double);
            auto* p = static_cast<double*>(std::malloc(bytes));
            if (!p) {
                status->out_of_memory("the rows of a front", bytes);
                return;
            }
            for (int64_t m = 0; m < d; ++m)
                std::copy(r.p + m * r.cap, r.p + m * r.cap + r.n, p + m * cap);
            std::free(r.p);
            r.p = p;
            r.cap = cap;
        }
        for (int64_t m = 0; m < d; ++m) {
            double* col = r.p + m * r.cap;
            std::memmove(col + at + 1, col + at, static_cast<size_t>(r.n - at) * sizeof(double));
            col[at] = v[m];
        }
        ++r.n;
    }
};

// The front of each of the K rows (level[i] = 1, 2, ...), ranked in order by a binary search
// over the fronts; returns the number of fronts.
template <class Fronts>
inline int64_t rank(int64_t K, Fronts& fronts, int32_t* level) noexcept {
    int64_t F = 0;
    for (int64_t i = 0; i < K; ++i) {
        int64_t lo = 1, hi = F + 1;  // fronts below lo dominate i, front hi does not
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (fronts.dominated(mid, i))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > F) {
            F = lo;
            fronts.open(lo, i);
        } else {
            fronts.add(lo, i);
        }
        level[i] = static_cast<int32_t>(lo);
    }
    return F;
}

// The same, each row placed in the first front that holds no row dominating it, the fronts
// asked in turn (for a rule under which the answer need not fall with the front number).
template <class Fronts>
inline int64_t rank_in_turn(int64_t K, Fronts& fronts, int32_t* level) noexcept {
    int64_t F = 0;
    for (int64_t i = 0; i < K; ++i) {
        int64_t f = 1;
        while (f <= F && fronts.dominated(f, i)) ++f;
        if (f > F) {
            F = f;
            fronts.open(f, i);
        } else {
            fronts.add(f, i);
        }
        level[i] = static_cast<int32_t>(f);
    }
    return F;
}

template <int D>
inline int64_t rank_blocks_as(const double* uni, int64_t K, int64_t M, int32_t* level,
                              BlockRun* runs, orv::Status& status) noexcept {
    Blocks<D> blocks(uni, M, runs, status);
    return rank(K, blocks, level);
}

// Blocks with the column count fixed at compile time where it is a usual one.
inline int64_t rank_blocks(const double* uni, int64_t K, int64_t M, int32_t* level,
                           BlockRun* runs, orv::Status& status) noexcept {
    switch (M - 1) {
        case 3: return rank_blocks_as<3>(uni, K, M, level, runs, status);
        case 4: return rank_blocks_as<4>(uni, K, M, level, runs, status);
        case 5: return rank_blocks_as<5>(uni, K, M, level, runs, status);
        case 6: return rank_blocks_as<6>(uni, K, M, level, runs, status);
        case 7: return rank_blocks_as<7>(uni, K, M, level, runs, status);
        default: return rank_blocks_as<0>(uni, K, M, level, runs, status);
    }
}

// The front of each of the K distinct rows (M columns, ascending): staircases for three
// objectives, trees or rows newest first for more, the smallest value for two, and for one
// (or none) a front per distinct row. Returns the number of fronts; -1 when scratch could not
// be had (reported to `status`).
inline int64_t rank_rows(const double* uni, int64_t K, int64_t M, int32_t* level,
                         orv::Status& status) noexcept {
    const size_t fronts = static_cast<size_t>(K + 2);
    int64_t F = 0;
    if (M == 3) {
        orv::Buffer<Stairs::Run> runs(fronts, status, "the staircases");
        if (!runs) return -1;
        Stairs stairs(uni, runs.get(), status);
        F = rank(K, stairs, level);
    } else if (M >= 4) {
        orv::Buffer<BlockRun> runs(fronts, status, "the fronts");
        if (!runs) return -1;
        F = rank_blocks(uni, K, M, level, runs.get(), status);
    } else if (M == 2) {
        orv::Buffer<double> least(fronts, status, "the front minima");
        if (!least) return -1;
        Smallest smallest{uni, least.get()};
        F = rank(K, smallest, level);
    } else {
        for (int64_t i = 0; i < K; ++i) level[i] = static_cast<int32_t>(i + 1);
        F = K;
    }
    return status.failed() ? -1 : F;
}

// ---- ends of the sort ------------------------------------------------------------------------

// The individuals in each front 1..F (index f), copies counted.
inline bool front_sizes(const int32_t* level, const int64_t* count, int64_t K, int64_t F,
                        orv::Buffer<int64_t>& sizes, orv::Status& status) noexcept {
    sizes = orv::Buffer<int64_t>(static_cast<size_t>(F + 2), status, "the front sizes");
    if (!sizes) return false;
    std::fill(sizes.get(), sizes.get() + F + 2, int64_t{0});
    for (int64_t i = 0; i < K; ++i) sizes[level[i]] += count ? count[i] : 1;
    return true;
}

// Unbuilt fronts (beyond `built`) back to 0.
inline void drop_beyond(int32_t* level, int64_t K, int64_t built) noexcept {
    for (int64_t i = 0; i < K; ++i)
        if (level[i] > built) level[i] = 0;
}

// The end of the tree-based and the sequential sort: fronts are built while fewer than `nums`
// individuals are placed; the counter is raised before the level test, so a level limit
// leaves it one past the last front built. Returns criLevel.
inline int64_t end_by_count(int32_t* level, int64_t K, const int64_t* sizes, int64_t F,
                            int64_t nums, int64_t needLevel) noexcept {
    int64_t criLevel = 0, built = 0, sums = 0;
    if (nums > 0) {
        while (sums < nums) {
            ++criLevel;
            if (criLevel > needLevel) break;
            if (criLevel > F) break;  // not reached: F fronts hold every individual
            built = criLevel;
            sums += sizes[criLevel];
        }
    }
    drop_beyond(level, K, built);
    return criLevel;
}

// The middle layer of the tree-based and the sequential sort: the distinct rows of ObjV (N x M
// row-major) sorted by `frontsort` (the module's kernel), their levels handed back to every
// individual as doubles (+inf when unplaced). nums is the smaller of needNum and N.
template <class Sort>
inline void sort_distinct(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                          int64_t needLevel, double* levels, int64_t* criLevel,
                          orv::Status& status, Sort frontsort) noexcept {
    *criLevel = 0;
    Distinct d;
    if (!distinct_rows(ObjV, N, M, d, status)) return;
    const int64_t K = d.K;
    orv::Buffer<int32_t> lv(static_cast<size_t>(K), status, "the levels of the distinct rows");
    if (!lv) return;
    std::fill(lv.get(), lv.get() + K, int32_t{0});
    frontsort(d.rows.get(), K, M, std::min(needNum, N), needLevel, lv.get(), criLevel,
              d.count.get(), status);
    if (status.failed()) return;
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t i = 0; i < N; ++i) {
        const int32_t f = lv[d.loc[i]];
        levels[i] = f ? static_cast<double>(f) : inf;
    }
}

}  // namespace frontrank
