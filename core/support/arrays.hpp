// NumPy arrays: the one way from a Python object to a kernel buffer, new results, shapes and
// the integer result switch.
//
//   View<T>                       an owning, typed view of a C-contiguous, aligned, native
//                                 ndarray of T; the only source of raw pointers for kernels.
//   take<T>(obj, {extents}, msg)  obj converted to T (copied only when it must be), checked
//                                 to have exactly these extents (kAny: any) or failing with
//                                 msg; take<T>(obj) accepts any shape.
//   take_copy<T>(...)             the same as a private, writable copy (kernels that write).
//   adopt<T>(ref, {extents}, msg) an array made by a Python call, checked as a writable result.
//   result<T>({dims}), result_zeros<T>({dims})   new arrays, without or with initial values.
//   empty(shape, type)            numpy.empty(shape, dtype) through NumPy's C API, for a shape
//                                 given as a host object.
//   prepared<T>(obj, {extents}, msg)   an argument prepared by its attributes: made
//                                 C-contiguous when its flags say it is not, then converted to
//                                 T when its dtype differs (contiguous, astype_unless), then
//                                 taken (take_array); an object that is not an ndarray meets
//                                 the host's own errors where a step reads its attributes.
//
// Rule: take the views after the last call that can run Python code (a conversion, comparison,
// attribute read, __int__/__float__/__index__, a NumPy call); a take itself can run some (an
// object array's elements, an __array__ method), so once every view is taken, check the
// agreements between arguments on the views (v.has({...})), then call the kernel with sizes
// read from the views (v.dim(k), v.size()), which always describe the buffer as it is.
#pragma once
#include "ref.hpp"
#include "errors.hpp"
#include "checks.hpp"
#include "numeric.hpp"
#include "numpy.hpp"

#include <numpy/arrayobject.h>

#include <cstdint>
#include <initializer_list>

namespace orv {

// The NumPy type number of a kernel element type.
template <class T>
struct dtype_of;
template <>
struct dtype_of<double> {
    static constexpr int value = NPY_DOUBLE;
};
template <>
struct dtype_of<float> {
    static constexpr int value = NPY_FLOAT;
};
template <>
struct dtype_of<int32_t> {
    static constexpr int value = NPY_INT32;
};
template <>
struct dtype_of<int64_t> {
    static constexpr int value = NPY_INT64;
};
template <>
struct dtype_of<uint8_t> {
    static constexpr int value = NPY_UINT8;
};
template <>
struct dtype_of<bool> {
    static constexpr int value = NPY_BOOL;
};

// An extent that any length satisfies.
constexpr npy_intp kAny = -1;

// An owning reference known to hold an ndarray, for arrays handed on to Python; it gives no
// access to the data (a kernel reads through a View).
// An ndarray argument as NumPy's C API takes it (after PyArray_Check).
inline PyArrayObject* as_array(PyObject* obj) {
    return reinterpret_cast<PyArrayObject*>(obj);
}
// obj is an ndarray (a subclass too) of `ndim` dimensions.
inline bool is_array(PyObject* obj, int ndim) {
    return PyArray_Check(obj) && PyArray_NDIM(as_array(obj)) == ndim;
}

class Array : public Ref {
  public:
    Array() = default;
    explicit Array(PyObject* p) : Ref(p) {}
    PyArrayObject* arr() const { return reinterpret_cast<PyArrayObject*>(p_); }
    int ndim() const { return PyArray_NDIM(arr()); }
    npy_intp dim(int i) const { return PyArray_DIM(arr(), i); }
    npy_intp size() const { return PyArray_SIZE(arr()); }
};

template <class T>
class View;
template <class T>
View<T> checked_view(PyObject* a, std::initializer_list<npy_intp> extents, bool any_ndim,
                     const char* msg);

template <class T>
class View {
  public:
    View() = default;
    // The buffer, once the array is still a C-contiguous array of T: a caller's code may have
    // reassigned its dtype since the take (its extents then describe other elements).
    T* data() const {
        PyArrayObject* a = arr();
        if (!PyArray_EquivTypenums(PyArray_TYPE(a), dtype_of<T>::value) ||
            !PyArray_ISCARRAY_RO(a) || !PyArray_ISNOTSWAPPED(a))
            fail_as(PyExc_RuntimeError, "an array argument changed its type during the call");
        return static_cast<T*>(PyArray_DATA(a));
    }
    int ndim() const { return PyArray_NDIM(arr()); }
    npy_intp dim(int i) const { return PyArray_DIM(arr(), i); }
    npy_intp size() const { return PyArray_SIZE(arr()); }
    PyArrayObject* arr() const { return reinterpret_cast<PyArrayObject*>(ref_.get()); }
    PyObject* get() const { return ref_.get(); }
    // The array itself, to return or hand on to Python.
    PyObject* release() { return ref_.release(); }
    Array array() const { return Array(Ref(ref_).release()); }
    explicit operator bool() const { return bool(ref_); }
    // The array has exactly these extents now (kAny: any length).
    bool has(std::initializer_list<npy_intp> extents) const {
        if (ndim() != static_cast<int>(extents.size())) return false;
        int k = 0;
        for (npy_intp e : extents) {
            if (e != kAny && dim(k) != e) return false;
            ++k;
        }
        return true;
    }

  private:
    explicit View(Ref r) : ref_(std::move(r)) {}
    friend View checked_view<T>(PyObject*, std::initializer_list<npy_intp>, bool, const char*);
    Ref ref_;
};

// Steals `a` (a new reference or NULL with an error set) and checks it as a view of T.
template <class T>
View<T> checked_view(PyObject* a, std::initializer_list<npy_intp> extents, bool any_ndim,
                     const char* msg) {
    Ref r = own(a);
    if (!PyArray_Check(a)) fail(msg);
    auto* arr = reinterpret_cast<PyArrayObject*>(a);
    if (!PyArray_EquivTypenums(PyArray_TYPE(arr), dtype_of<T>::value) ||
        !PyArray_ISCARRAY_RO(arr) || !PyArray_ISNOTSWAPPED(arr))
        fail(msg);
    if (!any_ndim) {
        if (PyArray_NDIM(arr) != static_cast<int>(extents.size())) fail(msg);
        int k = 0;
        for (npy_intp e : extents) {
            if (e != kAny && PyArray_DIM(arr, k) != e) fail(msg);
            ++k;
        }
    }
    return View<T>(std::move(r));
}

// An ndarray of Python objects as a private base-class copy (which holds its items; copying
// runs no Python code), anything else as it is: an element's method that resizes the caller's
// array cannot then free what NumPy is reading.
inline Ref hold_objects(Ref obj) {
    if (!PyArray_Check(obj.get())) return obj;
    auto* a = reinterpret_cast<PyArrayObject*>(obj.get());
    if (!PyDataType_REFCHK(PyArray_DESCR(a))) return obj;
    return own(PyArray_FromArray(a, nullptr, NPY_ARRAY_ENSURECOPY | NPY_ARRAY_ENSUREARRAY));
}

// `obj` in a form whose conversion cannot free what it reads: an object array as
// hold_objects gives it, a list or tuple as a tuple, anything else as it is (a conversion from
// numbers runs no Python code).
inline Ref hold(Ref obj) {
    if (PyList_Check(obj.get()) || PyTuple_Check(obj.get())) return snapshot(obj.get());
    return hold_objects(std::move(obj));
}

namespace detail {
inline PyObject* convert(PyObject* given, int type, int extra) {
    // an object array's elements may resize that very array while they are converted
    const Ref held = hold(Ref::borrow(given));
    PyObject* obj = held.get();
    // no ENSUREARRAY: a subclass instance is kept itself, so that the view reads its live
    // extents and data (a base-class view of it would keep stale ones when it is resized)
    const int flags = NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED | NPY_ARRAY_NOTSWAPPED |
                      NPY_ARRAY_FORCECAST | extra;
    return PyArray_FromAny(obj, PyArray_DescrFromType(type), 0, 0, flags, nullptr);
}
}  // namespace detail


// obj as a C-contiguous array of T (the object itself, subclass instances too, when it already
// is one), with exactly `extents`; otherwise RuntimeError(msg). Conversion errors
// are the host's.
template <class T>
View<T> take(PyObject* obj, std::initializer_list<npy_intp> extents, const char* msg) {
    return checked_view<T>(detail::convert(obj, dtype_of<T>::value, 0), extents, false, msg);
}
// Any number of dimensions: the kernel reads size() elements.
template <class T>
View<T> take(PyObject* obj) {
    return checked_view<T>(detail::convert(obj, dtype_of<T>::value, 0), {}, true,
                           "array conversion failed");
}

// A private, writable copy of obj as T with exactly `extents`.
template <class T>
View<T> take_copy(PyObject* obj, std::initializer_list<npy_intp> extents, const char* msg) {
    return checked_view<T>(
        detail::convert(obj, dtype_of<T>::value, NPY_ARRAY_ENSURECOPY | NPY_ARRAY_WRITEABLE),
        extents, false, msg);
}
template <class T>
View<T> take_copy(PyObject* obj) {
    return checked_view<T>(
        detail::convert(obj, dtype_of<T>::value, NPY_ARRAY_ENSURECOPY | NPY_ARRAY_WRITEABLE), {},
        true, "array conversion failed");
}

// m[r, :] as a private C-contiguous array of T: the row is held before it is converted, so the
// conversion's Python code cannot free what it reads.
template <class T>
View<T> row_copy(PyObject* m, long r) {
    Ref key = own(Py_BuildValue("(lN)", r, PySlice_New(nullptr, nullptr, nullptr)));
    Ref row = hold(own(PyObject_GetItem(m, key.get())));
    return take_copy<T>(row.get());
}

// ---- Preparing an argument by its attributes: "when the C_CONTIGUOUS entry of its flags is
// false, numpy.ascontiguousarray of it; then, when its dtype differs from T, its astype". An
// ndarray (subclasses too) is left as it is by the first two steps: take() makes the same
// conversions natively. Any other object goes through the host: `flags` and `dtype` are read
// where the steps read them, so that one without them (a memoryview, a list, an object with
// only a `shape`) fails there with the host's own error, and what its methods return goes on.

// The first step: obj, or numpy.ascontiguousarray(obj) when obj.flags['C_CONTIGUOUS'] is
// false.
inline Ref contiguous(Ref obj) {
    if (PyArray_Check(obj.get())) return obj;
    Ref flags = own(PyObject_GetAttrString(obj.get(), "flags"));
    Ref key = own(PyUnicode_FromString("C_CONTIGUOUS"));
    Ref c = own(PyObject_GetItem(flags.get(), key.get()));
    if (truth(PyObject_IsTrue(c.get()))) return obj;
    return own(PyObject_CallMethod(numpy().get(), "ascontiguousarray", "O", obj.get()));
}

// obj.dtype == numpy.dtype(type), as the host compares.
inline bool dtype_equals(PyObject* obj, int type) {
    Ref dtype = own(PyObject_GetAttrString(obj, "dtype"));
    Ref want = own(reinterpret_cast<PyObject*>(PyArray_DescrFromType(type)));
    return truth(PyObject_RichCompareBool(dtype.get(), want.get(), Py_EQ));
}

// obj.astype(numpy.dtype(type)).
inline Ref astype(PyObject* obj, int type) {
    Ref want = own(reinterpret_cast<PyObject*>(PyArray_DescrFromType(type)));
    return own(PyObject_CallMethod(obj, "astype", "O", want.get()));
}

// The second step: obj, or obj.astype(T) when its dtype differs from T.
template <class T>
Ref astype_unless(Ref obj) {
    if (PyArray_Check(obj.get()) || dtype_equals(obj.get(), dtype_of<T>::value)) return obj;
    return astype(obj.get(), dtype_of<T>::value);
}

// The buffer of what the steps left: an ndarray is taken as take() takes it; any other object
// has none a kernel could read (TypeError).
inline void require_array(PyObject* obj) {
    if (PyArray_Check(obj)) return;
    PyErr_Format(PyExc_TypeError, "an ndarray is required, not '%.200s'", Py_TYPE(obj)->tp_name);
    throw_py();
}
template <class T>
View<T> take_array(PyObject* obj, std::initializer_list<npy_intp> extents, const char* msg) {
    require_array(obj);
    return take<T>(obj, extents, msg);
}
template <class T>
View<T> take_array(PyObject* obj) {
    require_array(obj);
    return take<T>(obj);
}

// Both steps, then the buffer, with exactly `extents` (msg otherwise) or any shape.
template <class T>
View<T> prepared(PyObject* obj, std::initializer_list<npy_intp> extents, const char* msg) {
    const Ref ready = astype_unless<T>(contiguous(Ref::borrow(obj)));
    return take_array<T>(ready.get(), extents, msg);
}
template <class T>
View<T> prepared(PyObject* obj) {
    const Ref ready = astype_unless<T>(contiguous(Ref::borrow(obj)));
    return take_array<T>(ready.get());
}

// An array that a Python call made for the kernel to fill (numpy.empty, say): it must be a
// writable C-contiguous ndarray of T with `extents`, else RuntimeError(msg).
template <class T>
View<T> adopt(Ref made, std::initializer_list<npy_intp> extents, const char* msg) {
    PyObject* a = made.release();
    if (a && PyArray_Check(a) && !PyArray_ISWRITEABLE(reinterpret_cast<PyArrayObject*>(a))) {
        Py_DECREF(a);
        fail(msg);
    }
    return checked_view<T>(a, extents, false, msg);
}

// A new C-contiguous array of T without initial values.
template <class T>
View<T> result(std::initializer_list<npy_intp> dims) {
    PyObject* a = PyArray_EMPTY(static_cast<int>(dims.size()), const_cast<npy_intp*>(dims.begin()),
                                dtype_of<T>::value, 0);
    return checked_view<T>(a, dims, false, "array creation failed");
}
// The same, every element zero.
template <class T>
View<T> result_zeros(std::initializer_list<npy_intp> dims) {
    PyObject* a = PyArray_ZEROS(static_cast<int>(dims.size()), const_cast<npy_intp*>(dims.begin()),
                                dtype_of<T>::value, 0);
    return checked_view<T>(a, dims, false, "array creation failed");
}

// numpy.empty(shape, dtype) as NumPy does it: `shape` (a host object) through NumPy's own
// conversion of a shape (its TypeError for a bool, its errors for sizes it cannot hold), a new
// array of `type` without initial values.
inline Ref empty(PyObject* shape, int type) {
    PyArray_Dims dims = {nullptr, 0};
    if (!PyArray_IntpConverter(shape, &dims)) throw_py();
    PyObject* a = PyArray_Empty(dims.len, dims.ptr, PyArray_DescrFromType(type), 0);
    PyDimMem_FREE(dims.ptr);
    return own(a);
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
    return c_int(shape_at(obj, i));
}

// len(obj.shape): the number of dimensions the object reports.
inline Py_ssize_t shape_len(PyObject* obj) {
    Ref shape = shape_of(obj);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) throw_py();
    return n;
}

// `rows, cols = obj.shape`, with the host's unpacking errors.
struct Shape2 {
    npy_intp rows, cols;
};
inline Shape2 shape2(PyObject* obj) {
    Ref shape = shape_of(obj);
    Ref seq = snapshot(shape.get());
    Py_ssize_t n = PyTuple_GET_SIZE(seq.get());
    if (n != 2) unpack_error(2, n);
    npy_intp v[2];
    for (int i = 0; i < 2; ++i) {
        v[i] = PyNumber_AsSsize_t(PyTuple_GET_ITEM(seq.get(), i), PyExc_OverflowError);
        if (v[i] == -1 && PyErr_Occurred()) throw_py();
    }
    return {v[0], v[1]};
}

// obj.shape[0] and obj.shape[1] from one read of the shape, each as a C int ("value too large
// to convert to int" beyond): a shape of more than two entries fails with msg, one of fewer
// with the host's IndexError.
struct Shape2Int {
    int rows, cols;
};
inline Shape2Int shape2_int(PyObject* obj, const char* msg) {
    Ref shape = shape_of(obj);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) throw_py();
    if (n > 2) fail(msg);
    int v[2];
    for (Py_ssize_t i = 0; i < 2; ++i) {
        Ref item = own(PySequence_GetItem(shape.get(), i));
        const Py_ssize_t e = PyNumber_AsSsize_t(item.get(), PyExc_OverflowError);
        if (e == -1 && PyErr_Occurred()) throw_py();
        v[i] = c_int(e);
    }
    return {v[0], v[1]};
}

// The integer result switch: where no kind is 0, the float64 result is returned as an int32
// copy; otherwise the result itself. `kinds` holds one entry per column of `result`.
inline PyObject* integer_switch(View<double> result, const View<int32_t>& kinds) {
    const npy_intp nvar = kinds.size();
    const int32_t* k = kinds.data();
    for (npy_intp j = 0; j < nvar; ++j)
        if (k[j] == 0) return result.release();
    View<int32_t> out = checked_view<int32_t>(
        PyArray_NewLikeArray(result.arr(), NPY_CORDER, PyArray_DescrFromType(NPY_INT32), 1), {},
        true, "array creation failed");
    const double* src = result.data();
    int32_t* dst = out.data();
    const npy_intp n = result.size();
    for (npy_intp i = 0; i < n; ++i) dst[i] = to_i32(src[i]);
    return out.release();
}

}  // namespace orv
