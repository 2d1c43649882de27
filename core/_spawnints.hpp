// spawnints' kernel: every variable integer (see _family_spawnri.hpp).
#pragma once
#include "_family_spawnri.hpp"

#include <cstdint>

namespace spawnints_k {

// Fills the Nind x Lind int32 population row by row, each gene an integer drawn uniformly from its
// column's bounds lbs[j] to ubs[j].
inline void _spawnints(int32_t* Chrom, int64_t Nind, int64_t Lind, const double* lbs,
                       const double* ubs, uint32_t randDelta, orv::Mode mode,
                       orv::Status& status) noexcept {
    // varTypes is null because this kind never reads it; bounds are widened by 0.499999, and a
    // gene rounding outside int32 becomes INT32_MIN.
    spawnri::fill<spawnri::Kind::ints>(Chrom, Nind, Lind, lbs, ubs, nullptr, randDelta, mode,
                                       status);
}

}  // namespace spawnints_k
