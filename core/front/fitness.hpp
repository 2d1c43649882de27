// Front-end steps the fitness modules share: the shape tests of ObjV and maxormins, the working
// column, the direction product, the CV checks and the feasibility rule, and the all-equal
// shortcut. Each module's file calls them in its own check order with its own messages.
//
// The working column and CV are first converted to float64 arrays (which can run Python
// code); the views the kernels read are taken from those arrays only after that, when no
// more Python code runs, and every size a kernel gets is read from its view.
#pragma once
#include "support/orvalin.hpp"
#include "_family_fitframe.hpp"
#include "_punish.hpp"

#include <algorithm>

// Texts the fitness modules share, for ORV_MSG(<module>, <text>).
#define ORV_TEXT_CV_DIM \
    "CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)"
#define ORV_TEXT_CV_ROWS \
    "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)"

// The ObjV, CV and maxormins paragraphs of their usage texts.
#define ORV_DOC_OBJV_CV_MAXORMINS                                                                 \
    "    ObjV      : array - 目标函数值矩阵(n行1列的Numpy ndarray)，n为种群规模。\n"              \
    "\n"                                                                                          \
    "    CV        : array - (可选参数)违反约束程度矩阵，行数等于种群规模，\n"                    \
    "                每一列对应一个约束，元素大于0表示违反了该约束。缺省或为None时不处理约束。\n" \
    "\n"                                                                                          \
    "    maxormins : array - (可选参数)只含一个元素的一维数组，1表示最小化目标，\n"               \
    "                -1表示最大化目标。缺省或为None时表示最小化。\n"

namespace fitness {

using orv::Ref;
using orv::View;

// A NumPy array (subclasses too) of two dimensions with exactly one column.
inline bool is_column(PyObject* ObjV) {
    if (!PyArray_Check(ObjV)) return false;
    auto* a = reinterpret_cast<PyArrayObject*>(ObjV);
    return PyArray_NDIM(a) == 2 && PyArray_DIM(a, 1) == 1;
}

// A NumPy array (subclasses too) of one dimension with exactly one element.
inline bool is_single(PyObject* maxormins) {
    if (!PyArray_Check(maxormins)) return false;
    auto* a = reinterpret_cast<PyArrayObject*>(maxormins);
    return PyArray_NDIM(a) == 1 && PyArray_DIM(a, 0) == 1;
}

// The number of rows of an array as it is now (0 for one without dimensions), for checks.
inline npy_intp rows(const Ref& array) {
    auto* a = reinterpret_cast<PyArrayObject*>(array.get());
    return PyArray_NDIM(a) > 0 ? PyArray_DIM(a, 0) : 0;
}

// obj as a C-contiguous float64 array of its own class: a subclass stays one, so what is
// handed on to Python (a product, the whole-array steps of exponfit) behaves as that class
// does. `extra` adds NumPy requirements (a copy, writability).
inline Ref float_array(PyObject* obj, int extra) {
    const int flags = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_NOTSWAPPED |
                      NPY_ARRAY_FORCECAST | extra;
    const Ref held = orv::hold_objects(Ref::borrow(obj));
    return orv::own(PyArray_FromAny(held.get(), PyArray_DescrFromType(NPY_DOUBLE), 0, 0, flags,
                                    nullptr));
}

// ObjV as float64, converted only when it is not already (the same array otherwise).
inline Ref float_column(PyObject* ObjV) {
    return float_array(ObjV, 0);
}

// ObjV as a private float64 copy, for a working column the steps write into.
inline Ref float_copy(PyObject* ObjV) {
    return float_array(ObjV, NPY_ARRAY_ENSURECOPY);
}

// maxormins * work as NumPy broadcasts it (or as a subclass's own arithmetic makes it), made
// a writable C-contiguous float64 array (a product of another dtype, complex or object say,
// is converted so the rule can read it as doubles). Anything but an n x 1 column fails with
// `msg`: the kernels read the product as the working column, with its own number of rows.
inline Ref direction_product(PyObject* maxormins, const Ref& work, const char* msg) {
    Ref p = orv::own(PyNumber_Multiply(maxormins, work.get()));
    Ref product = float_array(p.get(), NPY_ARRAY_WRITEABLE);
    auto* a = reinterpret_cast<PyArrayObject*>(product.get());
    if (PyArray_NDIM(a) != 2 || PyArray_DIM(a, 1) != 1) orv::fail(msg);
    return product;
}

// CV.ndim must be 2 and CV.shape[0] must be Nind; CV gets no type test, so an object without
// those attributes fails with the host's own error.
inline void check_CV(PyObject* CV, npy_intp Nind, const char* msg_dim, const char* msg_rows) {
    Ref nd = orv::own(PyObject_GetAttrString(CV, "ndim"));
    Ref two = orv::py_int(2);
    if (orv::rich_compare(nd.get(), two.get(), Py_NE)) orv::fail(msg_dim);
    if (orv::shape_at(CV, 0) != Nind) orv::fail(msg_rows);
}

// The feasibility rule on the working column (written in place) from a CV view: CV must
// have the column's rows (else `msg_rows`). Runs no Python code.
inline void penalize(const View<double>& work, const View<double>& cv, const char* msg_rows) {
    if (!cv.has({work.dim(0), orv::kAny})) orv::fail(msg_rows);
    orv::Status status;
    punish::modifyObjV(work.data(), cv.data(), work.dim(0), 1, cv.dim(1), status);
    orv::raise_if_failed(status);
}

// The same where the rule's sizes are handed over as C ints: the rows, the one objective
// column and the constraint columns are each converted first (the host's "value too large to
// convert to int" beyond that range).
inline void penalize_int_sizes(const View<double>& work, const View<double>& cv,
                               const char* msg_rows) {
    if (!cv.has({work.dim(0), orv::kAny})) orv::fail(msg_rows);
    orv::c_int(work.dim(0));
    orv::c_int(cv.dim(1));
    penalize(work, cv, msg_rows);
}

// Reads work[0] through the host only to raise what it raises for a column with no rows (the
// array's own IndexError); the item is not needed.
inline void raise_for_no_first_row(PyObject* work) {
    Ref first(PySequence_GetItem(work, 0));
    if (!first) orv::throw_py();
}

// Every value of the working column equals the first one (NaN equals nothing). A column with
// no rows has no first value: the column as Python sees it (`work_array`, a subclass say;
// the view's own array by default) raises its own IndexError.
inline bool all_equal(const View<double>& work, PyObject* work_array = nullptr) {
    const npy_intp n = work.dim(0);
    if (n == 0) {
        raise_for_no_first_row(work_array ? work_array : work.get());
        return true;
    }
    return fitframe::all_equal(work.data(), n);
}

// A new Nind x 1 float64 column of ones.
inline PyObject* ones_column(npy_intp Nind) {
    View<double> r = orv::result<double>({Nind, 1});
    std::fill_n(r.data(), r.size(), 1.0);
    return r.release();
}

}  // namespace fitness
