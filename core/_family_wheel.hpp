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
// finite positive total (and N below 2^31 - 1) a guide table of N buckets narrows the search
// to the few sums of one bucket (expected O(1) per search). Without memory for the table the
// plain bisection is used: same result. Read-only after construction, so threads may share
// it; it fills whole cache lines, so that no thread's writes next to it slow the others'
// reads. N >= 1.
class alignas(64) Wheel {
  public:
    Wheel(const double* cumfit, int64_t N) : cumfit_(cumfit), N_(N) {
        for (int64_t j = 1; j < N; ++j)
            if (!(cumfit[j - 1] <= cumfit[j])) return;  // falls, or NaN: scan
        sorted_ = true;
        const double total = cumfit[N - 1];
        if (!(total > 0 && total <= DBL_MAX) || N < kWindow || N >= INT32_MAX) return;
        orv::Status unused;  // the bisection alone does without the table
        guide_ = orv::Buffer<int32_t>(static_cast<size_t>(N) + 1, unused, "the wheel's guide");
        if (!guide_) return;
        scale_ = static_cast<double>(N) / total;
        // guide_[b]: the first j whose running sum falls in bucket b or later, which is the
        // number of sums in the buckets before b (buckets never fall along the sums): counted
        // per bucket, then summed up, without a branch on the data
        int32_t* guide = guide_.get();
        std::fill(guide, guide + N + 1, 0);
        for (int64_t j = 0; j < N; ++j) ++guide[bucket(cumfit[j]) + 1];
        for (int64_t b = 1; b <= N; ++b) guide[b] += guide[b - 1];
    }
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    // Whether the searches bisect (or use the guide) rather than scan all N sums.
    bool sorted() const noexcept { return sorted_; }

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
            const int64_t lo = guide_[b], hi = guide_[b + 1];
            const int64_t start = std::min(lo, N_ - kWindow);
            if (hi - start <= kWindow)
                j = start + count_below(start, pos);
            else
                j = lower_bound(lo, hi, pos);
        } else {
            j = lower_bound(0, N_, pos);
        }
        return j < N_ ? j : N_ - 1;
    }

  private:
    // A bucket's sums are searched by counting those below pos among the kWindow sums from
    // its first (from the last kWindow sums near the end): a fixed number of comparisons,
    // where a bisection's steps would depend on the bucket's size. The window's sums before
    // the bucket lie below pos, those after it above. Larger buckets (rare: N buckets for N
    // sums) are bisected.
    static constexpr int64_t kWindow = 4;

    // The number of sums below pos among cumfit[lo .. lo + kWindow - 1]; lo + kWindow <= N.
    int64_t count_below(int64_t lo, double pos) const noexcept {
        const double* w = cumfit_ + lo;
        int64_t c = 0;
        for (int k = 0; k < kWindow; ++k) c += w[k] < pos;
        return c;
    }

    // A non-decreasing map of [0, total] onto 0 .. N-1 (0 for x <= 0).
    int64_t bucket(double x) const noexcept {
        double t = x * scale_;
        t = t > 0 ? t : 0.0;  // also a NaN product (0 times an infinite scale)
        const double last = static_cast<double>(N_ - 1);
        return static_cast<int64_t>(t < last ? t : last);
    }

    // The first j in [lo, hi) with cumfit[j] >= pos, else hi; the steps move by masks, not
    // branches.
    int64_t lower_bound(int64_t lo, int64_t hi, double pos) const noexcept {
        if (lo >= hi) return hi;
        const double* base = cumfit_ + lo;
        for (int64_t n = hi - lo; n > 1;) {
            const int64_t half = n / 2;
            base += half & -static_cast<int64_t>(base[half - 1] < pos);
            n -= half;
        }
        return (base - cumfit_) + (*base < pos);
    }

    const double* cumfit_;
    int64_t N_;
    bool sorted_ = false;
    orv::Buffer<int32_t> guide_;
    double scale_ = 0;
};

}  // namespace wheel
