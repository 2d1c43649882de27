// orvalin.core._team: the package's native part, not a module of operators. The package
// imports it first; it holds the one fork marker, with fork handlers installed as it loads (so
// a child is marked inside fork(), before any Python hook runs), and the one decision whether
// a team may open, with its records per calling thread (support/team.hpp). Every module takes
// both from the capsule `api` in its exec slot (support/numpy.hpp).
#include "support/orvalin.hpp"

static int team_exec(PyObject* module) {
    using orv::detail::TeamApi;
    if (!orv::detail::install_fork_handlers()) {
        PyErr_SetString(PyExc_OSError, "fork handlers could not be installed");
        return -1;
    }
    PyObject* api = PyCapsule_New(const_cast<TeamApi*>(&orv::detail::own_team_api),
                                  orv::detail::kTeamApi, nullptr);
    if (!api) return -1;
    const int set = PyObject_SetAttrString(module, "api", api);
    Py_DECREF(api);
    if (set < 0) return -1;
    return orv::join_team();
}

ORV_MODULE(_team, nullptr, team_exec)
