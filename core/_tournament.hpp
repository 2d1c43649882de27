// Tournaments with replacement, shared by tour and eliteduel: the pick of one tournament.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace tournament {

// max(Tour, 1) competitors drawn by gen() % N; a later one wins only with strictly greater
// fitness, so the earliest drawn of equal fitness wins and NaN never takes over. N >= 1.
template <class G>
inline int64_t pick(const double* FitnV, int64_t N, int Tour, G& gen) noexcept {
    int64_t max_Idx = gen() % N;
    for (int t = 1; t < Tour; ++t) {
        const int64_t idx = gen() % N;
        if (FitnV[idx] > FitnV[max_Idx]) max_Idx = idx;
    }
    return max_Idx;
}

}  // namespace tournament
