// Roulette-wheel selection: each pick independently chooses an individual with probability
// proportional to its fitness (with replacement).
#pragma once
#include "_wheel.hpp"

// Pick i is the first index whose running sum reaches r * total / 2^31, r one rand() value:
// serially the (i+1)-th value after srand(randDelta), in parallel the first value of the
// private sequence seeded with randDelta + i. Every entry is written (N - 1 when no running
// sum reaches the position). O(N + Nsel log N) for non-decreasing sums, else O(N * Nsel).
// cumfit: N >= 1 doubles; NewChrIx: Nsel int32.
inline void _wheelpick(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                       uint32_t randDelta, int Parallel) {
    const double total = cumfit[N - 1];
    const bool sorted = wheel::non_decreasing(cumfit, N);
    orv::for_items(Nsel, randDelta, Parallel, [&](int64_t i, auto& g) {
        const double rand_num = g() * total / wheel::RAND_MAX_1;
        NewChrIx[i] = static_cast<int32_t>(wheel::first_reaching(cumfit, N, rand_num, sorted));
    });
}
