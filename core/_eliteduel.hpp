// Elitist tournament selection: the tournaments of tour, then the best individual of the
// population is made sure to occur among the picks.
#pragma once
#include "_tour.hpp"

namespace eliteduel_k {

// best_inedx: the first row of largest fitness (strictly greater replaces; NaN never does).
// When it is not among the picks it replaces the first pick of highest fitness. The
// elitist step runs in the calling thread after the tournaments. O(N + Nsel * Tour).
// FitnV: N >= 1 doubles; NewChrIx: Nsel int32, every entry written.
inline void _eliteduel(const double* FitnV, int32_t* NewChrIx, int64_t N, int64_t Nsel, int Tour,
                       uint32_t randDelta, orv::Mode mode) {
    int64_t best_inedx = 0;
    for (int64_t k = 1; k < N; ++k)
        if (FitnV[k] > FitnV[best_inedx]) best_inedx = k;
    tour_k::_tour(FitnV, NewChrIx, N, Nsel, Tour, randDelta, mode);
    int64_t top = 0;
    for (int64_t p = 0; p < Nsel; ++p) {
        if (NewChrIx[p] == best_inedx) return;
        if (FitnV[NewChrIx[p]] > FitnV[NewChrIx[top]]) top = p;
    }
    NewChrIx[top] = static_cast<int32_t>(best_inedx);
}

}  // namespace eliteduel_k
