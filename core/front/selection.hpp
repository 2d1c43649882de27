// The front-end steps the selection operators share. Every operator takes (FitnV_N, Nsel,
// <slot 2>, <slot 3>) and returns a 1-D array of row indices; each module's file calls these
// steps in its own check order with its own messages.
//
//   ORV_TEXT_*                the texts of the shared checks, for ORV_MSG(<module>, ...).
//   ORV_DOC_*                 shared paragraphs of the usage texts.
//   FitnVMessages             a module's three FitnV_N messages, filled from its own list.
//   population(obj, msgs)     FitnV_N -> the population size: a positive int, or the rows of an
//                             ndarray with ndim 2 and shape[1] 1 (nothing read but the shape;
//                             INT64_MAX for an int beyond 64 bits).
//   fitness_column(obj)       the fitness column in use: the array FitnV_N itself, or for an int
//                             a new (N, 1) float64 column of ones (numpy.ones' conversion of
//                             the shape and its errors).
//   size_object(obj, n)       the population size as a host int, for sizes handed on to NumPy.
//   nsel(obj, msg)            Nsel: a host int >= 1, else msg (INT64_MAX beyond 64 bits); only
//                             a check: where a size goes to NumPy the object itself goes.
//   tour_size(obj, Nind)      the tournament size: None means 2, int() of anything else, a size
//                             above Nind falls back to 2.
//   running_sums(FitnV)       numpy.cumsum(FitnV), in the element type NumPy sums in (a
//                             subclass's own cumsum is called; an ndarray's is summed here).
//   indices(n)                the int32 result vector of n entries, without initial values:
//                             numpy.empty(n, dtype=int32) for a host object n (NumPy's own
//                             conversion and errors for a bool or a size beyond its limits),
//                             or made directly for a count the front end computed.
//   converted(obj, ...)       obj as a C-contiguous float64 array now (its conversion errors
//                             here); its view is taken again, with no conversion, once no
//                             more Python code runs.
// The seed is orv::draw_randDelta(), drawn by each module where its order of steps says.
//
// Two pairs of members whose front ends are the same step for step, and differ only in their
// messages and kernel, share one whole front end, given a table (each member's file holds its
// messages, its table and its usage text):
//   wheel(Wheel, args, kwargs)      wheelpick, spokepick: (FitnV_N, Nsel, params2, Parallel),
//                                   the kernel given the running sums.
//   tournament(Tournament, ...)     tour, eliteduel: (FitnV_N, Nsel, Tour, Parallel), the
//                                   kernel given the fitness column and the tournament size.
#pragma once
#include "support/orvalin.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#define ORV_TEXT_FITNV_INT                                                            \
    "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. " \
    "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)"
#define ORV_TEXT_FITNV_SHAPE                                          \
    "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. " \
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)"
#define ORV_TEXT_FITNV_TYPE                                                  \
    "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. " \
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)"
#define ORV_TEXT_NSEL                                   \
    "Nsel must be an integer and be or bigger than 1. " \
    "(要选择的个体数Nsel必须是int类型而且要不小于1。)"
#define ORV_TEXT_FITNV_EMPTY "FitnV_N must have at least one row. (输入参数FitnV_N至少要有一行。)"

#define ORV_DOC_FITNV_N                                                                    \
    "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n" \
    "               int  - 或者为种群个体数N，此时视为N个适应度均为1的个体。\n"
#define ORV_DOC_NSEL "    Nsel     : int - 要选择的个体数目，可以大于种群个体数。\n"
#define ORV_DOC_IGNORED(slot) "    " slot "  : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
#define ORV_DOC_SELECT_PARALLEL \
    "    Parallel : bool - (可选参数)是否并行选择，缺省或为None时为False。\n"
#define ORV_DOC_NEWCHRIX "    NewChrIx : array - 被选中的个体在种群中的索引(int32一维数组)。\n"
#define ORV_DOC_TOUR                                                                             \
    "    Tour     : int - (可选参数)锦标赛的规模，即每次参与比较的个体数，缺省或为None时为2；\n" \
    "               大于种群个体数时取2。\n"
#define ORV_DOC_TOUR_REFERENCE                                                                     \
    "    [1] Miller B L, Goldberg D E. Genetic Algorithms, Tournament Selection, and the Effects " \
    "of\n"                                                                                         \
    "    Noise[J]. Complex Systems, 1995, 9(3): 193-212.\n"

namespace selection {

// The messages of the FitnV_N check, in the order it tries them.
struct FitnVMessages {
    const char* FitnV_int;    // an int FitnV_N of 0 or less
    const char* FitnV_shape;  // an array FitnV_N that is not n x 1
    const char* FitnV_type;   // neither an int nor an array
};

inline int64_t population(PyObject* FitnV_N, const FitnVMessages& m) {
    if (PyLong_Check(FitnV_N)) {
        const int64_t v = orv::saturated_int(FitnV_N);
        if (v <= 0) orv::fail(m.FitnV_int);
        return v;
    }
    if (PyArray_Check(FitnV_N)) {
        auto* a = reinterpret_cast<PyArrayObject*>(FitnV_N);
        if (PyArray_NDIM(a) != 2 || PyArray_DIM(a, 1) != 1) orv::fail(m.FitnV_shape);
        return PyArray_DIM(a, 0);
    }
    orv::fail(m.FitnV_type);
}

// Call after population(): FitnV_N is then a positive int or an n x 1 array.
inline orv::Ref fitness_column(PyObject* FitnV_N) {
    if (!PyLong_Check(FitnV_N)) return orv::Ref::borrow(FitnV_N);
    // numpy.ones((FitnV_N, 1)): numpy.empty of that shape, then every element 1
    orv::Ref shape = orv::own(Py_BuildValue("(Oi)", FitnV_N, 1));
    orv::Ref ones = orv::empty(shape.get(), NPY_DOUBLE);
    auto* a = reinterpret_cast<PyArrayObject*>(ones.get());
    double* p = static_cast<double*>(PyArray_DATA(a));
    for (npy_intp i = 0, n = PyArray_SIZE(a); i < n; ++i) p[i] = 1.0;
    return ones;
}

inline orv::Ref size_object(PyObject* FitnV_N, int64_t n) {
    return PyLong_Check(FitnV_N) ? orv::Ref::borrow(FitnV_N) : orv::py_int(n);
}

inline int64_t nsel(PyObject* Nsel, const char* msg) {
    if (!PyLong_Check(Nsel)) orv::fail(msg);
    const int64_t v = orv::saturated_int(Nsel);
    if (v < 1) orv::fail(msg);
    return v;
}

// int(Tour) may run the caller's code: sizes read before it are only good for checks.
inline int64_t tour_size(PyObject* Tour, int64_t Nind) {
    if (Tour == Py_None) return 2;
    orv::Ref t = orv::own(PyNumber_Long(Tour));
    const int64_t v = orv::saturated_int(t.get());
    return v > Nind ? 2 : v;
}

// A fitness column the front end reads itself, in place of a NumPy function on it: an ndarray
// (not a subclass, whose methods NumPy would call) of native, aligned float64 with n rows and
// one column, any stride. Empty (false) for any other object.
struct Column {
    const char* data = nullptr;
    npy_intp rows = -1, stride = 0;

    explicit operator bool() const { return rows >= 0; }
    double operator[](npy_intp i) const {
        return *reinterpret_cast<const double*>(data + i * stride);
    }
};

inline Column float64_column(PyObject* obj) {
    if (!PyArray_CheckExact(obj)) return {};
    auto* a = reinterpret_cast<PyArrayObject*>(obj);
    if (PyArray_TYPE(a) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(a) || !PyArray_ISALIGNED(a) ||
        PyArray_NDIM(a) != 2 || PyArray_DIM(a, 1) != 1)
        return {};
    return {static_cast<const char*>(PyArray_DATA(a)), PyArray_DIM(a, 0), PyArray_STRIDE(a, 0)};
}

// numpy.cumsum(FitnV). A subclass goes through numpy.cumsum, which calls its own methods. A
// float64_column is summed here, left to right as NumPy's accumulation adds, unless the total
// is not finite (then NumPy sums it again, with its floating-point warnings); other ndarrays
// go to NumPy's cumsum of the flattened array, which chooses the element type.
inline orv::Ref running_sums(PyObject* FitnV) {
    if (!PyArray_CheckExact(FitnV)) {
        orv::Ref np = orv::numpy();
        return orv::own(PyObject_CallMethod(np.get(), "cumsum", "(O)", FitnV));
    }
    if (const Column f = float64_column(FitnV)) {
        orv::View<double> sums = orv::result<double>({f.rows});
        double* out = sums.data();
        double s = 0.0;
        for (npy_intp i = 0; i < f.rows; ++i) out[i] = s = i == 0 ? f[0] : s + f[i];
        if (f.rows == 0 || std::isfinite(s)) return orv::Ref(sums.release());
    }
    auto* a = reinterpret_cast<PyArrayObject*>(FitnV);
    orv::Ref flat = orv::own(PyArray_Ravel(a, NPY_CORDER));
    return orv::own(PyArray_CumSum(reinterpret_cast<PyArrayObject*>(flat.get()), 0, NPY_NOTYPE,
                                   nullptr));
}

inline orv::View<int32_t> indices(int64_t n) {
    return orv::result<int32_t>({static_cast<npy_intp>(n)});
}

inline orv::View<int32_t> indices(PyObject* n) {
    return orv::adopt<int32_t>(orv::empty(n, NPY_INT32), {orv::kAny},
                               "array creation failed");
}

inline orv::Array converted(PyObject* obj) {
    return orv::take<double>(obj).array();
}
inline orv::Array converted(PyObject* obj, std::initializer_list<npy_intp> extents,
                            const char* msg) {
    return orv::take<double>(obj, extents, msg).array();
}

// ---------------------------------------------------------------- whole front ends

// A member's messages, in the order its checks try them.
struct Messages {
    const char* Parallel;
    FitnVMessages FitnV;
    const char* Nsel;
    const char* empty;  // a fitness column without rows
};

// The checks both front ends open with, in order: Parallel, FitnV_N, Nsel, a column with rows.
struct Opened {
    orv::Mode mode;
    int64_t Nind;
    orv::Ref column;  // fitness_column(FitnV_N)
};
inline Opened opened(const Messages& m, PyObject* FitnV_N, PyObject* Nsel, PyObject* Parallel) {
    const orv::Mode mode = orv::parallel_mode(Parallel, m.Parallel);
    const int64_t Nind = population(FitnV_N, m.FitnV);
    orv::Ref column = fitness_column(FitnV_N);
    nsel(Nsel, m.Nsel);
    if (Nind < 1) orv::fail(m.empty);
    return {mode, Nind, std::move(column)};
}

// wheelpick and spokepick: the parser's format ("OO|OO:<name>"), the messages, the kernel
// over the running sums (cumfit, NewChrIx, N, Nsel, randDelta, mode).
struct Wheel {
    const char* format;
    Messages msgs;
    void (*kernel)(const double*, int32_t*, int64_t, int64_t, uint32_t, orv::Mode);
};

inline PyObject* wheel(const Wheel& m, PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    orv::parse(args, kwargs, m.format, names, &FitnV_N, &Nsel, &params2, &Parallel);

    const Opened c = opened(m.msgs, FitnV_N, Nsel, Parallel);
    const orv::Ref sums = running_sums(c.column.get());
    const uint32_t randDelta = orv::draw_randDelta();

    const orv::Array sums64 = converted(sums.get());
    // a subclass's own cumsum may give another length
    if (sums64.size() != c.Nind) orv::fail(m.msgs.FitnV.FitnV_shape);
    orv::View<int32_t> NewChrIx = indices(Nsel);  // NumPy takes Nsel as given
    const orv::View<double> cumfit = orv::take<double>(sums64.get());
    orv::c_int(cumfit.size());
    orv::c_int(NewChrIx.dim(0));
    m.kernel(cumfit.data(), NewChrIx.data(), cumfit.size(), NewChrIx.dim(0), randDelta, c.mode);
    return NewChrIx.release();
}

// tour and eliteduel: the parser's format ("OO|OO:<name>"), the messages, the kernel over the
// fitness column (FitnV, NewChrIx, N, Nsel, Tour, randDelta, mode).
struct Tournament {
    const char* format;
    Messages msgs;
    void (*kernel)(const double*, int32_t*, int64_t, int64_t, int, uint32_t, orv::Mode);
};

inline PyObject* tournament(const Tournament& m, PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *Tour = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "Tour", "Parallel", nullptr};
    orv::parse(args, kwargs, m.format, names, &FitnV_N, &Nsel, &Tour, &Parallel);

    const Opened c = opened(m.msgs, FitnV_N, Nsel, Parallel);
    const int64_t size = tour_size(Tour, c.Nind);
    orv::View<int32_t> NewChrIx = indices(Nsel);  // NumPy takes Nsel as given
    const uint32_t randDelta = orv::draw_randDelta();

    // the column as it is now: int(Tour) and the seed may have run the caller's code
    const orv::View<double> FitnV =
        orv::take<double>(c.column.get(), {orv::kAny, 1}, m.msgs.FitnV.FitnV_shape);
    if (FitnV.dim(0) < 1) orv::fail(m.msgs.empty);
    orv::c_int(FitnV.dim(0));
    orv::c_int(NewChrIx.dim(0));
    const int T = orv::c_int(size);
    m.kernel(FitnV.data(), NewChrIx.data(), FitnV.dim(0), NewChrIx.dim(0), T, randDelta, c.mode);
    return NewChrIx.release();
}

}  // namespace selection
