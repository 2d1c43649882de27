// The frame the one-objective fitness functions share: the shape tests of ObjV and
// maxormins, the direction product, the CV checks with the feasibility rule, and the
// all-equal shortcut. Messages stay with each module; these helpers only take them.
#pragma once
#include "support/orvalin.hpp"
#include "_punish.hpp"

// Messages the three fitness modules share, for module `mod` (a string literal).
#define FITFRAME_MSG_MAXORMINS(mod) \
    "error in " mod                 \
    ": maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)"
#define FITFRAME_MSG_CV_DIM(mod)         \
    "error in " mod                      \
    ": CV must be a 2-D Numpy ndarray. " \
    "(违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)"
#define FITFRAME_MSG_CV_ROWS(mod) \
    "error in " mod               \
    ": CV and ObjV disagree. "    \
    "(违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)"

// The ObjV, CV and maxormins paragraphs of their usage texts.
#define FITFRAME_DOC_OBJV_CV_MAXORMINS                                                            \
    "    ObjV      : array - 目标函数值矩阵(n行1列的Numpy ndarray)，n为种群规模。\n"              \
    "\n"                                                                                          \
    "    CV        : array - (可选参数)违反约束程度矩阵，行数等于种群规模，\n"                    \
    "                每一列对应一个约束，元素大于0表示违反了该约束。缺省或为None时不处理约束。\n" \
    "\n"                                                                                          \
    "    maxormins : array - (可选参数)只含一个元素的一维数组，1表示最小化目标，\n"               \
    "                -1表示最大化目标。缺省或为None时表示最小化。\n"

namespace fitframe {

using orv::Array;
using orv::Ref;

// A NumPy array (subclasses too) of two dimensions with exactly one column.
inline bool is_column(PyObject* ObjV) {
    if (!PyArray_Check(ObjV)) return false;
    PyArrayObject* a = reinterpret_cast<PyArrayObject*>(ObjV);
    return PyArray_NDIM(a) == 2 && PyArray_DIM(a, 1) == 1;
}

// A NumPy array (subclasses too) of one dimension with exactly one element.
inline bool is_single(PyObject* maxormins) {
    if (!PyArray_Check(maxormins)) return false;
    PyArrayObject* a = reinterpret_cast<PyArrayObject*>(maxormins);
    return PyArray_NDIM(a) == 1 && PyArray_DIM(a, 0) == 1;
}

// maxormins * ObjV as NumPy broadcasts it, made a C-contiguous float64 column (a product of
// another dtype, complex or object say, is converted so the rule can read it as doubles).
inline Array direction_product(PyObject* maxormins, PyObject* ObjV) {
    Ref p = orv::own(PyNumber_Multiply(maxormins, ObjV));
    return orv::f64(p.get());
}

// CV.ndim must be 2 and CV.shape[0] must be Nind; CV gets no type test, so an object without
// those attributes fails with the host's own error.
inline void check_CV(PyObject* CV, npy_intp Nind, const char* msg_dim, const char* msg_rows) {
    Ref nd = orv::own(PyObject_GetAttrString(CV, "ndim"));
    Ref two = orv::own(PyLong_FromLong(2));
    if (orv::ok(PyObject_RichCompareBool(nd.get(), two.get(), Py_NE))) orv::fail(msg_dim);
    if (orv::shape_at(CV, 0) != Nind) orv::fail(msg_rows);
}

// The feasibility rule on the working column `work` (Nind doubles, written in place) from a
// checked CV, read through a C-contiguous float64 view (copied only when it differs).
inline void penalize(double* work, npy_intp Nind, PyObject* CV, const char* msg_dim,
                     const char* msg_rows) {
    Array cv = orv::f64(CV);
    if (cv.ndim() != 2) orv::fail(msg_dim);
    if (cv.dim(0) != Nind) orv::fail(msg_rows);
    if (!modifyObjV(work, cv.f64(), Nind, 1, cv.dim(1))) {
        PyErr_NoMemory();
        orv::throw_py();
    }
}

// Every value equals the first one (NaN equals nothing). A column with no rows has no first
// value and fails with the array's own IndexError.
inline bool all_equal(const Array& work) {
    const npy_intp n = work.dim(0);
    if (n == 0) orv::own(PySequence_GetItem(work.get(), 0));
    const double* v = work.f64();
    for (npy_intp i = 0; i < n; ++i)
        if (!(v[i] == v[0])) return false;
    return true;
}

// A new Nind x 1 float64 column of ones.
inline PyObject* ones_column(npy_intp Nind) {
    Array r = orv::empty({Nind, 1}, NPY_DOUBLE);
    double* p = r.f64();
    for (npy_intp i = 0; i < Nind; ++i) p[i] = 1.0;
    return r.release();
}

}  // namespace fitframe
