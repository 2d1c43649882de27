// Numeric steps of the decoding-matrix builder, over plain vectors of NVAR doubles.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace spawnfield_k {

// A whole double, NaN never (trunc(NaN) != NaN).
inline bool integral(double x) {
    return x == std::trunc(x);
}

// Round an integer variable's bounds inward. An excluded integral bound moves by one (+/-0.6
// then ceil/floor); every excluded flag becomes 1. -0.0 is folded to 0.0, as a round trip
// through a 64-bit integer would; non-finite bounds stay as they are (rejected later).
inline void round_inward(double& lb, double& ub, double& lbin, double& ubin) {
    if (lbin == 0) {
        if (integral(lb)) lb += 0.6;
        lbin = 1;
    }
    if (ubin == 0) {
        if (integral(ub)) ub -= 0.6;
        ubin = 1;
    }
    lb = std::ceil(lb) + 0.0;
    ub = std::floor(ub) + 0.0;
}

// 10^p in 64-bit integers, wrapping like the array library's integer power.
inline int64_t pow10_int(int64_t p) {
    uint64_t r = 1, b = 10;
    for (uint64_t e = static_cast<uint64_t>(p); e; e >>= 1) {
        if (e & 1) r *= b;
        b *= b;
    }
    return static_cast<int64_t>(r);
}

// Code length of a real variable: ceil(log2((ub - lb) * 10^p + 1)).
inline double real_length(double lb, double ub, double p) {
    return std::ceil(std::log2((ub - lb) * std::pow(10.0, p) + 1));
}

// Code length of an integer variable: ceil(log2(ub - lb + 1)), the bits for its integers.
inline double int_length(double lb, double ub) {
    return std::ceil(std::log2(ub - lb + 1));
}

}  // namespace spawnfield_k
