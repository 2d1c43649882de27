// Allocation failures as Python errors: what could not be allocated and how much, as NumPy
// says it ("Unable to allocate 8.00 GiB for ...").
#pragma once
#include "ref.hpp"
#include "loops.hpp"

#include <cstddef>
#include <cstdio>

namespace orv {

[[noreturn]] inline void raise_no_memory(const char* what, size_t bytes) {
    static const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double v = static_cast<double>(bytes);
    int u = 0;
    while (v >= 1024.0 && u < 6) {
        v /= 1024.0;
        ++u;
    }
    char amount[32];
    if (u == 0)
        std::snprintf(amount, sizeof amount, "%zu bytes", bytes);
    else
        std::snprintf(amount, sizeof amount, "%.2f %s", v, units[u]);
    PyErr_Format(PyExc_MemoryError, "Unable to allocate %s for %s", amount, what);
    throw_py();
}

// After a kernel: MemoryError when it could not allocate what it needed.
inline void raise_if_failed(const Status& status) {
    if (status.failed()) raise_no_memory(status.what(), status.bytes());
}

// A table of n elements for a front end or a serial kernel; MemoryError naming `what` when it
// cannot be had.
template <class T>
inline Buffer<T> table(size_t n, const char* what) {
    Status status;
    Buffer<T> b(n, status, what);
    raise_if_failed(status);
    return b;
}

}  // namespace orv
