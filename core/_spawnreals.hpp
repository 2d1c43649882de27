// spawnreals' kernel: every variable real (see _family_spawnri.hpp).
#pragma once
#include "_family_spawnri.hpp"

#include <cstdint>

namespace spawnreals_k {

// Fills the Nind x Lind double population, gene j being lbs[j] + r * |ubs[j] - lbs[j]| / 2^31 for
// one rand() value r.
inline void _spawnreals(double* Chrom, int64_t Nind, int64_t Lind, const double* lbs,
                        const double* ubs, uint32_t randDelta, orv::Mode mode,
                        orv::Status& status) noexcept {
    // varTypes is null because this kind never reads it; genes are neither widened nor rounded.
    spawnri::fill<spawnri::Kind::reals>(Chrom, Nind, Lind, lbs, ubs, nullptr, randDelta, mode,
                                        status);
}

}  // namespace spawnreals_k
