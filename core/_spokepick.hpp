// Stochastic universal sampling: Nsel equally spaced pointers on the fitness wheel after one
// random offset; each pointer picks the individual under it.
#pragma once
#include "_wheel.hpp"

#include <cfloat>
#include <cstdlib>

// srand(randDelta) in both modes; delta = total / Nsel, trial1 = r * delta / 2^31 for the
// first rand() value r; pick i is the first index whose running sum reaches i * delta + trial1.
// No draws in the parallel region, so both modes give the same result. Every entry is
// written (N - 1 when no running sum reaches the pointer). When delta is finite and >= 0 the
// pointers never fall, so each thread resumes its scan where the previous pick stopped:
// O(N + Nsel); otherwise O(N * Nsel), or O(Nsel log N) for non-decreasing sums.
// cumfit: N >= 1 doubles; NewChrIx: Nsel int32.
inline void _spokepick(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                       uint32_t randDelta, int Parallel) {
    std::srand(randDelta);
    const double delta = cumfit[N - 1] / static_cast<double>(Nsel);
    const double trial1 = std::rand() * delta / wheel::RAND_MAX_1;
    if (Parallel != 0 && Parallel != 1) return;
    const bool rising = delta >= 0 && delta <= DBL_MAX;
    const bool sorted = !rising && wheel::non_decreasing(cumfit, N);
#pragma omp parallel if (Parallel == 1)
    {
        int64_t j = 0;
#pragma omp for schedule(static)
        for (int64_t i = 0; i < Nsel; ++i) {
            const double rand_num = static_cast<double>(i) * delta + trial1;
            if (rising) {
                while (j < N && !(cumfit[j] >= rand_num)) ++j;
                NewChrIx[i] = static_cast<int32_t>(j < N ? j : N - 1);
            } else {
                NewChrIx[i] = static_cast<int32_t>(wheel::first_reaching(cumfit, N, rand_num, sorted));
            }
        }
    }
}
