// Uniform real/integer populations from FieldDR bounds. One kernel template serves spawnmixed
// (kind per variable), spawnints (every variable integer) and spawnreals (every variable real).
//
// Gene j of row i: lb[j] + r * |ub[j] - lb[j]| / 2^31 for one r = rand(), rounded half away
// from zero for integer variables, whose bounds are first widened by 0.499999 on each side.
// O(Nind * Lind) time, one rand() per gene; Ub_Lb is the only scratch (Lind doubles). Serial:
// one stream seeded with randDelta, rows in order; parallel: row i seeded with randDelta + i.
#pragma once
#include "support/random.hpp"
#include "support/arrays.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace spawn_ri {

enum class Kind { mixed, ints, reals };

constexpr double RAND_MAX_1 = 2147483648.0;

// Fills Chrom (Nind x Lind, row-major); lbs and ubs are private copies, widened in place.
// Returns false when Ub_Lb cannot be allocated.
template <Kind K, class T>
bool fill(T* Chrom, int Nind, int Lind, double* lbs, double* ubs, const int32_t* varTypes,
          uint32_t randDelta, int Parallel) {
    const int64_t lind = Lind;
    auto* Ub_Lb = static_cast<double*>(std::malloc(sizeof(double) * (lind > 0 ? lind : 1)));
    if (!Ub_Lb) return false;
    for (int64_t j = 0; j < lind; ++j) {
        if (K == Kind::ints || (K == Kind::mixed && varTypes[j] == 1)) {
            lbs[j] -= 0.499999;
            ubs[j] += 0.499999;
        }
        Ub_Lb[j] = std::fabs(ubs[j] - lbs[j]);
    }
    orv::for_items(Nind, randDelta, Parallel, [&](int64_t i, auto& rand) {
        T* row = Chrom + i * lind;
        for (int64_t j = 0; j < lind; ++j) {
            double v = static_cast<double>(rand()) * Ub_Lb[j] / RAND_MAX_1 + lbs[j];
            if constexpr (K == Kind::ints) {
                row[j] = orv::to_i32(std::round(v));
            } else {
                if (K == Kind::mixed && varTypes[j] == 1) v = std::round(v);
                row[j] = v;
            }
        }
    });
    std::free(Ub_Lb);
    return true;
}

}  // namespace spawn_ri

inline bool _spawnmixed(double* Chrom, int Nind, int Lind, double* lbs, double* ubs,
                        const int32_t* varTypes, uint32_t randDelta, int Parallel) {
    return spawn_ri::fill<spawn_ri::Kind::mixed>(Chrom, Nind, Lind, lbs, ubs, varTypes, randDelta,
                                                 Parallel);
}
