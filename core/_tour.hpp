// Tournament selection: each pick is the fittest of Tour individuals drawn with replacement.
#pragma once
#include "_family_tournament.hpp"

namespace tour_k {

// Serially srand(randDelta) once and picks in order from that stream; in parallel pick i
// draws from a private sequence seeded with randDelta + i. Nsel * max(Tour, 1) draws.
// FitnV: N >= 1 doubles; NewChrIx: Nsel int32, every entry written.
inline void _tour(const double* FitnV, int32_t* NewChrIx, int64_t N, int64_t Nsel, int Tour,
                  uint32_t randDelta, orv::Mode mode) {
    const tournament::Modulo mod(N);
    const int64_t cost = Tour * (orv::kDrawWork + 1);
    orv::for_items(Nsel, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        NewChrIx[i] = static_cast<int32_t>(tournament::pick(FitnV, mod, Tour, gen));
    });
}

}  // namespace tour_k
