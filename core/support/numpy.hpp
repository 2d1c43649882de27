// The one way to reach NumPy from a front end: the module objects (looked up in sys.modules,
// imported when missing), the per-call seed, and the exec slot that loads the array API and
// joins the package's team decision and fork marker.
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

constexpr const char* kTeamApi = "orvalin.core._team.api";

// The package part's decision and fork marker, where the package loaded it (it always does);
// this module's own otherwise, with its own fork handlers.
inline void join_team() {
    Ref name = own(PyUnicode_FromString("orvalin.core._team"));
    PyObject* found = PyImport_GetModule(name.get());
    if (!found && PyErr_Occurred()) throw_py();
    const TeamApi* api = nullptr;
    if (found) {
        Ref part(found);
        Ref capsule = own(PyObject_GetAttrString(part.get(), "api"));
        api = static_cast<const TeamApi*>(PyCapsule_GetPointer(capsule.get(), kTeamApi));
        if (!api) throw_py();
        if (api->version < kTeamApiVersion) api = nullptr;
    }
    if (api) {
        team_api.store(api, std::memory_order_release);
    } else {
        install_fork_handlers();
        api = team_api.load(std::memory_order_acquire);
    }
    name = own(PyUnicode_FromString("orvalin.core"));
    found = PyImport_GetModule(name.get());
    if (!found) {
        if (PyErr_Occurred()) throw_py();
        return;
    }
    Ref package(found);
    ForkMarker& marker = *api->fork_marker;
    Ref forked = own(PyObject_GetAttrString(package.get(), "_forked_child"));
    if (truth(PyObject_IsTrue(forked.get()))) marker.forked.store(true);
    Ref fresh = own(PyObject_GetAttrString(package.get(), "_forkserver"));
    if (truth(PyObject_IsTrue(fresh.get()))) marker.fresh.store(true);
}

}  // namespace detail

// Every module asks one decision whether a team may open, and reads one fork marker (team.hpp):
// those of the package's native part `orvalin.core._team`, which the package imports first, as
// the capsule `api` (a versioned TeamApi). Where the package found out on its import that it
// runs in a forked child (`_forked_child`: a multiprocessing worker started by fork), the
// marker is set; in a forkserver's server (`_forkserver`) forks leave their children unmarked
// unless a team was opened there.
inline int join_team() {
    PyObject* done = guarded([] {
        detail::join_team();
        Py_RETURN_NONE;
    });
    if (!done) return -1;
    Py_DECREF(done);
    return 0;
}

// The exec slot of every module: binds `np` as the module body does, loads NumPy's array API
// for this module and joins the package's team decision (join_team). A module whose body
// imports more calls this first.
inline int exec_numpy(PyObject* module) {
    if (!import_as(module, "numpy", "np")) return -1;
    if (_import_array() < 0) return -1;
    return join_team();
}

}  // namespace orv
