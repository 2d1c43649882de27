// What the selection dispatchers share: the module body's imports of the ten operators, the
// lookup of an operator by name at call time, and the resolution of a selection count.
#pragma once
#include "support/orvalin.hpp"

namespace dispatch {

// Set by the module body; the module holds `sys` and `np` as globals, so these stay valid.
struct Body {
    PyObject* sys = nullptr;   // borrowed
    PyObject* np = nullptr;    // borrowed
    PyObject* name = nullptr;  // the module's __name__, owned
};

// The ten selection operators, in the order the module body imports them.
inline constexpr const char* kOperators[] = {"rankclone", "bestclone", "eliteduel", "pairsurvive",
                                             "fillpick",  "permpick",  "wheelpick", "spokepick",
                                             "tour",      "blindpick"};

// from orvalin.core.<op> import <op>, for every operator, bound as module globals.
inline int import_operators(PyObject* module) {
    for (const char* op : kOperators)
        if (orv::import_operator(module, op) < 0) return -1;
    return 0;
}

// The module body: import sys and NumPy (as np), then the ten operators.
inline int exec_body(PyObject* module, Body& body) {
    body.sys = orv::import_as(module, "sys", "sys");
    if (!body.sys) return -1;
    body.np = orv::import_as(module, "numpy", "np");
    if (!body.np) return -1;
    if (import_operators(module) < 0) return -1;
    Py_XDECREF(body.name);
    body.name = PyModule_GetNameObject(module);
    return body.name ? 0 : -1;
}

// The attribute named `SEL_F` of this module's entry in sys.modules, looked up now (the
// host's TypeError/KeyError/AttributeError pass through).
inline orv::Ref lookup(const Body& body, PyObject* SEL_F) {
    orv::Ref modules = orv::own(PyObject_GetAttrString(body.sys, "modules"));
    orv::Ref mod = orv::own(PyObject_GetItem(modules.get(), body.name));
    return orv::own(PyObject_GetAttr(mod.get(), SEL_F));
}

inline bool compare(PyObject* a, long b, int op) {
    orv::Ref rhs = orv::own(PyLong_FromLong(b));
    return orv::ok(PyObject_RichCompareBool(a, rhs.get(), op)) == 1;
}

// int(np.ceil(x))
inline orv::Ref int_ceil(const Body& body, PyObject* x) {
    orv::Ref c = orv::own(PyObject_CallMethod(body.np, "ceil", "(O)", x));
    return orv::own(PyNumber_Long(c.get()));
}

// int(np.ceil(n * share)), the product formed in double precision whatever the number types.
inline orv::Ref ceil_share(const Body& body, PyObject* n, PyObject* share) {
    const double a = PyFloat_AsDouble(n);
    if (a == -1.0 && PyErr_Occurred()) orv::throw_py();
    const double b = PyFloat_AsDouble(share);
    if (b == -1.0 && PyErr_Occurred()) orv::throw_py();
    orv::Ref product = orv::own(PyFloat_FromDouble(a * b));
    return int_ceil(body, product.get());
}

// A count as a whole number of individuals: `count` itself rounded up when it is at least 1,
// otherwise (a fraction, or anything that is neither) that fraction of `Nind`, rounded up.
// `count` <= 0 fails with `msg`. The host's errors of the comparisons and of int() pass.
inline orv::Ref resolve_count(const Body& body, PyObject* count, PyObject* Nind, const char* msg) {
    if (compare(count, 0, Py_LE)) orv::fail(msg);
    if (compare(count, 1, Py_GE)) return int_ceil(body, count);
    return ceil_share(body, Nind, count);
}

}  // namespace dispatch
