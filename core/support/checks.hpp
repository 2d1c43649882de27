// The argument checks every module shares.
#pragma once
#include "ref.hpp"
#include "loops.hpp"

#include <climits>
#include <cstdint>

namespace orv {

// A host int's value, saturated to the 64-bit range (an int beyond it reads as INT64_MAX or
// INT64_MIN), so that a comparison with a bound holds as the host's would.
inline int64_t saturated_int(PyObject* o) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (v == -1 && overflow == 0 && PyErr_Occurred()) throw_py();
    if (overflow != 0) return overflow > 0 ? INT64_MAX : INT64_MIN;
    return static_cast<int64_t>(v);
}

// A size handed to a kernel that counts in 32 bits; the host's "value too large to convert to
// int" beyond that range.
inline int c_int(int64_t v) {
    if (v > INT_MAX || v < INT_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    return static_cast<int>(v);
}

// A host int (isinstance(o, int)): bools pass, NumPy integer scalars fail.
inline bool is_int(PyObject* o) {
    return PyLong_Check(o);
}

// isinstance(o, int) and o > 0 (True passes, big ints too).
inline bool is_positive_int(PyObject* o) {
    return PyLong_Check(o) && saturated_int(o) > 0;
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

// o < v and o > v as the host compares (NaN: false both).
inline bool below(PyObject* o, long v) {
    return compare_int(o, v, Py_LT);
}
inline bool above(PyObject* o, long v) {
    return compare_int(o, v, Py_GT);
}

// float(o) as the host converts it (a str that spells a number passes).
inline double host_float(PyObject* o) {
    Ref f = own(PyNumber_Float(o));
    return PyFloat_AS_DOUBLE(f.get());
}

// A host int as a C int; "value too large to convert to int" when it does not fit.
inline int as_int(PyObject* o) {
    return c_int(saturated_int(o));
}

// int(o) as the host converts it (text parsed, any type's own conversion), as a C int.
inline int int_of(PyObject* o) {
    Ref v = own(PyNumber_Long(o));
    return as_int(v.get());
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

}  // namespace orv
