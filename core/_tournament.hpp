// Tournaments with replacement, shared by tour and eliteduel: the pick of one tournament and
// the front end the two operators share.
#pragma once
#include "_selection.hpp"

#include <cstdint>

// Usage-text paragraphs of tour and eliteduel.
#define TOURNAMENT_DOC_TOUR                                                                      \
    "    Tour     : int - (可选参数)锦标赛的规模，即每次参与比较的个体数，缺省或为None时为2；\n" \
    "               大于种群个体数时取2。\n"
#define TOURNAMENT_DOC_REFERENCE                                                                   \
    "    [1] Miller B L, Goldberg D E. Genetic Algorithms, Tournament Selection, and the Effects " \
    "of\n"                                                                                         \
    "    Noise[J]. Complex Systems, 1995, 9(3): 193-212.\n"

namespace tournament {

// max(Tour, 1) competitors drawn by g() % N; a later one wins only with strictly greater
// fitness, so the earliest drawn of equal fitness wins and NaN never takes over. N >= 1.
template <class G>
inline int64_t pick(const double* FitnV, int64_t N, int Tour, G& g) {
    int64_t max_Idx = g() % N;
    for (int t = 1; t < Tour; ++t) {
        const int64_t idx = g() % N;
        if (FitnV[idx] > FitnV[max_Idx]) max_Idx = idx;
    }
    return max_Idx;
}

using Kernel = void (*)(const double* FitnV, int32_t* NewChrIx, int64_t N, int64_t Nsel, int Tour,
                        uint32_t randDelta, int Parallel);

// Tour: None means 2; int() of anything else; a size above Nind falls back to 2.
inline int64_t tour_size(PyObject* Tour, npy_intp Nind) {
    if (Tour == Py_None) return 2;
    orv::Ref t = orv::own(PyNumber_Long(Tour));
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(t.get(), &overflow);
    if (v == -1 && !overflow && PyErr_Occurred()) orv::throw_py();
    if (overflow > 0 || (overflow == 0 && v > Nind)) return 2;
    return overflow < 0 ? INT64_MIN : static_cast<int64_t>(v);
}

// (FitnV_N, Nsel, Tour=2, Parallel=False): the shared checks, the tournament size, the int32
// result, the seed, the working float64 fitness (the caller's column when it already is one).
template <Kernel kernel>
PyObject* front(PyObject* args, PyObject* kwargs, const char* fmt,
                const orv::selection::Messages& msgs) {
    namespace sel = orv::selection;
    PyObject *FitnV_N, *Nsel, *Tour = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "Tour", "Parallel", nullptr};
    orv::parse(args, kwargs, fmt, names, &FitnV_N, &Nsel, &Tour, &Parallel);

    sel::Call c = sel::begin(FitnV_N, Nsel, Parallel, msgs);
    sel::require_rows(c, msgs);
    const int64_t size = tour_size(Tour, c.fit.Nind);
    orv::Array NewChrIx = sel::indices(c.Nsel);
    const uint32_t randDelta = orv::draw_randDelta();
    orv::Array FitnV = orv::f64(c.fit.FitnV.get());
    sel::c_int(c.fit.Nind);
    sel::c_int(c.Nsel);
    const int T = sel::c_int(size);
    kernel(FitnV.f64(), NewChrIx.i32(), c.fit.Nind, c.Nsel, T, randDelta, c.Parallel);
    return NewChrIx.release();
}

}  // namespace tournament
