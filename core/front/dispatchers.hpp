// The front-end steps the dispatchers share: the module body's imports of the operators, the
// lookup of an operator by name at call time, and (selection) the resolution of a count.
#pragma once
#include "support/orvalin.hpp"

#include <cmath>
#include <cstdint>
#include <string>

// a count of rows below 1
#define ORV_TEXT_NSEL_POSITIVE "NSel must be bigger than 0. (待选择的个体数NSel必须不小于0。)"

namespace dispatchers {

// The ten selection operators, in the order the module body imports them.
inline constexpr const char* kOperators[] = {"rankclone", "bestclone", "eliteduel", "pairsurvive",
                                             "fillpick",  "permpick",  "wheelpick", "spokepick",
                                             "tour",      "blindpick"};

// `from orvalin.core.<op> import <op>`, run as the statement itself (in a namespace of its
// own), so that the host resolves the name as it does for any module body, with its own
// errors: ModuleNotFoundError for a missing module, ImportError "cannot import name '<op>'
// from 'orvalin.core.<op>' (<file>)" for a module without the function. The function is
// then bound as the module global <op>.
inline int from_import(PyObject* module, const char* op) {
    PyObject* ns = PyDict_New();
    if (!ns) return -1;
    const std::string statement =
        std::string("from orvalin.core.") + op + " import " + op + "\n";
    PyObject* done = PyRun_String(statement.c_str(), Py_file_input, ns, ns);
    int rc = -1;
    if (done) {
        Py_DECREF(done);
        PyObject* fn = PyDict_GetItemString(ns, op);  // borrowed; bound by the statement
        if (fn) {
            Py_INCREF(fn);
            rc = PyModule_AddObject(module, op, fn);
            if (rc < 0) Py_DECREF(fn);
        } else {
            PyErr_Format(PyExc_SystemError, "from-import bound no name %s", op);
        }
    }
    Py_DECREF(ns);
    return rc;
}

// A dispatcher's module body: import numpy as np (and NumPy's array API), import sys, then
// `from orvalin.core.<op> import <op>` for every operator in order, bound as module globals.
template <size_t N>
inline int exec_importing(PyObject* module, const char* const (&operators)[N]) {
    if (orv::exec_numpy(module) < 0) return -1;
    if (!orv::import_as(module, "sys", "sys")) return -1;
    for (const char* op : operators)
        if (from_import(module, op) < 0) return -1;
    return 0;
}

// The selection dispatchers' module body.
inline int exec(PyObject* module) {
    return exec_importing(module, kOperators);
}

// The names the lookup reads on every call, made once per interpreter. Only these immutable
// strings are kept, and only for the interpreter that made them (another interpreter makes
// its own set and leaves the old one alone).
struct LookupNames {
    int64_t interp = -1;
    PyObject* name = nullptr;     // "__name__"
    PyObject* sys = nullptr;      // "sys"
    PyObject* modules = nullptr;  // "modules"
};

inline const LookupNames& lookup_names() {
    static LookupNames names;
    const int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id < 0) orv::throw_py();
    if (names.interp != id) {
        orv::Ref name = orv::own(PyUnicode_InternFromString("__name__"));
        orv::Ref sys = orv::own(PyUnicode_InternFromString("sys"));
        orv::Ref modules = orv::own(PyUnicode_InternFromString("modules"));
        names = {id, name.release(), sys.release(), modules.release()};
    }
    return names;
}

// The global `__name__` of the module as its own code reads it now: from the module's
// namespace, else the builtins' (NameError when neither has one).
inline orv::Ref global_name(PyObject* module) {
    PyObject* key = lookup_names().name;
    PyObject* name = PyDict_GetItemWithError(PyModule_GetDict(module), key);
    orv::Ref builtins;
    if (!name && !PyErr_Occurred()) {
        builtins = orv::module_named("builtins");
        name = PyDict_GetItemWithError(PyModule_GetDict(builtins.get()), key);
    }
    if (!name) {
        if (PyErr_Occurred()) orv::throw_py();
        orv::name_error("__name__");
    }
    return orv::Ref::borrow(name);
}

// sys.modules[__name__].<SEL_F>, looked up now, so that rebinding an operator (or the module's
// __name__) takes effect; nothing is cached (the host's TypeError/KeyError/AttributeError
// pass through).
inline orv::Ref lookup(PyObject* module, PyObject* SEL_F) {
    const LookupNames& names = lookup_names();
    orv::Ref name = global_name(module);
    // sys as the host's table of modules holds it now (imported when missing), as module_named
    PyObject* sys_module = PyImport_GetModule(names.sys);
    if (!sys_module && PyErr_Occurred()) orv::throw_py();
    orv::Ref sys = sys_module ? orv::Ref(sys_module) : orv::own(PyImport_Import(names.sys));
    orv::Ref modules = orv::own(PyObject_GetAttr(sys.get(), names.modules));
    orv::Ref mod = orv::own(PyObject_GetItem(modules.get(), name.get()));
    return orv::own(PyObject_GetAttr(mod.get(), SEL_F));
}

// `Nind, Lind = obj.shape`: the shape read and unpacked into exactly two items, with the
// host's errors (AttributeError without a shape; ValueError for another number of items).
// The items themselves are not examined.
inline void unpack_shape(PyObject* obj) {
    orv::Ref shape = orv::shape_of(obj);
    orv::Ref items = orv::snapshot(shape.get());
    const Py_ssize_t n = PyTuple_GET_SIZE(items.get());
    if (n != 2) orv::unpack_error(2, n);
}

// int(np.ceil(x)). A host int within 2^53 or a finite host float is rounded up here (NumPy's
// ceil of such a number is exact in float64); anything else goes through NumPy.
inline orv::Ref int_ceil(PyObject* x) {
    constexpr long long kExact = 1LL << 53;
    if (PyLong_CheckExact(x)) {
        const int64_t v = orv::saturated_int(x);
        if (v <= kExact && v >= -kExact) return orv::py_int(v);
    } else if (PyFloat_CheckExact(x)) {
        const double v = PyFloat_AS_DOUBLE(x);
        if (std::isfinite(v)) return orv::own(PyLong_FromDouble(std::ceil(v)));
    }
    orv::Ref np = orv::numpy();
    orv::Ref c = orv::own(PyObject_CallMethod(np.get(), "ceil", "(O)", x));
    return orv::own(PyNumber_Long(c.get()));
}

// int(np.ceil(n * share)), the product formed in double precision whatever the number types.
inline orv::Ref ceil_share(PyObject* n, PyObject* share) {
    const double a = PyFloat_AsDouble(n);
    if (a == -1.0 && PyErr_Occurred()) orv::throw_py();
    const double b = PyFloat_AsDouble(share);
    if (b == -1.0 && PyErr_Occurred()) orv::throw_py();
    orv::Ref product = orv::py_float(a * b);
    return int_ceil(product.get());
}

// A count as a whole number of individuals: `count` itself rounded up when it is at least 1,
// otherwise (a fraction, or anything that is neither) that fraction of `Nind`, rounded up.
// `count` <= 0 fails with `msg`. The host's errors of the comparisons and of int() pass.
inline orv::Ref resolve_count(PyObject* count, PyObject* Nind, const char* msg) {
    if (orv::compare_int(count, 0, Py_LE)) orv::fail(msg);
    if (orv::compare_int(count, 1, Py_GE)) return int_ceil(count);
    return ceil_share(Nind, count);
}

}  // namespace dispatchers
