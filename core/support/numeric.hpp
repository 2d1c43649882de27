// Constants and conversions every kernel shares. Python-free.
#pragma once
#include <cstdint>

namespace orv {

// 2^31: the C library's rand() returns 0 .. 2^31 - 1.
constexpr double kRandRange = 2147483648.0;
// rand() times 2^-31 is a uniform number in [0, 1).
constexpr double kRandScale = 1.0 / kRandRange;

// double -> int32 with a defined result everywhere: truncation toward zero, NaN and values
// outside the int32 range give INT32_MIN (what the x86-64 conversion instruction yields).
inline int32_t to_i32(double x) noexcept {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

}  // namespace orv
