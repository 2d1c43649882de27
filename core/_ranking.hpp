// Rank-based fitness: the linear and the geometric fitness tables, and the mapping of every
// individual to the table value of the worst position its group of equal values holds.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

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

// Positions and groups of the working column `ObjV` (smaller is better): the individuals are
// ordered from the worst (largest value) to the best by a stable sort, NaN taking the best
// positions; equal values (NaN with NaN) form a group. first[i] receives the position of the
// first (worst) member of row i's group. `rank` is Nind scratch entries. O(Nind log Nind).
inline void group_positions(const double* ObjV, int64_t Nind, int64_t* rank, int64_t* first) {
    std::iota(rank, rank + Nind, int64_t{0});
    std::stable_sort(rank, rank + Nind, [ObjV](int64_t a, int64_t b) {
        const double va = ObjV[a], vb = ObjV[b];
        return va > vb || (std::isnan(vb) && !std::isnan(va));
    });
    int64_t group = 0;
    for (int64_t p = 0; p < Nind; ++p) {
        if (p > 0) {
            const double v = ObjV[rank[p]], prev = ObjV[rank[p - 1]];
            if (!(v == prev || (std::isnan(v) && std::isnan(prev)))) group = p;
        }
        first[rank[p]] = group;
    }
}

}  // namespace ranking_k
