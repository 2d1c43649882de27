// Module definition (multi-phase initialisation), argument parsing, module-body imports.
#pragma once
#include "ref.hpp"
#include "errors.hpp"

#include <string>
#include <type_traits>

namespace orv {

// The C entry of a Python-visible function. The front end is either
// `PyObject* f(PyObject* args, PyObject* kwargs)` or, when it needs its module,
// `PyObject* f(PyObject* module, PyObject* args, PyObject* kwargs)`; it may throw.
template <auto F>
PyObject* entry(PyObject* module, PyObject* args, PyObject* kwargs) {
    return guarded([&] {
        if constexpr (std::is_invocable_v<decltype(F), PyObject*, PyObject*, PyObject*>)
            return F(module, args, kwargs);
        else
            return F(args, kwargs);
    });
}

// Bind positional/keyword arguments with the host's own parser, so that count and keyword
// faults are its TypeError naming the function. `fmt` is e.g. "OOO|OO:spawnfield".
template <class... P>
inline void parse(PyObject* args, PyObject* kwargs, const char* fmt, const char* const* names,
                  P**... out) {
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, fmt, const_cast<char**>(names), out...))
        throw_py();
}

// import <name> and bind it as the module global <as>; returns a borrowed reference that
// stays valid as long as the module lives.
inline PyObject* import_as(PyObject* module, const char* name, const char* as) {
    PyObject* mod = PyImport_ImportModule(name);
    if (!mod) return nullptr;
    if (PyModule_AddObject(module, as, mod) < 0) {
        Py_DECREF(mod);
        return nullptr;
    }
    return mod;
}

// from orvalin.core.<name> import <name>: binds the sibling module's function as the module
// global <name> (the host's ImportError when the module or the name is missing).
inline int import_operator(PyObject* module, const char* name) {
    PyObject* mod = PyImport_ImportModule((std::string("orvalin.core.") + name).c_str());
    if (!mod) return -1;
    PyObject* fn = PyObject_GetAttrString(mod, name);
    Py_DECREF(mod);
    if (!fn) return import_name_error(name);
    if (PyModule_AddObject(module, name, fn) < 0) {
        Py_DECREF(fn);
        return -1;
    }
    return 0;
}

// A module's state of type S, kept in the module object (see ORV_STATE_MODULE): an aggregate
// of owned references that the host zeroes before the exec slot fills it, with
// `int traverse(visitproc, void*)` and `void clear()`.
template <class S>
S& module_state(PyObject* module) {
    void* s = PyModule_GetState(module);
    if (!s) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "module state missing");
        throw_py();
    }
    return *static_cast<S*>(s);
}

template <class S>
int traverse_state(PyObject* module, visitproc visit, void* arg) {
    void* s = PyModule_GetState(module);
    return s ? static_cast<S*>(s)->traverse(visit, arg) : 0;
}

template <class S>
int clear_state(PyObject* module) {
    if (void* s = PyModule_GetState(module)) static_cast<S*>(s)->clear();
    return 0;
}

template <class S>
void free_state(void* module) {
    clear_state<S>(static_cast<PyObject*>(module));
}

}  // namespace orv

// One Python-visible function: ORV_FUNCTION(name, front_end, usage_text)
#define ORV_FUNCTION(pyname, front, doc)                                                          \
    {pyname, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&orv::entry<front>)), \
     METH_VARARGS | METH_KEYWORDS, doc}

// The module definition: methods table, exec slot, PyModuleDef (state size and its traverse,
// clear and free slots) and PyInit_<name>.
#define ORV_MODULE_DEF(name, methods, exec, size, traverse, clear, free)                      \
    static PyModuleDef_Slot name##_slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec)},   \
                                              {0, nullptr}};                                  \
    static PyModuleDef name##_def = {PyModuleDef_HEAD_INIT, #name,    nullptr, size, methods, \
                                     name##_slots,          traverse, clear,   free};         \
    PyMODINIT_FUNC PyInit_##name(void) {                                                      \
        return PyModuleDef_Init(&name##_def);                                                 \
    }

// A module without state.
#define ORV_MODULE(name, methods, exec) \
    ORV_MODULE_DEF(name, methods, exec, 0, nullptr, nullptr, nullptr)

// A module whose state is a State in the module object (orv::module_state<State>), so that
// every module object, a re-import's or another interpreter's, has its own.
#define ORV_STATE_MODULE(name, methods, exec, State)                                          \
    ORV_MODULE_DEF(name, methods, exec, sizeof(State), &orv::traverse_state<State>,            \
                   &orv::clear_state<State>, &orv::free_state<State>)

// A module whose one Python-visible function is named like the module and defined as
// `static PyObject* name(PyObject* args, PyObject* kwargs)`.
#define ORV_SINGLE_MODULE(name, doc, exec)                                  \
    static PyMethodDef name##_methods[] = {ORV_FUNCTION(#name, name, doc),  \
                                           {nullptr, nullptr, 0, nullptr}}; \
    ORV_MODULE(name, name##_methods, exec)
