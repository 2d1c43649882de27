// The host's own errors, raised where a front end does the host's step itself (a global read,
// an index, a typed buffer): one function a text, so that each reads exactly as the host's.
#pragma once
#include "ref.hpp"

#include <cstdint>

namespace orv {

// A global that is gone: "name 'x' is not defined".
[[noreturn]] inline void name_error(const char* name) {
    PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
    throw_py();
}

// A list read past its end.
[[noreturn]] inline void list_index_error() {
    fail_as(PyExc_IndexError, "list index out of range");
}

// A shape read past its dimensions.
[[noreturn]] inline void tuple_index_error() {
    fail_as(PyExc_IndexError, "tuple index out of range");
}

// Unpacking `got` items into `expected` names.
[[noreturn]] inline void unpack_error(Py_ssize_t expected, Py_ssize_t got) {
    if (got > expected)
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zd)", expected);
    else
        PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zd, got %zd)",
                     expected, got);
    throw_py();
}

// NumPy's IndexError for position p of an axis 0 of n entries.
[[noreturn]] inline void index_out_of_bounds(int64_t p, int64_t n) {
    PyErr_Format(PyExc_IndexError, "index %lld is out of bounds for axis 0 with size %lld",
                 static_cast<long long>(p), static_cast<long long>(n));
    throw_py();
}

// A typed buffer's axis 0 read past its end.
[[noreturn]] inline void buffer_index_error() {
    fail_as(PyExc_IndexError, "Out of bounds on buffer access (axis 0)");
}

// A typed buffer read with `expected` dimensions that has `got`.
[[noreturn]] inline void ndim_error(int expected, int got) {
    PyErr_Format(PyExc_ValueError, "Buffer has wrong number of dimensions (expected %d, got %d)",
                 expected, got);
    throw_py();
}

// A typed buffer argument that is no ndarray.
[[noreturn]] inline void not_an_ndarray(const char* argument, PyObject* obj) {
    PyErr_Format(PyExc_TypeError,
                 "Argument '%s' has incorrect type (expected numpy.ndarray, got %.200s)",
                 argument, Py_TYPE(obj)->tp_name);
    throw_py();
}

// A typed float64 buffer given other elements (`got` as the buffer protocol names them).
[[noreturn]] inline void dtype_mismatch(const char* got) {
    PyErr_Format(PyExc_ValueError, "Buffer dtype mismatch, expected 'double' but got '%s'", got);
    throw_py();
}

// A writable typed buffer given a read-only array.
[[noreturn]] inline void read_only_buffer() {
    fail_as(PyExc_ValueError, "buffer source array is read-only");
}

// `from <module> import <name>` without that name; for an exec slot, which returns -1.
inline int import_name_error(const char* name) {
    PyErr_Format(PyExc_ImportError, "cannot import name %s", name);
    return -1;
}

}  // namespace orv
