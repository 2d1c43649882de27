// Front-end steps the reference-point modules share (nichechoose, guidechoose): the host's
// typed-array errors, the module's own helpers looked up by name, the Parallel flag of the
// cosine helpers, and the objective matrix in minimisation form.
//
//   typed(obj, ndim, name, c_order)  obj as a float64 view of `ndim` dimensions, refused with
//                                    the host's buffer errors (a copy in C order when the
//                                    layout is free and obj is not C-contiguous).
//   helper_mode(Parallel)            Parallel * 1 as a mode: 0 serial, any other integer
//                                    parallel (None: the host's TypeError).
//   own_global(module, name)         the module's global `name` as its namespace holds it now.
//   as_float64(obj)                  obj as a float64 C-contiguous array: the object itself
//                                    when it already is one (a non-array without `attr` fails
//                                    with the host's AttributeError).
//   minimisation_form(...)           ObjV converted, times maxormins (int32) when given.
//   helper_argument(A), matrix(v)    a cosine helper's matrix as C-contiguous float64, and the
//                                    test that it is a matrix.
//   unit_rows(A, mode)               the rows of A scaled to unit length, a new array.
//   product_with_transpose(a, b, mode)  a @ b.T, each entry summed in index order.
#pragma once
#include "support/orvalin.hpp"
#include "_family_weighcore.hpp"
#include "_matrix_normalize.hpp"
#include "_family_cosines.hpp"

#include <initializer_list>

#define ORV_TEXT_REF_ROWS "refPoint must have at least one row. (参考点矩阵refPoint至少要有一行。)"

namespace reference {

using orv::fail;
using orv::kAny;
using orv::Ref;
using orv::View;

using orv::as_array;

// The name the host's buffer errors give an element type.
inline const char* element_name(PyArrayObject* a) {
    switch (PyArray_TYPE(a)) {
        case NPY_BOOL: return "bool";
        case NPY_INT8: return "signed char";
        case NPY_UINT8: return "unsigned char";
        case NPY_INT16: return "short";
        case NPY_UINT16: return "unsigned short";
        case NPY_INT32: return "int";
        case NPY_UINT32: return "unsigned int";
        case NPY_INT64: return "long";
        case NPY_UINT64: return "unsigned long";
        case NPY_FLOAT16: return "npy_half";
        case NPY_FLOAT32: return "float";
        case NPY_FLOAT64: return "double";
        case NPY_LONGDOUBLE: return "long double";
        case NPY_COMPLEX64: return "float complex";
        case NPY_COMPLEX128: return "double complex";
        case NPY_OBJECT: return "Python object";
        default: return PyArray_DESCR(a)->typeobj->tp_name;
    }
}

inline void require_ndarray(PyObject* obj, const char* name) {
    if (!PyArray_Check(obj)) orv::not_an_ndarray(name, obj);
}

// obj read as a typed float64 array of `ndim` dimensions: no array is TypeError; a wrong
// number of dimensions, another element type (or byte order) or, with c_order, a layout other
// than C order is ValueError. Without c_order any layout serves: the view is then a C-ordered
// copy of it.
inline View<double> typed(PyObject* obj, int ndim, const char* name, bool c_order) {
    require_ndarray(obj, name);
    PyArrayObject* a = as_array(obj);
    if (PyArray_NDIM(a) != ndim) orv::ndim_error(ndim, PyArray_NDIM(a));
    if (PyArray_TYPE(a) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(a))
        orv::dtype_mismatch(element_name(a));
    if (c_order && !PyArray_IS_C_CONTIGUOUS(a))
        orv::fail_as(PyExc_ValueError, "ndarray is not C-contiguous");
    return orv::take<double>(obj);
}

// Parallel * 1 as the cosine helpers read it: any integer value other than 0 runs threaded.
inline orv::Mode helper_mode(PyObject* Parallel) {
    Ref one = orv::py_int(1);
    Ref product = orv::own(PyNumber_Multiply(Parallel, one.get()));
    Ref v = orv::int_value(product.get());
    return orv::truth(PyObject_IsTrue(v.get())) ? orv::Mode::parallel : orv::Mode::serial;
}

// obj as a C-contiguous float64 array (the object itself when it already is one); an object
// that is no array must at least have `attr` (the host's AttributeError otherwise).
inline View<double> as_float64(PyObject* obj, const char* attr) {
    if (!PyArray_Check(obj)) {
        Ref probe = orv::own(PyObject_GetAttrString(obj, attr));
    }
    return orv::take<double>(obj);
}

// obj.shape[i] of a view: the host's IndexError beyond its dimensions.
inline npy_intp extent(const View<double>& v, int i) {
    if (v.ndim() <= i) orv::tuple_index_error();
    return v.dim(i);
}

// The objective matrix the selection works on: ObjV made C-contiguous float64; with maxormins
// (a 1-D array of ObjV.shape[1] entries, else msg_maxormins) a new matrix of
// int32(maxormins)[j] * ObjV[i][j]; the result must be a matrix (the host's buffer error,
// raised here, before any later argument is converted).
inline View<double> minimisation_form(PyObject* ObjV, PyObject* maxormins, orv::Mode mode,
                                      const char* msg_maxormins) {
    View<double> X = as_float64(ObjV, "flags");
    if (maxormins == Py_None) {
        if (X.ndim() != 2) orv::ndim_error(2, X.ndim());
        return X;
    }
    if (!PyArray_Check(maxormins) || PyArray_NDIM(as_array(maxormins)) != 1) fail(msg_maxormins);
    if (PyArray_DIM(as_array(maxormins), 0) != extent(X, 1)) fail(msg_maxormins);
    View<int32_t> mm = orv::take<int32_t>(maxormins, {kAny}, msg_maxormins);
    if (X.ndim() != 2) orv::ndim_error(2, X.ndim());
    if (mm.dim(0) != X.dim(1)) fail(msg_maxormins);
    const npy_intp N = X.dim(0), M = X.dim(1);
    View<double> out = orv::result<double>({N, M});
    weighcore::m_mul_row_int(X.data(), mm.data(), out.data(), N, M, mode);
    return out;
}

// A cosine helper's matrix as C-contiguous float64 (the object itself when it already is one):
// converted first, its extents checked by matrix() once every argument is converted. A vector
// fails where its second extent is read (IndexError), a matrix of more dimensions with the
// host's buffer error.
inline View<double> helper_argument(PyObject* A) {
    return as_float64(A, "dtype");
}

inline void matrix(const View<double>& v) {
    extent(v, 1);
    if (v.ndim() != 2) orv::ndim_error(2, v.ndim());
}

// The unit rows of A as a new array.
inline View<double> unit_rows(const View<double>& A, orv::Mode mode) {
    View<double> unit = orv::result<double>({A.dim(0), A.dim(1)});
    matrix_normalize::_matrix_normalize(A.data(), unit.data(), A.dim(0), A.dim(1), mode);
    return unit;
}

// a @ b.T for two matrices of unit rows: the cosines, summed in index order (NumPy's error
// when the column counts differ).
inline View<double> product_with_transpose(const View<double>& a, const View<double>& b,
                                           orv::Mode mode) {
    const npy_intp k = a.dim(1);
    if (b.dim(1) != k) {
        PyErr_Format(PyExc_ValueError,
                     "matmul: Input operand 1 has a mismatch in its core dimension 0, with gufunc "
                     "signature (n?,k),(k,m?)->(n?,m?) (size %zd is different from %zd)",
                     static_cast<Py_ssize_t>(b.dim(1)), static_cast<Py_ssize_t>(k));
        orv::throw_py();
    }
    View<double> C = orv::result<double>({a.dim(0), b.dim(0)});
    orv::Status status;
    cosines::row_products(a.data(), b.data(), C.data(), a.dim(0), b.dim(0), k, mode, status);
    orv::raise_if_failed(status);
    return C;
}

}  // namespace reference
