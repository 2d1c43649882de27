// Uniform real/integer populations from FieldDR bounds: the kernel that spawnmixed (kind per
// variable), spawnints (every variable integer) and spawnreals (every variable real) share.
//
// Gene j of row i: lb[j] + r * |ub[j] - lb[j]| / 2^31 for one r = rand(), rounded half away
// from zero for integer variables, whose bounds are first widened by 0.499999 on each side.
// O(Nind * Lind) time, one rand() per gene; the widened bounds are the only scratch (2 * Lind
// doubles). Serial: one stream seeded with randDelta, rows in order; parallel: row i seeded
// with randDelta + i.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace spawnri {

enum class Kind { mixed, ints, reals };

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

// Fills Chrom (Nind x Lind, row-major) from the bound rows lbs and ubs (Lind entries each) and,
// for spawnmixed, the kinds varTypes (1: integer). Reports to `status` when the widened bounds
// cannot be allocated, with nothing written.
template <Kind K, class T>
void fill(T* Chrom, int64_t Nind, int64_t Lind, const double* lbs, const double* ubs,
          const int32_t* varTypes, uint32_t randDelta, orv::Mode mode,
          orv::Status& status) noexcept {
    // without genes nothing is drawn: no team is started and no row visited (serially
    // for_items(0, ...) still seeds the C generator with randDelta, as it always did)
    if (Lind == 0 && mode == orv::Mode::parallel) return;
    orv::Buffer<double> bounds(2 * static_cast<size_t>(Lind), status, "the widened bounds");
    if (!bounds) return;
    double* low = bounds.get();
    double* span = low + Lind;
    for (int64_t j = 0; j < Lind; ++j) {
        double lb = lbs[j], ub = ubs[j];
        if (K == Kind::ints || (K == Kind::mixed && varTypes[j] == 1)) {
            lb -= 0.499999;
            ub += 0.499999;
        }
        low[j] = lb;
        span[j] = std::fabs(ub - lb);
    }
    orv::for_items(Lind > 0 ? Nind : 0, randDelta, mode, [&](int64_t i, auto& gen) noexcept {
        T* row = Chrom + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) {
            double v = static_cast<double>(gen()) * span[j] / orv::kRandRange + low[j];
            if constexpr (K == Kind::ints) {
                row[j] = round_to_i32(v);
            } else if constexpr (K == Kind::mixed) {
                // a branch on the kind: real genes skip the rounding, and the kinds repeat
                // row after row, which the branch predictor learns
                row[j] = varTypes[j] == 1 ? round_half_away(v) : v;
            } else {
                row[j] = v;
            }
        }
    });
}

}  // namespace spawnri
