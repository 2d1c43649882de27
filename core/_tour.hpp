// Tournament selection: each pick is the fittest of Tour individuals drawn with replacement.
#pragma once
#include "_tournament.hpp"

// Serially srand(randDelta) once and picks in order from that stream; in parallel pick i
// draws from a private sequence seeded with randDelta + i. Nsel * max(Tour, 1) draws.
// FitnV: N >= 1 doubles; NewChrIx: Nsel int32, every entry written.
inline void _tour(const double* FitnV, int32_t* NewChrIx, int64_t N, int64_t Nsel, int Tour,
                  uint32_t randDelta, int Parallel) {
    orv::for_items(Nsel, randDelta, Parallel, [&](int64_t i, auto& g) {
        NewChrIx[i] = static_cast<int32_t>(tournament::pick(FitnV, N, Tour, g));
    });
}
