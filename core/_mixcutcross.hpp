// Shuffle crossover: single-point crossover over a fresh random order of the units, so that a
// crossing pair exchanges a random subset of one to n - 1 units. No gene changes position.
#pragma once
#include "_family_crossframe.hpp"

namespace mixcutcross_k {

struct Op {
    static constexpr bool coin = true, shuffles = true;
    static bool copies(int64_t n, bool) noexcept { return n < 2; }
    // draws: the parents (global mode), the shuffle (n), then the cut t = rand() % (n - 1);
    // the units perm[t+1 ..] are exchanged
    template <class Gen, class Units, class Parents, class Take>
    static void select(Gen& gen, const Units& units, const crossframe::Rate&, int32_t* perm,
                       Parents&& parents, Take&& take) noexcept {
        parents();
        const int64_t n = units.n;
        crossframe::forward_shuffle(gen, perm, n);
        const int64_t t = gen() % (n - 1);
        for (int64_t k = t + 1; k < n; ++k) take(perm[k], perm[k] + 1);
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _mixcutcross_double, _mixcutcross_half_double, _mixcutcross_geneId_double,
// _mixcutcross_geneId_half_double, _mixcutcross_double_gb, _mixcutcross_geneId_double_gb;
// _mixcutcross_int, _mixcutcross_half_int, _mixcutcross_geneId_int, _mixcutcross_geneId_half_int,
// _mixcutcross_int_gb, _mixcutcross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, int32_t>;

}  // namespace mixcutcross_k
