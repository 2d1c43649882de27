// Shuffled exponential crossover: exponential crossover over a random order of the units drawn
// afresh for every pair or global child, so that the run exchanges a random set of units.
#pragma once
#include "_family_crossframe.hpp"

namespace mixstreakcross_k {

struct Op {
    static constexpr bool coin = false, shuffles = true;
    static bool copies(int64_t, bool) noexcept { return false; }
    // draws: the shuffle (n), the parents (global mode), the start j, then the run length; the
    // units perm[(j + t) mod n], t < L, are exchanged
    template <class Gen, class Units, class Parents, class Take>
    static void select(Gen& gen, const Units& units, const crossframe::Rate& rate, int32_t* perm,
                       Parents&& parents, Take&& take) noexcept {
        const int64_t n = units.n;
        crossframe::forward_shuffle(gen, perm, n);
        parents();
        const int64_t j = gen() % n;
        const int64_t L = crossframe::run_length(gen, rate, n);
        for (int64_t t = 0; t < L; ++t) {
            const int64_t u = perm[(j + t) % n];
            take(u, u + 1);
        }
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _mixstreakcross_double, _mixstreakcross_half_double, _mixstreakcross_geneId_double,
// _mixstreakcross_geneId_half_double, _mixstreakcross_double_gb, _mixstreakcross_geneId_double_gb;
// _mixstreakcross_int, _mixstreakcross_half_int, _mixstreakcross_geneId_int,
// _mixstreakcross_geneId_half_int, _mixstreakcross_int_gb, _mixstreakcross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::rate, int32_t>;

}  // namespace mixstreakcross_k
