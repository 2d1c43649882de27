// One-to-one survivor selection: for each position within the blocks of Nsel consecutive
// individuals, the fittest of the individuals at that position in all blocks survives.
#pragma once
#include "_matcore.hpp"

#include <cstdint>

namespace pairsurvive_k {

// FitnV is the fitness column read as an Nsel x SUBPOP column-major matrix: the candidate of
// position i in block k, row i + k * Nsel, is at FitnV[i + k * Nsel]. The best block keeps
// the earliest of equal fitness and never moves to a NaN; with SUBPOP <= 1 position i keeps
// its own row. Positions are split over the threads in parallel (no draws there); the
// shuffle by shuffle_index(randDelta) then runs in the calling thread, so the result does
// not depend on the mode. O(Nsel * SUBPOP). FitnV: Nsel * SUBPOP doubles; NewChrIx: Nsel
// int32, every entry written.
inline void _pairsurvive(const double* FitnV, int32_t* NewChrIx, int64_t Nsel, int64_t SUBPOP,
                         uint32_t randDelta, orv::Mode mode) {
    orv::for_rows(Nsel, mode, SUBPOP * 2, [&](int64_t i) noexcept {
        const int64_t k =
            SUBPOP > 1 ? matcore::first_extreme(FitnV + i, SUBPOP, Nsel, matcore::greater) : 0;
        NewChrIx[i] = static_cast<int32_t>(i + k * Nsel);
    });
    matcore::shuffle_index(NewChrIx, Nsel, randDelta);
}

}  // namespace pairsurvive_k
