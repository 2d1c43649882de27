// Module definition (multi-phase initialisation), argument parsing, module-body imports.
#pragma once
#include "ref.hpp"

namespace orv {

using Front = PyObject* (*)(PyObject* args, PyObject* kwargs);

// The C entry of a Python-visible function; the front end may throw.
template <Front F>
PyObject* entry(PyObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&] { return F(args, kwargs); });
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

}  // namespace orv

// One Python-visible function: ORV_FUNCTION(name, front_end, usage_text)
#define ORV_FUNCTION(pyname, front, doc) \
    {pyname, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&orv::entry<front>)), \
     METH_VARARGS | METH_KEYWORDS, doc}

// The module definition: methods table, exec slot, PyModuleDef and PyInit_<name>.
#define ORV_MODULE(name, methods, exec)                                                  \
    static PyModuleDef_Slot name##_slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec)}, \
                                              {0, nullptr}};                             \
    static PyModuleDef name##_def = {PyModuleDef_HEAD_INIT, #name, nullptr, 0, methods,   \
                                     name##_slots, nullptr, nullptr, nullptr};           \
    PyMODINIT_FUNC PyInit_##name(void) { return PyModuleDef_Init(&name##_def); }
