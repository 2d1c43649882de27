// The support layer: everything a module's front end needs.
#pragma once
#include "ref.hpp"
#include "module.hpp"
#include "checks.hpp"
#include "arrays.hpp"
#include "random.hpp"
#include "parallel.hpp"

namespace orv {

// The exec slot of a module whose body imports NumPy: binds `np` and loads the array C API.
inline int exec_numpy(PyObject* module) {
    if (!import_as(module, "numpy", "np")) return -1;
    if (_import_array() < 0) return -1;
    return 0;
}

}  // namespace orv
