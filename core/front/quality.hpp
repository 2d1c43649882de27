// Front-end steps the quality indicators share (gapmatrix, indicator).
//
//   in_place(obj, name, msg)  obj as a view of itself, never converted: a NumPy array that is
//                             not a 2-D C-contiguous float64 matrix fails with msg, any other
//                             object with the host's TypeError naming the argument.
#pragma once
#include "support/orvalin.hpp"

namespace quality {

inline orv::View<double> in_place(PyObject* obj, const char* name, const char* msg) {
    if (!PyArray_Check(obj)) orv::not_an_ndarray(name, obj);
    auto* a = reinterpret_cast<PyArrayObject*>(obj);
    if (PyArray_NDIM(a) != 2 || PyArray_TYPE(a) != NPY_DOUBLE || !PyArray_ISCARRAY_RO(a) ||
        !PyArray_ISNOTSWAPPED(a))
        orv::fail(msg);
    return orv::take<double>(obj, {orv::kAny, orv::kAny}, msg);
}

}  // namespace quality
