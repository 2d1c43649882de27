// Plain operations on host objects, each as the host does it and raising what it raises:
// attributes, items by position, calls, new ints, floats and lists, comparisons.
#pragma once
#include "ref.hpp"
#include "errors.hpp"

#include <cstddef>
#include <initializer_list>

namespace orv {

// The global `name` of a module as its namespace holds it now (a caller may rebind it); the
// host's NameError when it is gone.
inline Ref module_global(PyObject* module, const char* name) {
    PyObject* v = PyDict_GetItemString(PyModule_GetDict(module), name);
    if (!v) name_error(name);
    return Ref::borrow(v);
}

// o.<name>
inline Ref attribute(PyObject* o, PyObject* name) {
    return own(PyObject_GetAttr(o, name));
}
inline Ref attribute(PyObject* o, const char* name) {
    return own(PyObject_GetAttrString(o, name));
}
inline Ref attribute(const Ref& o, const char* name) {
    return attribute(o.get(), name);
}
// o.<name> = v
inline void set_attribute(PyObject* o, PyObject* name, PyObject* v) {
    check_status(PyObject_SetAttr(o, name, v));
}

// seq[i] with the host's indexing (negative indices count from the end).
inline Ref item_at(PyObject* seq, Py_ssize_t i) {
    if (PyList_CheckExact(seq)) {
        const Py_ssize_t n = PyList_GET_SIZE(seq), k = i < 0 ? i + n : i;
        if (k < 0 || k >= n) list_index_error();
        return Ref::borrow(PyList_GET_ITEM(seq, k));
    }
    Ref key = own(PyLong_FromSsize_t(i));
    return own(PyObject_GetItem(seq, key.get()));
}
// seq[i] = v
inline void set_item_at(PyObject* seq, Py_ssize_t i, PyObject* v) {
    if (PyList_CheckExact(seq)) {
        const Py_ssize_t n = PyList_GET_SIZE(seq), k = i < 0 ? i + n : i;
        if (k < 0 || k >= n) fail_as(PyExc_IndexError, "list assignment index out of range");
        Py_INCREF(v);
        PyObject* old = PyList_GET_ITEM(seq, k);
        PyList_SET_ITEM(seq, k, v);
        Py_DECREF(old);
        return;
    }
    Ref key = own(PyLong_FromSsize_t(i));
    check_status(PyObject_SetItem(seq, key.get(), v));
}

// The most positional arguments `call` and `call_method` pass.
constexpr size_t kMaxCallArgs = 3;

// f(*args)
inline Ref call(PyObject* f, std::initializer_list<PyObject*> args) {
    if (args.size() > kMaxCallArgs) fail_as(PyExc_SystemError, "orv::call: too many arguments");
    PyObject* argv[kMaxCallArgs + 1] = {nullptr};
    size_t n = 1;
    for (PyObject* a : args) argv[n++] = a;
    return own(PyObject_Vectorcall(f, argv + 1, (n - 1) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                   nullptr));
}
// o.<name>(*args), the method looked up now
inline Ref call_method(PyObject* o, PyObject* name, std::initializer_list<PyObject*> args) {
    if (args.size() > kMaxCallArgs)
        fail_as(PyExc_SystemError, "orv::call_method: too many arguments");
    PyObject* argv[kMaxCallArgs + 1] = {o};
    size_t n = 1;
    for (PyObject* a : args) argv[n++] = a;
    return own(PyObject_VectorcallMethod(name, argv, n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// o.<name>(*args), the method named by text
inline Ref call_method(PyObject* o, const char* name, std::initializer_list<PyObject*> args = {}) {
    Ref n = own(PyUnicode_InternFromString(name));
    return call_method(o, n.get(), args);
}
inline Ref call_method(const Ref& o, const char* name,
                       std::initializer_list<PyObject*> args = {}) {
    return call_method(o.get(), name, args);
}

inline Ref py_int(long long v) {
    return own(PyLong_FromLongLong(v));
}
inline Ref py_float(double v) {
    return own(PyFloat_FromDouble(v));
}

// A list of n copies of v (empty for n <= 0).
inline Ref list_of(Py_ssize_t n, PyObject* v) {
    Ref l = own(PyList_New(n > 0 ? n : 0));
    for (Py_ssize_t k = 0; k < n; ++k) {
        Py_INCREF(v);
        PyList_SET_ITEM(l.get(), k, v);
    }
    return l;
}

// a, b = pair, as the host unpacks (any iterable, its errors).
inline void unpack_pair(PyObject* pair, Ref& a, Ref& b) {
    Ref it = own(PyObject_GetIter(pair));
    Ref got[2];
    for (int k = 0; k < 2; ++k) {
        PyObject* item = PyIter_Next(it.get());
        if (!item) {
            if (PyErr_Occurred()) throw_py();
            unpack_error(2, k);
        }
        got[k] = Ref(item);
    }
    PyObject* extra = PyIter_Next(it.get());
    if (extra) {
        Py_DECREF(extra);
        unpack_error(2, 3);
    }
    if (PyErr_Occurred()) throw_py();
    a = got[0];
    b = got[1];
}

// a <op> b as the host compares, as a truth value.
inline bool rich_compare(PyObject* a, PyObject* b, int op) {
    return truth(PyObject_RichCompareBool(a, b, op));
}

}  // namespace orv
