// The fitness wheel of wheelpick and spokepick: the search for the first index whose running
// sum reaches a position.
#pragma once
#include "support/kernel.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace wheel {

// The first index in row order whose running sum reaches a position: N - 1 when none does
// (a NaN position, a negative or infinite total). Running sums that never fall (checked
// once, O(N)) are searched by bisection instead of a scan, which finds the same index; for a
// finite positive total a guide table of N buckets narrows the bisection to the few sums of
// one bucket (expected O(1) per search). Without memory for the table the plain bisection is
// used: same result. Read-only after construction, so threads may share it; it fills whole
// cache lines, so that no thread's writes next to it slow the others' reads. N >= 1.
class alignas(64) Wheel {
  public:
    Wheel(const double* cumfit, int64_t N) : cumfit_(cumfit), N_(N) {
        for (int64_t j = 1; j < N; ++j)
            if (!(cumfit[j - 1] <= cumfit[j])) return;  // falls, or NaN: scan
        sorted_ = true;
        const double total = cumfit[N - 1];
        if (!(total > 0 && total <= DBL_MAX) || N < 4) return;
        orv::Status unused;  // the bisection alone does without the table
        guide_ = orv::Buffer<int64_t>(static_cast<size_t>(N) + 1, unused, "the wheel's guide");
        if (!guide_) return;
        scale_ = static_cast<double>(N) / total;
        // guide_[b]: the first j whose running sum falls in bucket b or later
        int64_t b = 0;
        for (int64_t j = 0; j < N; ++j)
            for (const int64_t bj = bucket(cumfit[j]); b <= bj; ++b) guide_[b] = j;
        for (; b <= N; ++b) guide_[b] = N;
    }
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    int64_t first_reaching(double pos) const noexcept {
        int64_t j;
        if (!sorted_) {
            for (j = 0; j < N_; ++j)
                if (cumfit_[j] >= pos) return j;
        } else if (pos != pos) {
            j = N_;
        } else if (guide_) {
            // sums of earlier buckets lie below pos, of later ones above it
            const int64_t b = bucket(pos);
            j = lower_bound(guide_[b], guide_[b + 1], pos);
        } else {
            j = lower_bound(0, N_, pos);
        }
        return j < N_ ? j : N_ - 1;
    }

  private:
    // A non-decreasing map of [0, total] onto 0 .. N-1.
    int64_t bucket(double x) const noexcept {
        if (!(x > 0)) return 0;
        return static_cast<int64_t>(std::min(x * scale_, static_cast<double>(N_ - 1)));
    }

    // The first j in [lo, hi) with cumfit[j] >= pos, else hi; branch-free.
    int64_t lower_bound(int64_t lo, int64_t hi, double pos) const noexcept {
        if (lo >= hi) return hi;
        const double* base = cumfit_ + lo;
        for (int64_t n = hi - lo; n > 1;) {
            const int64_t half = n / 2;
            base = base[half - 1] < pos ? base + half : base;
            n -= half;
        }
        return (base - cumfit_) + (*base < pos);
    }

    const double* cumfit_;
    int64_t N_;
    bool sorted_ = false;
    orv::Buffer<int64_t> guide_;
    double scale_ = 0;
};

}  // namespace wheel
