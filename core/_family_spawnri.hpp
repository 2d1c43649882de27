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

using orv::round_half_away;
using orv::round_to_i32;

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
    const int64_t rows = Lind > 0 ? Nind : 0, cost = Lind * (orv::kDrawWork + 2);
    orv::for_items(rows, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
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
