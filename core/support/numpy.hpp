// The one way to reach NumPy from a front end: the module objects (looked up in sys.modules,
// imported when missing), the per-call seed, and the exec slot that loads the array API and
// joins the package's fork marker.
#pragma once
#include "ref.hpp"
#include "module.hpp"
#include "team.hpp"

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

namespace detail {

// The objects the seed draw names on every call, made once per interpreter: the key
// "numpy.random", the attribute name "randint" and the two bounds. Only these immutable
// objects are kept, never the module or the function, and only for the interpreter that made
// them (another interpreter makes its own set; the old one is left alone, it is not ours).
struct RandintNames {
    int64_t interp = -1;
    PyObject* module = nullptr;
    PyObject* randint = nullptr;
    PyObject* low = nullptr;
    PyObject* high = nullptr;
};

inline const RandintNames& randint_names() {
    static RandintNames names;
    const int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id < 0) throw_py();
    if (names.interp != id) {
        Ref module = own(PyUnicode_InternFromString("numpy.random"));
        Ref randint = own(PyUnicode_InternFromString("randint"));
        Ref low = own(PyLong_FromLong(2L));
        Ref high = own(PyLong_FromLong(2147483647L));
        names = {id, module.release(), randint.release(), low.release(), high.release()};
    }
    return names;
}

}  // namespace detail

// numpy.random.randint as the caller's code would name it now: the module numpy.random as
// sys.modules holds it (imported when missing), then its attribute randint, looked up on every
// call, so that a reloaded numpy.random or a patched randint is what gets called.
inline Ref numpy_randint() {
    const detail::RandintNames& names = detail::randint_names();
    PyObject* m = PyImport_GetModule(names.module);
    if (!m && PyErr_Occurred()) throw_py();
    Ref random = m ? Ref(m) : own(PyImport_Import(names.module));
    return own(PyObject_GetAttr(random.get(), names.randint));
}

// randDelta: numpy.random.randint(2, 2147483647) on NumPy's global generator.
inline uint32_t draw_randDelta() {
    Ref randint = numpy_randint();
    const detail::RandintNames& names = detail::randint_names();
    PyObject* const bounds[] = {names.low, names.high};
    Ref v = own(PyObject_Vectorcall(randint.get(), bounds, 2, nullptr));
    const long d = PyLong_AsLong(v.get());
    if (d == -1 && PyErr_Occurred()) throw_py();
    return static_cast<uint32_t>(d);
}

namespace detail {

constexpr const char* kForkMarker = "orvalin.core._fork_marker";

inline void join_fork_marker() {
    Ref name = own(PyUnicode_FromString("orvalin.core"));
    PyObject* found = PyImport_GetModule(name.get());
    if (!found) {
        if (PyErr_Occurred()) throw_py();
        return;
    }
    Ref package(found);
    Ref capsule = own(PyObject_GetAttrString(package.get(), "_fork_marker"));
    if (capsule.get() == Py_None) {
        capsule = own(PyCapsule_New(&own_fork_marker, kForkMarker, nullptr));
        check_status(PyObject_SetAttrString(package.get(), "_fork_marker", capsule.get()));
    }
    void* found_marker = PyCapsule_GetPointer(capsule.get(), kForkMarker);
    if (!found_marker) throw_py();
    ForkMarker& marker = *static_cast<ForkMarker*>(found_marker);
    fork_marker.store(&marker, std::memory_order_release);
    Ref forked = own(PyObject_GetAttrString(package.get(), "_forked_child"));
    if (truth(PyObject_IsTrue(forked.get()))) marker.forked.store(true);
    Ref fresh = own(PyObject_GetAttrString(package.get(), "_forkserver"));
    if (truth(PyObject_IsTrue(fresh.get()))) marker.fresh.store(true);
}

}  // namespace detail

// One fork marker for every module (team.hpp): the first module the package loads hands its
// own to the package as the capsule `_fork_marker` (None until then, __init__.py); every later
// one reads that one, so that a module loaded only in a forked child sees the fork that the
// first one's handler marked. Where the package found out, on its import or by its own fork
// hook, that it runs in a forked child (`_forked_child`), the marker is set; in a forkserver's
// server (`_forkserver`) forks leave their children unmarked unless a team was opened there.
// Nothing to share where the package is not imported.
inline int join_fork_marker() {
    PyObject* done = guarded([] {
        detail::join_fork_marker();
        Py_RETURN_NONE;
    });
    if (!done) return -1;
    Py_DECREF(done);
    return 0;
}

// The exec slot of every module: binds `np` as the module body does, loads NumPy's array API
// for this module and joins the package's fork marker. A module whose body imports more calls
// this first.
inline int exec_numpy(PyObject* module) {
    if (!import_as(module, "numpy", "np")) return -1;
    if (_import_array() < 0) return -1;
    return join_fork_marker();
}

}  // namespace orv
