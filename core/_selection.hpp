// The calling convention of the selection operators: FitnV_N, Nsel, Parallel, their messages.
//
// Every selection operator takes (FitnV_N, Nsel, <slot 2>, <slot 3>) and returns a 1-D array of
// row indices. This header holds the front-end steps they share; each module states only its
// own messages (through ORV_SELECTION_MESSAGES) and its own work.
//
// API (namespace orv::selection):
//   Messages                  the module's prepared texts, one per shared check (plus `empty`).
//   ORV_SELECTION_MESSAGES(m) the standard table for module m ("error in m: ..."); a module with
//                             a message of its own overrides that field afterwards.
//   parallel(obj, msgs)       the Parallel rule: None/False -> 0, True -> 1, else msgs.Parallel.
//   fitness(obj, msgs)        FitnV_N -> Fitness{FitnV, Nind}: a positive int gives a new
//                             (N, 1) float64 column of ones (numpy.ones, so its errors are the
//                             host's), an ndarray with ndim 2 and shape[1] 1 is used as it is
//                             (any dtype, any layout); otherwise msgs.FitnV_int / FitnV_shape /
//                             FitnV_type, in that order.
//   population(obj, msgs)     FitnV_N -> the population size alone, with the same checks and
//                             messages as fitness() but no column built and nothing read but
//                             the shape (INT64_MAX for an int beyond 64 bits).
//   size_object(obj, n)       the population size as a host int: an int FitnV_N itself, else n
//                             (the rows population() gave), for sizes handed on to NumPy.
//   nsel(obj, msg)            Nsel: a host int >= 1, else `msg`; returns its value (INT64_MAX
//                             when it exceeds 64 bits).
//   begin(...)                the three checks above in the shared order (Parallel, FitnV_N,
//                             Nsel); pass Parallel = nullptr for operators without it.
//   require_rows(call, msgs)  rejects a fitness column with no rows (msgs.empty); call it after
//                             the checks and before the seed is drawn.
//   c_int(v)                  a size as a 32-bit int; OverflowError beyond that range.
//   running_sums(FitnV)       numpy.cumsum(FitnV), in the element type NumPy sums in
//                             (made C-contiguous float64 by the caller, after the seed).
//   indices(n)                the int32 result vector of n entries, without initial values.
//   ORV_SELECTION_DOC_*       shared paragraphs of the usage texts.
//   The seed is orv::draw_randDelta(), drawn by each module where its order of steps says.
#pragma once
#include "support/orvalin.hpp"

#include <climits>
#include <cstdint>

namespace orv::selection {

#define ORV_SELECTION_TEXT_PARALLEL \
    "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
#define ORV_SELECTION_TEXT_FITNV_INT                                                  \
    "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. " \
    "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)"
#define ORV_SELECTION_TEXT_FITNV_SHAPE                                \
    "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. " \
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)"
#define ORV_SELECTION_TEXT_FITNV_TYPE                                        \
    "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. " \
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)"
#define ORV_SELECTION_TEXT_NSEL                         \
    "Nsel must be an integer and be or bigger than 1. " \
    "(要选择的个体数Nsel必须是int类型而且要不小于1。)"
#define ORV_SELECTION_TEXT_EMPTY \
    "FitnV_N must have at least one row. (输入参数FitnV_N至少要有一行。)"

struct Messages {
    const char* Parallel;     // Parallel neither None nor a bool
    const char* FitnV_int;    // an int FitnV_N of 0 or less
    const char* FitnV_shape;  // an array FitnV_N that is not n x 1
    const char* FitnV_type;   // neither an int nor an array
    const char* Nsel;         // Nsel not an int, or below 1
    const char* empty;        // a fitness column with no rows
};

#define ORV_SELECTION_MSG(module, text) "error in " #module ": " text
#define ORV_SELECTION_MESSAGES(module)                                 \
    ::orv::selection::Messages {                                       \
        ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_PARALLEL),        \
            ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_FITNV_INT),   \
            ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_FITNV_SHAPE), \
            ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_FITNV_TYPE),  \
            ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_NSEL),        \
            ORV_SELECTION_MSG(module, ORV_SELECTION_TEXT_EMPTY)        \
    }

// Usage-text paragraphs the selection operators share (string literals, for PyDoc_STRVAR).
#define ORV_SELECTION_DOC_FITNV_N                                                          \
    "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n" \
    "               int  - 或者为种群个体数N，此时视为N个适应度均为1的个体。\n"
#define ORV_SELECTION_DOC_NSEL "    Nsel     : int - 要选择的个体数目，可以大于种群个体数。\n"
#define ORV_SELECTION_DOC_IGNORED(slot) \
    "    " slot "  : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
#define ORV_SELECTION_DOC_PARALLEL \
    "    Parallel : bool - (可选参数)是否并行选择，缺省或为None时为False。\n"
#define ORV_SELECTION_DOC_NEWCHRIX \
    "    NewChrIx : array - 被选中的个体在种群中的索引(int32一维数组)。\n"

inline int parallel(PyObject* Parallel, const Messages& m) {
    return parallel_flag(Parallel, m.Parallel);
}

// The fitness column in use and its number of rows.
struct Fitness {
    Array FitnV;
    npy_intp Nind = 0;
};

// numpy, bound by the module body.
inline PyObject* numpy() {
    PyObject* np = PyImport_AddModule("numpy");  // borrowed
    if (!np) throw_py();
    return np;
}

inline int64_t population(PyObject* FitnV_N, const Messages& m) {
    if (PyLong_Check(FitnV_N)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(FitnV_N, &overflow);
        if (v == -1 && !overflow && PyErr_Occurred()) throw_py();
        if (overflow < 0 || (overflow == 0 && v <= 0)) fail(m.FitnV_int);
        return overflow > 0 ? INT64_MAX : static_cast<int64_t>(v);
    }
    if (PyArray_Check(FitnV_N)) {
        auto* a = reinterpret_cast<PyArrayObject*>(FitnV_N);
        if (PyArray_NDIM(a) != 2 || PyArray_DIM(a, 1) != 1) fail(m.FitnV_shape);
        return PyArray_DIM(a, 0);
    }
    fail(m.FitnV_type);
}

inline Ref size_object(PyObject* FitnV_N, int64_t n) {
    return PyLong_Check(FitnV_N) ? Ref::borrow(FitnV_N) : own(PyLong_FromLongLong(n));
}

inline Fitness fitness(PyObject* FitnV_N, const Messages& m) {
    const int64_t n = population(FitnV_N, m);
    if (PyLong_Check(FitnV_N)) {
        Array ones(own(PyObject_CallMethod(numpy(), "ones", "((Oi))", FitnV_N, 1)).release());
        return {ones, PyArray_DIM(ones.arr(), 0)};
    }
    return {Array(Ref::borrow(FitnV_N).release()), n};
}

inline int64_t nsel(PyObject* Nsel, const char* msg) {
    if (!PyLong_Check(Nsel)) fail(msg);
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(Nsel, &overflow);
    if (v == -1 && !overflow && PyErr_Occurred()) throw_py();
    if (overflow < 0 || (overflow == 0 && v < 1)) fail(msg);
    return overflow > 0 ? INT64_MAX : static_cast<int64_t>(v);
}

// The values the shared checks leave behind.
struct Call {
    int Parallel = 0;
    Fitness fit;
    int64_t Nsel = 0;
};

// Parallel (skipped when null), FitnV_N, Nsel: the shared checks in their order.
inline Call begin(PyObject* FitnV_N, PyObject* Nsel, PyObject* Parallel, const Messages& m) {
    Call c;
    if (Parallel) c.Parallel = parallel(Parallel, m);
    c.fit = fitness(FitnV_N, m);
    c.Nsel = nsel(Nsel, m.Nsel);
    return c;
}

inline void require_rows(const Call& c, const Messages& m) {
    if (c.fit.Nind < 1) fail(m.empty);
}

inline int c_int(int64_t v) {
    if (v > INT_MAX || v < INT_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    return static_cast<int>(v);
}

inline Ref running_sums(const Array& FitnV) {
    return own(PyObject_CallMethod(numpy(), "cumsum", "(O)", FitnV.get()));
}

inline Array indices(int64_t n) {
    return empty({static_cast<npy_intp>(n)}, NPY_INT32);
}

}  // namespace orv::selection
