// transitional: the integer-flag row loop, removed once every kernel takes a Mode.
#pragma once
#include "kernel.hpp"

namespace orv {

template <class Body>
inline void for_rows(int64_t n, int Parallel, Body&& body) {
    if (Parallel == 1) {
        ORV_OMP(parallel for schedule(static))
        for (int64_t i = 0; i < n; ++i) body(i);
    } else if (Parallel == 0) {
        for (int64_t i = 0; i < n; ++i) body(i);
    }
}

}  // namespace orv
