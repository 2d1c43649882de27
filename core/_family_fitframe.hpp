// The all-equal shortcut of the one-objective fitness functions: when every value of the
// working column is the same, every individual gets fitness 1.
#pragma once
#include <cstdint>

namespace fitframe {

// Every one of the n values equals the first (NaN equals nothing, so a NaN anywhere gives
// false). v: n >= 1 doubles, only read. O(n).
inline bool all_equal(const double* v, int64_t n) noexcept {
    for (int64_t i = 0; i < n; ++i)
        if (!(v[i] == v[0])) return false;
    return true;
}

}  // namespace fitframe
