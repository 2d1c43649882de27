// Constants and conversions every kernel shares. Python-free.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// The single-precision value nearest to a double, rounding to nearest even: from FLT_MAX plus
// half its last place (2^128 - 2^103) on an infinity, below that FLT_MAX (a plain conversion
// of a value outside the float range is undefined); NaN stays NaN, its sign kept.
inline float to_single(double x) noexcept {
    constexpr double overflow = 0x1.ffffffp127;
    if (x >= overflow) return std::numeric_limits<float>::infinity();
    if (x <= -overflow) return -std::numeric_limits<float>::infinity();
    if (x > FLT_MAX) return FLT_MAX;
    if (x < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(x);
}

// Rounding half away from zero without the library call (std::round is one on the baseline
// instruction set), exact for every double: a truncation to 64 bits, the fraction left
// (exact) and a step of one away from zero when it is a half or more, by compares, not
// branches. Only values beyond the int32 range or 2^52 leave that path.

// orv::to_i32(std::round(v)): INT32_MIN for NaN, infinities and roundings outside int32.
inline int32_t round_to_i32(double v) noexcept {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62: inside int64, outside int32
    double c = v > -kLimit ? v : -kLimit;              // NaN goes to -2^62 as well
    c = c < kLimit ? c : kLimit;
    const int64_t t = static_cast<int64_t>(c);
    const double f = c - static_cast<double>(t);
    const int64_t r = t + (f >= 0.5) - (f <= -0.5);
    return r >= INT32_MIN && r <= INT32_MAX ? static_cast<int32_t>(r) : INT32_MIN;
}

// std::round(v): every double from 2^52 on (and NaN, the infinities) is its own rounding;
// a zero rounding keeps the sign of v (-0.3 gives -0.0).
inline double round_half_away(double v) noexcept {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    const bool fractional = std::fabs(v) < kWhole;
    const double c = fractional ? v : 0.0;
    const int64_t t = static_cast<int64_t>(c);
    const double f = c - static_cast<double>(t);
    const int64_t r = t + (f >= 0.5) - (f <= -0.5);
    return fractional ? std::copysign(static_cast<double>(r), v) : v;
}

// NumPy's ascending order of doubles (its sort and unique): NaN after every number, NaNs level
// with each other.
inline bool numpy_before(double a, double b) noexcept {
    return a < b || (b != b && a == a);
}

// That order as an unsigned key, for radix and integer sorts: NaN largest (all NaNs level),
// -0.0 level with 0.0.
inline uint64_t numpy_order_key(double x) noexcept {
    if (x != x) return UINT64_MAX;
    if (x == 0.0) x = 0.0;
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return (b >> 63) ? ~b : (b | (uint64_t{1} << 63));
}

}  // namespace orv
