// Roulette-wheel selection: each pick independently chooses an individual with probability
// proportional to its fitness (with replacement).
#pragma once
#include "_family_wheel.hpp"

namespace wheelpick_k {

// Pick i is the first index whose running sum reaches r * total / 2^31, r one rand() value:
// serially the (i+1)-th value after srand(randDelta), in parallel the first value of the
// private sequence seeded with randDelta + i. Every entry is written (N - 1 when no running
// sum reaches the position). O(N + Nsel) expected for non-decreasing sums, else O(N * Nsel).
// cumfit: N >= 1 doubles; NewChrIx: Nsel int32.
inline void _wheelpick(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                       uint32_t randDelta, orv::Mode mode) {
    const double total = cumfit[N - 1];
    const wheel::Wheel wheel(cumfit, N);
    const int64_t cost = wheel.sorted() ? orv::kDrawWork + 8 : N;
    orv::for_items(Nsel, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        const double rand_num = gen() * total / orv::kRandRange;
        NewChrIx[i] = static_cast<int32_t>(wheel.first_reaching(rand_num));
    });
}

}  // namespace wheelpick_k
