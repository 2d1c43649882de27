// Points on the unit simplex: the simplex-lattice layers and the size search that chooses
// their number of divisions. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace spawnspread_k {

// Entries below this are raised to it.
constexpr double kFloor = 1e-6;
// 2^53: up to here every integer is a double.
constexpr uint64_t kExact = uint64_t{1} << 53;

// The layer of H divisions of the simplex of Dim >= 2 coordinates, `rows` points (its size
// C(H + Dim - 1, Dim - 1)) into out (rows x Dim): every (k_1, ..., k_Dim) / H with whole
// k_i >= 0 summing to H, in ascending lexicographic order of k_1, ..., k_(Dim-1); the first
// row is (0, ..., 0, 1), the last (1, 0, ..., 0). An inner layer (inner) takes each value v to
// v / 2 + centre, halfway towards the centre of the simplex. `k` is scratch of Dim entries.
inline void layer(double* out, int64_t rows, int64_t Dim, int64_t H, bool inner, double centre,
                  int64_t* k) noexcept {
    const double h = static_cast<double>(H);
    for (int64_t j = 0; j < Dim; ++j) k[j] = 0;
    int64_t sum = 0;  // k_1 + ... + k_(Dim-1)
    for (int64_t r = 0; r < rows; ++r) {
        double* row = out + r * Dim;
        for (int64_t j = 0; j + 1 < Dim; ++j) row[j] = static_cast<double>(k[j]) / h;
        row[Dim - 1] = static_cast<double>(H - sum) / h;
        if (inner)
            for (int64_t j = 0; j < Dim; ++j) row[j] = row[j] / 2.0 + centre;
        // the next k in lexicographic order: the last coordinate that can grow grows, the
        // ones after it return to 0
        for (int64_t p = Dim - 2; p >= 0; --p) {
            if (sum < H) {
                ++k[p];
                ++sum;
                break;
            }
            sum -= k[p];
            k[p] = 0;
        }
    }
}

// Every entry below kFloor (NaN stays) becomes kFloor.
inline void floor_points(double* p, int64_t n) noexcept {
    for (int64_t i = 0; i < n; ++i)
        if (p[i] < kFloor) p[i] = kFloor;
}

// (h + 1)(h + 2) ... (h + Dim - 1), that is (h + Dim - 1)! / h!, when it is at most 2^53;
// 0 beyond.
inline uint64_t rising(int64_t h, int64_t Dim) noexcept {
    uint64_t p = 1;
    for (int64_t i = 1; i < Dim; ++i) {
        const uint64_t f = static_cast<uint64_t>(h + i);
        if (p > kExact / f) return 0;
        p *= f;
    }
    return p;
}

// The step into h multiplies and divides exactly: (h + Dim - 1)! / (h - 1)! <= 2^53.
inline bool exact_step(int64_t h, int64_t Dim) noexcept {
    const uint64_t p = rising(h, Dim);
    return p != 0 && (h == 0 || p <= kExact / static_cast<uint64_t>(h));
}

// About how many points the layer of h divisions holds: C(h + Dim - 1, Dim - 1).
inline double layer_points(int64_t h, int64_t Dim) noexcept {
    long double p = 1.0L;
    for (int64_t i = 1; i < Dim; ++i)
        p = p * static_cast<long double>(h + i) / static_cast<long double>(i);
    return static_cast<double>(p);
}

// A number of divisions the size search surely gets past: the largest h <= 2^40 whose
// (h + Dim - 1)! / h!, raised by 2^-10 of itself, is still within the bound (every rounded
// step of the search moves its value by less than that, relative, this far); H0 - 1 when there
// is none. Long double holds the product of up to 170 factors below 2^62 without overflow.
inline int64_t surely_passed(double bound, int64_t H0, int64_t Dim) noexcept {
    auto within = [&](int64_t h) noexcept {
        long double p = 1.0L;
        for (int64_t i = 1; i < Dim; ++i) p *= static_cast<long double>(h + i);
        return p * (1.0L + 1.0L / 1024.0L) <= static_cast<long double>(bound);
    };
    if (!within(H0)) return H0 - 1;
    int64_t lo = H0, hi = int64_t{1} << 40;
    if (within(hi)) return hi;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (within(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The size search from H0 with LHS = (H0 + Dim - 1)! / H0! (as a double, rounded once):
//   while LHS <= bound: H += 1; LHS = LHS * (H + Dim - 1); LHS = LHS / H   (each rounded)
// and the result H - 1. `bound` is the largest double not above the exact integer the sides
// are compared with, so `LHS <= bound` is that exact comparison. While every step is exact
// the steps are skipped by a bisection over the exact values. When the search gets past a
// layer whose points (about LHS / (Dim - 1)!) exceed max_LHS / (Dim - 1)!, it gives up:
// too_big is set, since no layer that large can be allocated.
inline int64_t size_search(double LHS, double bound, int64_t H0, int64_t Dim, double max_LHS,
                           bool& too_big) noexcept {
    too_big = false;
    int64_t H = H0;
    if (LHS <= static_cast<double>(kExact) && rising(H0, Dim) != 0) {
        // the last h reached by exact steps only
        int64_t lo = H0, hi = int64_t{1} << 27;
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (exact_step(mid, Dim))
                lo = mid;
            else
                hi = mid;
        }
        const int64_t hx = lo;
        if (static_cast<double>(rising(hx, Dim)) > bound) {
            // the first h in [H0, hx] whose value exceeds the bound ends the search
            int64_t a = H0, b = hx;
            while (a < b) {
                const int64_t mid = a + (b - a) / 2;
                if (static_cast<double>(rising(mid, Dim)) > bound)
                    b = mid;
                else
                    a = mid + 1;
            }
            return a - 1;
        }
        H = hx;
        LHS = static_cast<double>(rising(hx, Dim));
    }
    while (LHS <= bound) {
        if (LHS > max_LHS) {
            too_big = true;
            return 0;
        }
        ++H;
        LHS = LHS * static_cast<double>(H + Dim - 1);
        LHS = LHS / static_cast<double>(H);
    }
    return H - 1;
}

}  // namespace spawnspread_k
