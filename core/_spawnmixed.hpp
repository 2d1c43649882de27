// spawnmixed's kernel: each variable real or integer by its kind (see _family_spawnri.hpp).
#pragma once
#include "_family_spawnri.hpp"

#include <cstdint>

namespace spawnmixed_k {

inline void _spawnmixed(double* Chrom, int64_t Nind, int64_t Lind, const double* lbs,
                        const double* ubs, const int32_t* varTypes, uint32_t randDelta,
                        orv::Mode mode, orv::Status& status) noexcept {
    spawnri::fill<spawnri::Kind::mixed>(Chrom, Nind, Lind, lbs, ubs, varTypes, randDelta, mode,
                                        status);
}

}  // namespace spawnmixed_k
