// The one way to reach NumPy from a front end: the module objects (looked up in sys.modules,
// imported when missing), the per-call seed, and the exec slot that loads the array API.
#pragma once
#include "ref.hpp"
#include "module.hpp"

#include <numpy/arrayobject.h>

#include <cstdint>

namespace orv {

// The module `name` as imported now (a new reference).
inline Ref module_named(const char* name) {
    Ref key = own(PyUnicode_FromString(name));
    PyObject* m = PyImport_GetModule(key.get());
    if (m) return Ref(m);
    if (PyErr_Occurred()) throw_py();
    return own(PyImport_Import(key.get()));
}

inline Ref numpy() {
    return module_named("numpy");
}

// randDelta: numpy.random.randint(2, 2147483647) on NumPy's global generator.
inline uint32_t draw_randDelta() {
    Ref random = module_named("numpy.random");
    Ref v = own(PyObject_CallMethod(random.get(), "randint", "ll", 2L, 2147483647L));
    const long d = PyLong_AsLong(v.get());
    if (d == -1 && PyErr_Occurred()) throw_py();
    return static_cast<uint32_t>(d);
}

// The exec slot of every module: binds `np` as the module body does and loads NumPy's array
// API for this module. A module whose body imports more calls this first.
inline int exec_numpy(PyObject* module) {
    if (!import_as(module, "numpy", "np")) return -1;
    if (_import_array() < 0) return -1;
    return 0;
}

}  // namespace orv
