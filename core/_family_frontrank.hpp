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
// (two objectives) or a staircase (three); with more, from the set of rows dominating the row
// asked about, met with each front's members.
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

// -1, 0 or 1: row a before, level with or after row b in columns from..M-1.
inline int compare_rows(const double* a, const double* b, int64_t from, int64_t M) noexcept {
    for (int64_t m = from; m < M; ++m) {
        if (orv::numpy_before(a[m], b[m])) return -1;
        if (orv::numpy_before(b[m], a[m])) return 1;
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

// A row (i) and its key in the column being sorted.
struct Entry {
    uint64_t key;
    int64_t i;
};

// Entries a[0..n) in ascending order of key, entries of equal key kept in their order: a
// radix sort by bytes, passing over a byte that is the same in every key. tmp: n entries of
// scratch.
inline void radix_sort(Entry* a, Entry* tmp, int64_t n) noexcept {
    if (n < 2) return;
    int64_t hist[8][256] = {};
    for (int64_t k = 0; k < n; ++k)
        for (int b = 0; b < 8; ++b) ++hist[b][(a[k].key >> (8 * b)) & 0xFF];
    Entry *from = a, *to = tmp;
    for (int b = 0; b < 8; ++b) {
        if (hist[b][(a[0].key >> (8 * b)) & 0xFF] == n) continue;  // one byte value: no change
        int64_t at[256], sum = 0;
        for (int v = 0; v < 256; ++v) {
            at[v] = sum;
            sum += hist[b][v];
        }
        for (int64_t k = 0; k < n; ++k) to[at[(from[k].key >> (8 * b)) & 0xFF]++] = from[k];
        std::swap(from, to);
    }
    if (from != a) std::copy(from, from + n, a);
}

// Entries a[0..n) (rows level in columns before m, in the order of their individuals) sorted
// by columns m.. and then by individual: by column m, then each run of equal values by the
// next column; short ranges by comparison. tmp: n entries of scratch.
inline void sort_rows(const double* X, int64_t M, int64_t m, Entry* a, Entry* tmp,
                      int64_t n) noexcept {
    for (int64_t k = 0; k < n; ++k) a[k].key = orv::numpy_order_key(X[a[k].i * M + m]);
    if (n <= 48) {
        std::sort(a, a + n, [&](const Entry& x, const Entry& y) noexcept {
            if (x.key != y.key) return x.key < y.key;
            const int c = compare_rows(X + x.i * M, X + y.i * M, m + 1, M);
            return c != 0 ? c < 0 : x.i < y.i;
        });
        return;
    }
    radix_sort(a, tmp, n);
    if (m + 1 >= M) return;
    for (int64_t p = 0; p < n;) {
        int64_t q = p + 1;
        while (q < n && a[q].key == a[p].key) ++q;
        if (q - p > 1) sort_rows(X, M, m + 1, a + p, tmp + p, q - p);
        p = q;
    }
}

// The distinct rows of X (N x M row-major). Rows level in the order but not the same (they
// hold NaN in the same columns) keep the order of their individuals. False when scratch could
// not be had (reported to `status`).
inline bool distinct_rows(const double* X, int64_t N, int64_t M, Distinct& d,
                          orv::Status& status) noexcept {
    d.loc = orv::Buffer<int64_t>(static_cast<size_t>(N), status, "the row of each individual");
    orv::Buffer<Entry> order(static_cast<size_t>(N), status, "the order of the rows");
    orv::Buffer<Entry> tmp(static_cast<size_t>(N), status, "the order of the rows");
    if (!d.loc || !order || !tmp) return false;
    for (int64_t i = 0; i < N; ++i) order[i] = {0, i};
    bool ascending = true;  // rows already in order need no sort
    for (int64_t i = 1; i < N && ascending; ++i)
        ascending = compare_rows(X + (i - 1) * M, X + i * M, 0, M) <= 0;
    if (M > 0 && !ascending) sort_rows(X, M, 0, order.get(), tmp.get(), N);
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

// Four or more objectives, by bit sets: the rows dominating row i are those before i whose
// value in every column from 1 on is at or below i's (NaN on either side fails). For each such
// column the rows are sorted once; the rows at or below a value, a prefix of that order, are
// the first snapshot of prefix bits (one every B positions) that holds them all, less the few
// rows after them. A row intersects its prefixes, the shortest first, over the words below its
// own index; once few rows are left they are compared directly, else its front is found by a
// binary search over the fronts, asking whether a front's members meet the set. Cost: per row
// a few passes over i/64 words; (M-1)·K²/(64·B) words of snapshots (B grows to keep them
// within `budget` bytes) and (M-1)·K log K for the orders.
struct Prefixes {
    int64_t K = 0, D = 0, W = 0, B = 0, S = 0;  // rows, columns from 1 on, words, spacing,
                                                // snapshots
    orv::Buffer<int64_t> order;  // D x K: the rows in ascending order of each column, NaN last
    orv::Buffer<int64_t> upto;   // D x K: the rows at or below each row's value (0 for NaN)
    orv::Buffer<uint64_t> snap;  // D x S x W: snapshot s holds the first (s + 1)·B rows (or all)

    bool build(const double* rows, int64_t K_, int64_t M, int64_t budget,
               orv::Status& status) noexcept {
        K = K_;
        D = M - 1;
        W = (K + 63) / 64;
        B = 32;
        while (B < K && static_cast<double>(D) * static_cast<double>((K + B - 1) / B) *
                                static_cast<double>(W) * 8.0 >
                            static_cast<double>(budget))
            B *= 2;
        S = (K + B - 1) / B;
        order = orv::Buffer<int64_t>(static_cast<size_t>(D * K), status, "the column orders");
        upto = orv::Buffer<int64_t>(static_cast<size_t>(D * K), status, "the column ranks");
        snap = orv::Buffer<uint64_t>(static_cast<size_t>(D * S * W), status, "the prefix sets");
        orv::Buffer<Entry> sorted(static_cast<size_t>(K), status, "a column order");
        orv::Buffer<Entry> tmp(static_cast<size_t>(K), status, "a column order");
        orv::Buffer<uint64_t> run(static_cast<size_t>(W), status, "a prefix set");
        if (!order || !upto || !snap || !sorted || !tmp || !run) return false;
        for (int64_t d = 0; d < D; ++d) {
            int64_t* ord = order.get() + d * K;
            int64_t* up = upto.get() + d * K;
            for (int64_t i = 0; i < K; ++i) sorted[i] = {orv::numpy_order_key(rows[i * M + d + 1]), i};
            radix_sort(sorted.get(), tmp.get(), K);
            for (int64_t p = 0; p < K;) {  // a run of equal values: all at or below each other
                int64_t q = p + 1;
                while (q < K && sorted[q].key == sorted[p].key) ++q;
                const int64_t n = sorted[p].key == UINT64_MAX ? 0 : q;
                for (int64_t t = p; t < q; ++t) {
                    ord[t] = sorted[t].i;
                    up[sorted[t].i] = n;
                }
                p = q;
            }
            std::fill(run.get(), run.get() + W, uint64_t{0});
            uint64_t* sp = snap.get() + d * S * W;
            for (int64_t p = 0; p < K; ++p) {
                run[ord[p] >> 6] |= uint64_t{1} << (ord[p] & 63);
                if ((p + 1) % B == 0 || p == K - 1)
                    std::copy(run.get(), run.get() + W, sp + (p / B) * W);
            }
        }
        return true;
    }
};

// The members of each front: a list while it is short, a bit set of W words once it is not
// (so the sets take at most about 2·K words).
struct Members {
    int64_t W;
    orv::Buffer<int64_t> head, next, size;  // per front: newest member, count; per row: the next
    orv::Buffer<uint64_t*> bits;            // per front, once long
    int64_t F = 0;
    orv::Status* status;

    Members(int64_t K, int64_t W_, orv::Status& s) noexcept
        : W(W_),
          head(static_cast<size_t>(K + 2), s, "the front lists"),
          next(static_cast<size_t>(K), s, "the front lists"),
          size(static_cast<size_t>(K + 2), s, "the front sizes"),
          bits(static_cast<size_t>(K + 2), s, "the front sets"),
          status(&s) {}
    Members(const Members&) = delete;
    Members& operator=(const Members&) = delete;
    ~Members() {
        for (int64_t f = 1; f <= F; ++f) std::free(bits[f]);
    }
    explicit operator bool() const noexcept { return head && next && size && bits; }

    // front f holds a row of the set acc (words lo..hi hold every bit)
    bool meets(int64_t f, const uint64_t* acc, int64_t lo, int64_t hi) const noexcept {
        if (const uint64_t* b = bits[f]) {
            int64_t w = lo;
            for (; w + 8 <= hi + 1; w += 8) {  // eight words at a time, without a branch each
                uint64_t any = 0;
                for (int k = 0; k < 8; ++k) any |= acc[w + k] & b[w + k];
                if (any) return true;
            }
            for (; w <= hi; ++w)
                if (acc[w] & b[w]) return true;
            return false;
        }
        for (int64_t j = head[f]; j >= 0; j = next[j]) {
            const int64_t w = j >> 6;
            if (w >= lo && w <= hi && (acc[w] >> (j & 63) & 1)) return true;
        }
        return false;
    }
    void add(int64_t f, int64_t i) noexcept {
        if (f > F) {
            F = f;
            head[f] = -1;
            size[f] = 0;
            bits[f] = nullptr;
        }
        next[i] = head[f];
        head[f] = i;
        ++size[f];
        if (bits[f]) {
            bits[f][i >> 6] |= uint64_t{1} << (i & 63);
        } else if (size[f] > W / 2 + 8) {
            auto* b = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(W), sizeof(uint64_t)));
            if (!b) {  // the list still answers
                status->out_of_memory("a front set", static_cast<size_t>(W) * sizeof(uint64_t));
                return;
            }
            for (int64_t j = head[f]; j >= 0; j = next[j]) b[j >> 6] |= uint64_t{1} << (j & 63);
            bits[f] = b;
        }
    }
};

// The set bits of a word (without relying on a population-count instruction).
inline int64_t ones(uint64_t x) noexcept {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int64_t>((x * 0x0101010101010101ULL) >> 56);
}

// budget: the bytes the snapshots may take.
inline int64_t rank_bits(const double* rows, int64_t K, int64_t M, int32_t* level,
                         orv::Status& status, int64_t budget = int64_t{1} << 23) noexcept {
    Prefixes px;
    if (!px.build(rows, K, M, budget, status)) return -1;
    const int64_t D = px.D, W = px.W, B = px.B;
    orv::Buffer<uint64_t> acc(static_cast<size_t>(W), status, "a set of rows");
    orv::Buffer<int64_t> cols(static_cast<size_t>(D), status, "the column order of a row");
    Members fronts(K, W, status);
    if (!acc || !cols || !fronts) return -1;
    for (int64_t i = 0; i < K; ++i) {
        const double* x = rows + i * M;
        int64_t f = 0;  // the largest front holding a row that dominates i
        // the columns by the length of their prefix, the shortest first
        bool none = i == 0;
        for (int64_t d = 0; d < D && !none; ++d) {
            const int64_t len = px.upto[d * K + i];
            none = len == 0;
            int64_t t = d;
            for (; t > 0 && px.upto[cols[t - 1] * K + i] > len; --t) cols[t] = cols[t - 1];
            cols[t] = d;
        }
        if (!none) {
            int64_t lo = 0, hi = (i - 1) >> 6;  // the words that can hold a bit
            struct Prefix {
                const uint64_t* snap;  // the first snapshot holding the prefix
                const int64_t* after;  // the rows of the snapshot past the prefix
                int64_t n;
            };
            const auto prefix = [&](int64_t c) noexcept {
                const int64_t d = cols[c];
                const int64_t len = px.upto[d * K + i];
                const int64_t s = (len + B - 1) / B;
                return Prefix{px.snap.get() + (d * px.S + s - 1) * W, px.order.get() + d * K + len,
                              std::min(s * B, K) - len};
            };
            // rows past a prefix leave (words outside lo..hi are never read)
            const auto drop = [&](const Prefix& p) noexcept {
                for (int64_t k = 0; k < p.n; ++k)
                    acc[p.after[k] >> 6] &= ~(uint64_t{1} << (p.after[k] & 63));
            };
            const Prefix first = prefix(0);
            if (D > 1) {
                const Prefix second = prefix(1);
                for (int64_t w = 0; w <= hi; ++w) acc[w] = first.snap[w] & second.snap[w];
                drop(second);
            } else {
                for (int64_t w = 0; w <= hi; ++w) acc[w] = first.snap[w];
            }
            if (i & 63) acc[hi] &= (uint64_t{1} << (i & 63)) - 1;
            drop(first);
            int64_t applied = std::min<int64_t>(D, 2);
            bool few = false;  // few enough rows left to compare them
            for (;;) {
                while (lo <= hi && !acc[lo]) ++lo;
                while (hi >= lo && !acc[hi]) --hi;
                if (lo > hi || applied == D) break;
                // at most one row per 8 words still to intersect
                const int64_t most = (hi - lo + 1) * (D - applied) / 8;
                int64_t count = 0;
                for (int64_t w = lo; w <= hi && count <= most; ++w) count += ones(acc[w]);
                if ((few = count <= most)) break;
                const Prefix next = prefix(applied++);
                for (int64_t w = lo; w <= hi; ++w) acc[w] &= next.snap[w];
                drop(next);
            }
            if (lo > hi) {
                // no row dominates i
            } else if (few) {
                for (int64_t w = lo; w <= hi; ++w)
                    for (uint64_t bits = acc[w]; bits; bits &= bits - 1) {
                        const int64_t j = (w << 6) | __builtin_ctzll(bits);
                        if (level[j] <= f) continue;
                        const double* y = rows + j * M;
                        bool below = true;
                        for (int64_t m = 1; m < M && below; ++m) below = x[m] >= y[m];
                        if (below) f = level[j];
                    }
            } else {
                // fronts below one holding a dominating row hold one too
                int64_t a = 1, b = fronts.F + 1;  // fronts below a meet the set, front b does not
                while (a < b) {
                    const int64_t mid = a + (b - a) / 2;
                    if (fronts.meets(mid, acc.get(), lo, hi))
                        a = mid + 1;
                    else
                        b = mid;
                }
                f = a - 1;
            }
        }
        level[i] = static_cast<int32_t>(f + 1);
        fronts.add(f + 1, i);
    }
    return fronts.F;
}

// The front of each of the K rows (level[i] = 1, 2, ...), ranked in order by a binary search
// over the fronts; returns the number of fronts.
template <class Fronts>
inline int64_t rank(int64_t K, Fronts& fronts, int32_t* level) noexcept {
    int64_t F = 0;
    for (int64_t i = 0; i < K; ++i) {
        int64_t lo = 1, hi = F + 1;  // fronts below lo dominate i, front hi does not
        if (F > 0 && fronts.dominated(F, i)) lo = hi;  // a new front, at once (chains)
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

// The front of each of the K distinct rows (M columns, ascending): staircases for three
// objectives, sets of dominating rows for more, the smallest value for two, and for one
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
        F = rank_bits(uni, K, M, level, status);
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

// The middle layer of the tree-based and the sequential sort over distinct rows already made:
// uni (K x M, in their order), loc (N: the distinct row of each individual, each in 0..K-1)
// and count (K). The rows are sorted by `frontsort` (the module's kernel) and their levels
// handed back to every individual as doubles (+inf when unplaced). nums is the smaller of
// needNum and N.
template <class Sort>
inline void sort_unique(const double* uni, int64_t K, int64_t M, const int64_t* loc, int64_t N,
                        const int64_t* count, int64_t needNum, int64_t needLevel,
                        double* levels, int64_t* criLevel, orv::Status& status,
                        Sort frontsort) noexcept {
    *criLevel = 0;
    orv::Buffer<int32_t> lv(static_cast<size_t>(K), status, "the levels of the distinct rows");
    if (!lv) return;
    std::fill(lv.get(), lv.get() + K, int32_t{0});
    frontsort(uni, K, M, std::min(needNum, N), needLevel, lv.get(), criLevel, count, status);
    if (status.failed()) return;
    const double inf = std::numeric_limits<double>::infinity();
    for (int64_t i = 0; i < N; ++i) {
        const int32_t f = lv[loc[i]];
        levels[i] = f ? static_cast<double>(f) : inf;
    }
}

// The same from ObjV (N x M row-major), its distinct rows found here.
template <class Sort>
inline void sort_distinct(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                          int64_t needLevel, double* levels, int64_t* criLevel,
                          orv::Status& status, Sort frontsort) noexcept {
    *criLevel = 0;
    Distinct d;
    if (!distinct_rows(ObjV, N, M, d, status)) return;
    sort_unique(d.rows.get(), d.K, M, d.loc.get(), N, d.count.get(), needNum, needLevel, levels,
                criLevel, status, frontsort);
}

// Whether any of the n values is NaN.
inline bool any_nan(const double* x, int64_t n) noexcept {
    bool nan = false;
    for (int64_t k = 0; k < n; ++k) nan |= x[k] != x[k];
    return nan;
}

}  // namespace frontrank
