// Rank-based fitness: the linear and the geometric fitness tables, and the mapping of every
// individual to the table value of the worst position its group of equal values holds.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ranking_k {

// Linear table over positions k = 0 (worst) .. Nind-1 (best):
// (2 - SP) + (2 (SP - 1) k) / (Nind - 1), rising from 2 - SP to SP. One individual gets 1.
inline void linear_table(double* RFun, int64_t Nind, double SP) {
    if (Nind == 1) {
        RFun[0] = 1.0;
        return;
    }
    const double denom = static_cast<double>(Nind - 1);
    for (int64_t k = 0; k < Nind; ++k)
        RFun[k] = (2.0 - SP) + (2.0 * (SP - 1.0) * static_cast<double>(k)) / denom;
}

// y + y^2 + ... + y^(n-1) for y in [0, 1], in closed form y (1 - y^(n-1)) / (1 - y) with
// 1 - y^(n-1) taken as -expm1((n-1) log y): accurate to rounding both as y approaches 1 and
// for a small y, where the whole sum is close to y.
inline double geometric_tail(double y, int64_t n) {
    const double d = 1.0 - y;
    if (d == 0.0) return static_cast<double>(n - 1);
    return -y * std::expm1(static_cast<double>(n - 1) * std::log(y)) / d;
}

// Geometric table t[k] / sum(t) * Nind with t[k] = x^k, x the positive real root of
// (SP - Nind) x^(Nind-1) + SP (x^(Nind-2) + ... + x + 1). The root is found as y = 1/x in
// (0, 1], the solution of y + ... + y^(Nind-1) = (Nind - SP) / SP (that is, of
// SP (1 + y + ... + y^(Nind-1)) = Nind), by bisection on that monotone sum (closed form, O(1)
// per step, down to adjacent doubles); the table itself is O(Nind). It is formed from
// y^(Nind-1-k) = x^(k-(Nind-1)), which never exceeds 1, so no power overflows; it rises
// to SP at the best position and sums to Nind. SP outside [1, Nind) or NaN gives a NaN table.
inline void nonlinear_table(double* RFun, int64_t Nind, double SP) {
    if (Nind <= 0) return;
    if (!(SP >= 1.0 && SP < static_cast<double>(Nind))) {
        std::fill(RFun, RFun + Nind, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    double y = 1.0;
    if (SP != 1.0) {
        const double target = (static_cast<double>(Nind) - SP) / SP;
        double lo = 0.0, hi = 1.0;
        for (;;) {
            const double mid = lo + (hi - lo) / 2;
            if (mid <= lo || mid >= hi) break;
            if (geometric_tail(mid, Nind) < target)
                lo = mid;
            else
                hi = mid;
        }
        const double elo = std::fabs(geometric_tail(lo, Nind) - target);
        const double ehi = std::fabs(geometric_tail(hi, Nind) - target);
        y = elo < ehi ? lo : hi;
    }
    double sum = 0.0;
    for (int64_t k = 0; k < Nind; ++k) {
        RFun[k] = std::pow(y, static_cast<double>(Nind - 1 - k));
        sum += RFun[k];
    }
    for (int64_t k = 0; k < Nind; ++k) RFun[k] = RFun[k] / sum * static_cast<double>(Nind);
}

// The sort key of a value: ascending keys run from the worst (largest) value to the best,
// every NaN after them with one key; -0.0 takes the key of 0.0. So equal values (NaN with NaN)
// are exactly the equal keys.
inline uint64_t worst_first_key(double v) noexcept {
    const double w = v + 0.0;  // -0.0 becomes 0.0, nothing else changes
    uint64_t u;
    std::memcpy(&u, &w, sizeof u);
    // ascending with the value: negatives flip every bit, the others the sign bit
    const uint64_t rising = u ^ (static_cast<uint64_t>(static_cast<int64_t>(u) >> 63) |
                                 (uint64_t{1} << 63));
    return v != v ? UINT64_MAX : ~rising;  // no value but NaN has every bit of ~rising set
}

// The sort of group_positions: (key, row) entries of 8 + sizeof(Row) bytes (a 32-bit row
// number where the rows allow it), sorted by kDigits digits of kDigitBits bits (the last one
// 9) from the lowest up; below kRadixFrom rows a comparison sort does better.
constexpr int kDigitBits = 11, kDigits = 6;
constexpr int64_t kRadix = int64_t{1} << kDigitBits;
constexpr int64_t kRadixFrom = 1024;

// The scratch group_positions needs for Nind rows, in 64-bit words: two tables of entries
// and, for the radix sort, the digits' counts.
inline int64_t sort_scratch(int64_t Nind) {
    if (Nind <= 0) return 0;
    const int64_t entry = Nind <= int64_t{UINT32_MAX} ? 12 : 16;
    return (2 * Nind * entry + 7) / 8 + (Nind < kRadixFrom ? 0 : kDigits * kRadix);
}

namespace detail {

template <class Row>
struct Entries {
    static constexpr size_t kSize = 8 + sizeof(Row);
    unsigned char* p;

    uint64_t key(int64_t i) const noexcept {
        uint64_t k;
        std::memcpy(&k, p + i * kSize, 8);
        return k;
    }
    int64_t row(int64_t i) const noexcept {
        Row r;
        std::memcpy(&r, p + i * kSize + 8, sizeof r);
        return static_cast<int64_t>(r);
    }
    void set(int64_t i, uint64_t k, int64_t r) const noexcept {
        const Row rr = static_cast<Row>(r);
        std::memcpy(p + i * kSize, &k, 8);
        std::memcpy(p + i * kSize + 8, &rr, sizeof rr);
    }
    void copy(int64_t to, const Entries& from, int64_t i) const noexcept {
        std::memcpy(p + to * kSize, from.p + i * kSize, kSize);
    }
};

template <class Row>
inline void sort_groups(const double* ObjV, int64_t Nind, int64_t* first, uint64_t* scratch) {
    Entries<Row> a{reinterpret_cast<unsigned char*>(scratch)};
    Entries<Row> b{a.p + Nind * Entries<Row>::kSize};
    if (Nind < kRadixFrom) {
        // first serves as the order here: rows by key, then the entries in that order
        for (int64_t i = 0; i < Nind; ++i) {
            b.set(i, worst_first_key(ObjV[i]), i);
            first[i] = i;
        }
        std::sort(first, first + Nind,
                  [&b](int64_t x, int64_t y) { return b.key(x) < b.key(y); });
        for (int64_t p = 0; p < Nind; ++p) a.copy(p, b, first[p]);
    } else {
        // the keys and all the digits' counts in one pass
        uint64_t* count = scratch + (sort_scratch(Nind) - kDigits * kRadix);
        std::fill(count, count + kDigits * kRadix, uint64_t{0});
        for (int64_t i = 0; i < Nind; ++i) {
            const uint64_t k = worst_first_key(ObjV[i]);
            a.set(i, k, i);
            for (int d = 0; d < kDigits; ++d)
                ++count[d * kRadix + ((k >> (d * kDigitBits)) & (kRadix - 1))];
        }
        // passes from the lowest digit up, between the tables a and b
        const uint64_t any = a.key(0);
        for (int d = 0; d < kDigits; ++d) {
            const int shift = d * kDigitBits;
            uint64_t* c = count + d * kRadix;
            // a digit every key shares leaves the order as it is
            if (c[(any >> shift) & (kRadix - 1)] == static_cast<uint64_t>(Nind)) continue;
            uint64_t sum = 0;  // each digit's first place
            for (int64_t q = 0; q < kRadix; ++q) {
                const uint64_t n = c[q];
                c[q] = sum;
                sum += n;
            }
            for (int64_t i = 0; i < Nind; ++i)
                b.copy(c[(a.key(i) >> shift) & (kRadix - 1)]++, a, i);
            std::swap(a, b);
        }
    }
    // a group begins where the key changes; selects, as ties may come in any pattern
    int64_t group = 0;
    first[a.row(0)] = 0;
    for (int64_t p = 1; p < Nind; ++p) {
        group = a.key(p) != a.key(p - 1) ? p : group;
        first[a.row(p)] = group;
    }
}

}  // namespace detail

// Positions and groups of the working column `ObjV` (smaller is better): the individuals are
// ordered from the worst (largest value) to the best, NaN taking the best positions; equal
// values (NaN with NaN) form a group. first[i] receives the position of the first (worst)
// member of row i's group. That position does not depend on the order within the groups, so
// the rows are sorted by key alone: a radix sort of (key, row) entries, O(Nind) in a few
// passes that skip the digits every key shares, or for few rows a comparison sort.
// first: Nind entries; scratch: sort_scratch(Nind) words.
inline void group_positions(const double* ObjV, int64_t Nind, int64_t* first,
                            uint64_t* scratch) {
    if (Nind <= 0) return;
    if (Nind <= int64_t{UINT32_MAX})
        detail::sort_groups<uint32_t>(ObjV, Nind, first, scratch);
    else
        detail::sort_groups<uint64_t>(ObjV, Nind, first, scratch);
}

}  // namespace ranking_k
