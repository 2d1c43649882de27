// The front-end steps the real-valued recombinations share (midblend, rayblend, spreadblend,
// bellblend); each module's file calls them in its own check order with its own messages.
//
//   ORV_TEXT_*                    the shared texts, for ORV_MSG(<module>, ...).
//   extents(OldChrom, msg)        Nind and Lind from one read of OldChrom.shape, as C ints;
//                                 more than two entries fail with msg, fewer are the host's
//                                 IndexError.
//   rate(obj, msg)                the rate: None means 0.7; below 0 or above 1 by the host's
//                                 comparisons fails with msg (NaN passes); returns the object,
//                                 converted later by orv::host_float.
//   vector(n, value)              a new float64 vector of n entries, each `value`.
//   scalar_in(obj, lo, hi)        obj < lo or obj > hi by the host's comparisons is false
//                                 (NaN passes).
// Half_N is read by front/pairing.hpp.
#pragma once
#include "support/orvalin.hpp"
#include "front/pairing.hpp"

#include <cstdint>

#define ORV_TEXT_PARALLEL_SPACED \
    "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)"
#define ORV_TEXT_RECOPT "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)"
#define ORV_TEXT_XOVR "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)"
#define ORV_TEXT_HALF_N "Half_N error. (传入参数Half_N有误，详见API文档。)"
#define ORV_TEXT_MATRIX                                  \
    "OldChrom must be a matrix with 2 dimensions. "      \
    "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)"

// The factor messages of midblend and rayblend, which name the module in their Chinese text.
#define ORV_TEXT_ALPHA_VALUE(module) \
    "The value of Alpha is illegal. (输入参数Alpha的值不合法，详见" #module "帮助文档。)"
#define ORV_TEXT_ALPHA(module) "Alpha illegal. (输入参数Alpha不合法，详见" #module "帮助文档。)"
#define ORV_TEXT_ALPHA_ELEMENTS(module) \
    "Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见" #module "帮助文档。)"

namespace blend {

struct Extents {
    int Nind, Lind;
};

inline Extents extents(PyObject* OldChrom, const char* msg) {
    orv::Ref shape = orv::shape_of(OldChrom);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) orv::throw_py();
    if (n > 2) orv::fail(msg);
    int e[2];
    for (int i = 0; i < 2; ++i) {
        orv::Ref item = orv::own(PySequence_GetItem(shape.get(), i));
        const Py_ssize_t v = PyNumber_AsSsize_t(item.get(), PyExc_OverflowError);
        if (v == -1 && PyErr_Occurred()) orv::throw_py();
        e[i] = orv::c_int(v);
    }
    return {e[0], e[1]};
}

inline orv::Ref rate(PyObject* obj, const char* msg) {
    if (obj == Py_None) return orv::own(PyFloat_FromDouble(0.7));
    if (orv::compare_int(obj, 0, Py_LT) || orv::compare_int(obj, 1, Py_GT)) orv::fail(msg);
    return orv::Ref::borrow(obj);
}

inline bool scalar_in(PyObject* obj, double lo, double hi) {
    orv::Ref l = orv::own(PyFloat_FromDouble(lo)), h = orv::own(PyFloat_FromDouble(hi));
    return !orv::truth(PyObject_RichCompareBool(obj, l.get(), Py_LT)) &&
           !orv::truth(PyObject_RichCompareBool(obj, h.get(), Py_GT));
}

inline orv::View<double> vector(int64_t n, double value) {
    orv::View<double> v = orv::result<double>({n});
    double* d = v.data();
    for (int64_t j = 0; j < n; ++j) d[j] = value;
    return v;
}

}  // namespace blend
