// The fitness wheel of wheelpick and spokepick: running sums, the search for the first index
// whose running sum reaches a position, and the front end the two operators share.
#pragma once
#include "_selection.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>

namespace wheel {

constexpr double RAND_MAX_1 = 2147483648.0;

// The first index in row order whose running sum reaches a position: N - 1 when none does
// (a NaN position, a negative or infinite total). Running sums that never fall (checked
// once, O(N)) are searched by bisection instead of a scan, which finds the same index; for a
// finite positive total a guide table of N buckets narrows the bisection to the few sums of
// one bucket (expected O(1) per search). Without memory for the table the plain bisection is
// used: same result. Read-only after construction, so threads may share it. N >= 1.
class Wheel {
  public:
    Wheel(const double* cumfit, int64_t N) : cumfit_(cumfit), N_(N) {
        for (int64_t j = 1; j < N; ++j)
            if (!(cumfit[j - 1] <= cumfit[j])) return;  // falls, or NaN: scan
        sorted_ = true;
        const double total = cumfit[N - 1];
        if (!(total > 0 && total <= DBL_MAX) || N < 4) return;
        guide_ = static_cast<int64_t*>(std::malloc(static_cast<size_t>(N + 1) * sizeof(int64_t)));
        if (!guide_) return;
        scale_ = static_cast<double>(N) / total;
        // guide_[b]: the first j whose running sum falls in bucket b or later
        int64_t b = 0;
        for (int64_t j = 0; j < N; ++j)
            for (const int64_t bj = bucket(cumfit[j]); b <= bj; ++b) guide_[b] = j;
        for (; b <= N; ++b) guide_[b] = N;
    }
    ~Wheel() { std::free(guide_); }
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    int64_t first_reaching(double pos) const {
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
    int64_t bucket(double x) const {
        if (!(x > 0)) return 0;
        return static_cast<int64_t>(std::min(x * scale_, static_cast<double>(N_ - 1)));
    }

    // The first j in [lo, hi) with cumfit[j] >= pos, else hi; branch-free.
    int64_t lower_bound(int64_t lo, int64_t hi, double pos) const {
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
    int64_t* guide_ = nullptr;
    double scale_ = 0;
};

using Kernel = void (*)(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                        uint32_t randDelta, int Parallel);

// (FitnV_N, Nsel, params2=None, Parallel=False): the shared checks, the running sums of the
// fitness, the seed, then their float64 copy and the int32 result filled by `kernel`.
template <Kernel kernel>
PyObject* front(PyObject* args, PyObject* kwargs, const char* fmt,
                const orv::selection::Messages& msgs) {
    namespace sel = orv::selection;
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    orv::parse(args, kwargs, fmt, names, &FitnV_N, &Nsel, &params2, &Parallel);

    sel::Call c = sel::begin(FitnV_N, Nsel, Parallel, msgs);
    sel::require_rows(c, msgs);
    orv::Ref sums = sel::running_sums(c.fit.FitnV);
    const uint32_t randDelta = orv::draw_randDelta();
    orv::Array cumfit = orv::f64(sums.get());
    if (cumfit.size() != c.fit.Nind) orv::fail(msgs.FitnV_shape);  // a subclass's own cumsum
    orv::Array NewChrIx = sel::indices(c.Nsel);
    sel::c_int(c.fit.Nind);
    sel::c_int(c.Nsel);
    kernel(cumfit.f64(), NewChrIx.i32(), c.fit.Nind, c.Nsel, randDelta, c.Parallel);
    return NewChrIx.release();
}

}  // namespace wheel
