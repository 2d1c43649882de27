// Tournaments with replacement, shared by tour and eliteduel: the pick of one tournament.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace tournament {

// r % N for the draws r (0 .. 2^31 - 1) and one population size N >= 1: for N < 2^32 by
// multiplications (the remainder by direct computation with M = ceil(2^64 / N), exact for
// every 32-bit r and N), else by the division.
class Modulo {
  public:
    explicit Modulo(int64_t N) noexcept
        : N_(N), M_(N <= int64_t{UINT32_MAX} ? UINT64_MAX / static_cast<uint64_t>(N) + 1 : 0) {}

    int64_t operator()(int r) const noexcept {
        if (N_ > int64_t{UINT32_MAX}) return r % N_;
        const uint64_t low = M_ * static_cast<uint32_t>(r);
        const unsigned __int128 high =
            static_cast<unsigned __int128>(low) * static_cast<uint64_t>(N_);
        return static_cast<int64_t>(high >> 64);
    }

  private:
    int64_t N_;
    uint64_t M_;
};

// The leader of a tournament so far: a later entrant takes over only with strictly greater
// fitness, so the earliest drawn of equal fitness wins and NaN never takes over. For random
// entrants that comparison is a coin toss, which a branch would mispredict half the time: the
// leader changes by selects (integer masks for the index; `f > fit ? f : fit` is the maxsd
// instruction itself).
struct Leader {
    int64_t idx;
    double fit;

    Leader(const double* FitnV, int64_t i) noexcept : idx(i), fit(FitnV[i]) {}
    void meet(const double* FitnV, int64_t i) noexcept {
        const double f = FitnV[i];
        const uint64_t stays = static_cast<uint64_t>(f > fit) - 1;  // all ones: idx stays
        idx = static_cast<int64_t>((static_cast<uint64_t>(idx) & stays) |
                                   (static_cast<uint64_t>(i) & ~stays));
        fit = f > fit ? f : fit;
    }
};

// max(Tour, 1) competitors drawn by gen() % N, the winner by the rule of Leader. N >= 1.
template <class G>
inline int64_t pick(const double* FitnV, const Modulo& mod, int Tour, G& gen) noexcept {
    Leader lead(FitnV, mod(gen()));
    for (int t = 1; t < Tour; ++t) lead.meet(FitnV, mod(gen()));
    return lead.idx;
}

}  // namespace tournament
