// The range test of a per-gene probability vector. Python-free.
#pragma once
#include <cstdint>

namespace checkP {

// 1 at the first of the Lind entries below 0 or above 1 (NaN is neither), else 0; Lind <= 0
// gives 0.
inline int _checkP(const double* Pm, int64_t Lind) noexcept {
    for (int64_t j = 0; j < Lind; ++j)
        if (Pm[j] < 0 || Pm[j] > 1) return 1;
    return 0;
}

}  // namespace checkP
