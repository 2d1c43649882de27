// The fitness wheel of wheelpick and spokepick: running sums, the search for the first index
// whose running sum reaches a position, and the front end the two operators share.
#pragma once
#include "_selection.hpp"

#include <algorithm>
#include <cstdint>

namespace wheel {

constexpr double RAND_MAX_1 = 2147483648.0;

// True when the running sums never fall (NaN counts as a fall): a bisection then finds the
// same first index as a scan in row order. O(N).
inline bool non_decreasing(const double* cumfit, int64_t N) {
    for (int64_t j = 1; j < N; ++j)
        if (!(cumfit[j - 1] <= cumfit[j])) return false;
    return true;
}

// The first j in row order with cumfit[j] >= pos; N - 1 when no running sum reaches pos
// (a NaN position, a negative or infinite total). O(log N) when `sorted`, else O(N).
// Requires N >= 1.
inline int64_t first_reaching(const double* cumfit, int64_t N, double pos, bool sorted) {
    if (sorted) {
        if (pos != pos) return N - 1;
        const int64_t j = std::lower_bound(cumfit, cumfit + N, pos) - cumfit;
        return j < N ? j : N - 1;
    }
    for (int64_t j = 0; j < N; ++j)
        if (cumfit[j] >= pos) return j;
    return N - 1;
}

using Kernel = void (*)(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                        uint32_t randDelta, int Parallel);

// (FitnV_N, Nsel, params2=None, Parallel=False): the shared checks, the running sums of the
// fitness, the seed, the int32 result filled by `kernel`.
template <Kernel kernel>
PyObject* front(PyObject* args, PyObject* kwargs, const char* fmt,
                const orv::selection::Messages& msgs) {
    namespace sel = orv::selection;
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    orv::parse(args, kwargs, fmt, names, &FitnV_N, &Nsel, &params2, &Parallel);

    sel::Call c = sel::begin(FitnV_N, Nsel, Parallel, msgs);
    sel::require_rows(c, msgs);
    orv::Array cumfit = sel::running_sums(c.fit.FitnV);
    const uint32_t randDelta = orv::draw_randDelta();
    sel::c_int(c.fit.Nind);
    sel::c_int(c.Nsel);
    orv::Array NewChrIx = sel::indices(c.Nsel);
    kernel(cumfit.f64(), NewChrIx.i32(), c.fit.Nind, c.Nsel, randDelta, c.Parallel);
    return NewChrIx.release();
}

}  // namespace wheel
