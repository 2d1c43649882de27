// NumPy arrays: contiguous working views, new results, shapes, the integer result switch.
#pragma once
#include "ref.hpp"

#include <numpy/arrayobject.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace orv {

// An owning reference known to hold an ndarray.
class Array : public Ref {
  public:
    Array() = default;
    explicit Array(PyObject* p) : Ref(p) {}
    PyArrayObject* arr() const { return reinterpret_cast<PyArrayObject*>(p_); }
    int ndim() const { return PyArray_NDIM(arr()); }
    npy_intp dim(int i) const { return PyArray_DIM(arr(), i); }
    npy_intp size() const { return PyArray_SIZE(arr()); }
    template <class T>
    T* data() const {
        return static_cast<T*>(PyArray_DATA(arr()));
    }
    double* f64() const { return data<double>(); }
    int32_t* i32() const { return data<int32_t>(); }
};

// A C-contiguous, aligned array of `type` holding `obj`: the object itself when it already is
// one, otherwise a converted copy; `copy` forces a private copy (for kernels that write).
inline Array as_array(PyObject* obj, int type, bool copy = false) {
    int flags = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_FORCECAST;
    if (copy) flags |= NPY_ARRAY_ENSURECOPY;
    PyObject* a = PyArray_FromAny(obj, PyArray_DescrFromType(type), 0, 0, flags, nullptr);
    if (!a) throw_py();
    return Array(a);
}
inline Array f64(PyObject* obj) {
    return as_array(obj, NPY_DOUBLE);
}
inline Array f64_copy(PyObject* obj) {
    return as_array(obj, NPY_DOUBLE, true);
}
inline Array i32(PyObject* obj) {
    return as_array(obj, NPY_INT32);
}
inline Array i32_copy(PyObject* obj) {
    return as_array(obj, NPY_INT32, true);
}

// A new C-contiguous array without initial values.
inline Array empty(std::initializer_list<npy_intp> dims, int type) {
    PyObject* a =
        PyArray_EMPTY(static_cast<int>(dims.size()), const_cast<npy_intp*>(dims.begin()), type, 0);
    if (!a) throw_py();
    return Array(a);
}
inline Array zeros(std::initializer_list<npy_intp> dims, int type) {
    PyObject* a =
        PyArray_ZEROS(static_cast<int>(dims.size()), const_cast<npy_intp*>(dims.begin()), type, 0);
    if (!a) throw_py();
    return Array(a);
}

// The tuple `obj.shape`, read through the host (an object without one raises its own error).
inline Ref shape_of(PyObject* obj) {
    return own(PyObject_GetAttrString(obj, "shape"));
}

// Entry i of `obj.shape`, as the host indexes it (IndexError when there is none).
inline npy_intp shape_at(PyObject* obj, Py_ssize_t i) {
    Ref shape = shape_of(obj);
    Ref item = own(PySequence_GetItem(shape.get(), i));
    Py_ssize_t v = PyNumber_AsSsize_t(item.get(), PyExc_OverflowError);
    if (v == -1 && PyErr_Occurred()) throw_py();
    return v;
}

// Entry i of `obj.shape` as a C int, for kernels that count in 32 bits; the host's
// "value too large to convert to int" when it does not fit.
inline int shape_at_int(PyObject* obj, Py_ssize_t i) {
    const npy_intp v = shape_at(obj, i);
    if (v > INT32_MAX || v < INT32_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    return static_cast<int>(v);
}

// len(obj.shape): the number of dimensions the object reports.
inline Py_ssize_t shape_len(PyObject* obj) {
    Ref shape = shape_of(obj);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) throw_py();
    return n;
}

// True when `a` is a rows x cols matrix (after a conversion, to be sure of what a kernel reads).
inline bool is_matrix(const Array& a, npy_intp rows, npy_intp cols) {
    return a.ndim() == 2 && a.dim(0) == rows && a.dim(1) == cols;
}

// `rows, cols = obj.shape`, with the host's unpacking errors.
struct Shape2 {
    npy_intp rows, cols;
};
inline Shape2 shape2(PyObject* obj) {
    Ref shape = shape_of(obj);
    Ref seq = own(PySequence_Tuple(shape.get()));
    Py_ssize_t n = PyTuple_GET_SIZE(seq.get());
    if (n < 2) {
        PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected 2, got %zd)", n);
        throw_py();
    }
    if (n > 2) fail_as(PyExc_ValueError, "too many values to unpack (expected 2)");
    npy_intp v[2];
    for (int i = 0; i < 2; ++i) {
        v[i] = PyNumber_AsSsize_t(PyTuple_GET_ITEM(seq.get(), i), PyExc_OverflowError);
        if (v[i] == -1 && PyErr_Occurred()) throw_py();
    }
    return {v[0], v[1]};
}

// double -> int32 with a defined result everywhere: truncation toward zero, NaN and values
// outside the int32 range give INT32_MIN (what the x86-64 conversion instruction yields).
inline int32_t to_i32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// The integer result switch: where no kind is 0, the float64 result is returned as an int32
// copy; otherwise the result itself.
inline PyObject* integer_switch(Array result, const int32_t* kinds, npy_intp nvar) {
    for (npy_intp j = 0; j < nvar; ++j)
        if (kinds[j] == 0) return result.release();
    Array out(PyArray_NewLikeArray(result.arr(), NPY_CORDER, PyArray_DescrFromType(NPY_INT32), 1));
    if (!out) throw_py();
    const double* src = result.f64();
    int32_t* dst = out.i32();
    const npy_intp n = result.size();
    for (npy_intp k = 0; k < n; ++k) dst[k] = to_i32(src[k]);
    return out.release();
}

}  // namespace orv
