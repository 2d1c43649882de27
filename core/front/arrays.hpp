// Front-end steps that stand for a NumPy call on arrays the caller cannot reach: the same
// NumPy routines through its C API, with the same conversions, results and errors.
//
//   empty(shape, type)        numpy.empty(shape, dtype): `shape` (a host object) through NumPy's
//                             own conversion of a shape (its TypeError for a bool, its errors
//                             for sizes it cannot hold), a new array without initial values.
#pragma once
#include "support/orvalin.hpp"

namespace arrays {

inline orv::Ref empty(PyObject* shape, int type) {
    PyArray_Dims dims = {nullptr, 0};
    if (!PyArray_IntpConverter(shape, &dims)) orv::throw_py();
    PyObject* a = PyArray_Empty(dims.len, dims.ptr, PyArray_DescrFromType(type), 0);
    PyDimMem_FREE(dims.ptr);
    return orv::own(a);
}

}  // namespace arrays
