// The argument checks every module shares.
#pragma once
#include "ref.hpp"
#include "loops.hpp"

#include <climits>
#include <cstdint>

namespace orv {

// A host int (isinstance(o, int)): bools pass, NumPy integer scalars fail.
inline bool is_int(PyObject* o) {
    return PyLong_Check(o);
}

// isinstance(o, int) and o > 0 (True passes, big ints too).
inline bool is_positive_int(PyObject* o) {
    if (!PyLong_Check(o)) return false;
    int overflow = 0;
    const long v = PyLong_AsLongAndOverflow(o, &overflow);
    if (v == -1 && PyErr_Occurred()) throw_py();
    return overflow > 0 || (overflow == 0 && v > 0);
}

// A host number: int or float.
inline bool is_number(PyObject* o) {
    return PyLong_Check(o) || PyFloat_Check(o);
}

// float(o) for a host number.
inline double as_double(PyObject* o) {
    double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) throw_py();
    return v;
}

// a <op> b as the host compares, b a small int (the comparison's own errors pass through).
inline bool compare_int(PyObject* a, long b, int op) {
    Ref rhs = own(PyLong_FromLong(b));
    return truth(PyObject_RichCompareBool(a, rhs.get(), op));
}

// float(o) as the host converts it (a str that spells a number passes).
inline double host_float(PyObject* o) {
    Ref f = own(PyNumber_Float(o));
    return PyFloat_AS_DOUBLE(f.get());
}

// A host int as a C int; "value too large to convert to int" when it does not fit.
inline int as_int(PyObject* o) {
    long v = PyLong_AsLong(o);
    if (v == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw_py();
        PyErr_Clear();
        v = LONG_MAX;
    }
    if (v > INT_MAX || v < INT_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    return static_cast<int>(v);
}

// Whether int(o) converts o by a conversion of its type (__int__, __index__, or __trunc__
// where int() still delegates to it) rather than by parsing text or a buffer.
inline bool has_int_conversion(PyObject* o) {
    const PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    if (nb && (nb->nb_int || nb->nb_index)) return true;
#if PY_VERSION_HEX < 0x030E0000
    Ref name = own(PyUnicode_FromString("__trunc__"));
    return _PyType_Lookup(Py_TYPE(o), name.get()) != nullptr;
#else
    return false;
#endif
}

// The integer value of o: an int (bool included) as it is, any other object as int() converts
// it (a float truncated toward zero, NaN and infinities with int()'s own errors); the host's
// "an integer is required" for an object without an integer conversion (None, a str).
inline Ref int_value(PyObject* o) {
    if (PyLong_Check(o)) return Ref::borrow(o);
    if (!has_int_conversion(o)) fail_as(PyExc_TypeError, "an integer is required");
    return own(PyNumber_Long(o));
}

// int_value(o) as a native 32-bit int; "value too large to convert to int" outside that range.
inline int native_int(PyObject* o) {
    Ref v = int_value(o);
    return as_int(v.get());
}

// obj == s as the host compares (an Encoding string, say): any other type is just unequal.
inline bool equals(PyObject* obj, const char* s) {
    Ref str = own(PyUnicode_FromString(s));
    const int r = PyObject_RichCompareBool(obj, str.get(), Py_EQ);
    if (r < 0) throw_py();
    return r == 1;
}

// The Parallel rule: None and False run serially, True in parallel, anything else fails with
// `msg` (the module's ORV_MSG(<module>, ORV_TEXT_PARALLEL)).
inline Mode parallel_mode(PyObject* o, const char* msg) {
    if (o == Py_None || o == Py_False) return Mode::serial;
    if (o == Py_True) return Mode::parallel;
    fail(msg);
}

// A size handed to a kernel that counts in 32 bits; the host's "value too large to convert to
// int" beyond that range.
inline int c_int(int64_t v) {
    if (v > INT_MAX || v < INT_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    return static_cast<int>(v);
}

}  // namespace orv
