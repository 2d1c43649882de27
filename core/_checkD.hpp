// The range test of a per-gene parameter vector. Python-free.
#pragma once
#include <cstdint>

namespace checkD {

// 1 at the first of the n entries below 0 (NaN and -0.0 are not), else 0; n <= 0 gives 0.
inline int _checkD(const double* DisI, int64_t n) noexcept {
    for (int64_t j = 0; j < n; ++j)
        if (DisI[j] < 0) return 1;
    return 0;
}

}  // namespace checkD
