// Single-point crossover: one cut per crossing pair or global child; the units from the cut to
// the end come from the other parent (with gene groups: the groups of higher labels).
#pragma once
#include "_family_crossframe.hpp"

namespace onecutcross_k {

struct Op {
    static constexpr bool coin = true, shuffles = false;
    // one unit cannot be cut: the parents are copied
    static bool copies(int64_t n, bool) noexcept { return n < 2; }
    // draws: the parents (global mode), then the cut t = rand() % (n - 1) + 1
    template <class Gen, class Units, class Parents, class Take>
    static void select(Gen& gen, const Units& units, const crossframe::Rate&, int32_t*,
                       Parents&& parents, Take&& take) noexcept {
        parents();
        const int64_t t = gen() % (units.n - 1) + 1;
        take(t, units.n);
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _onecutcross_double, _onecutcross_half_double, _onecutcross_geneId_double,
// _onecutcross_geneId_half_double, _onecutcross_double_gb, _onecutcross_geneId_double_gb;
// _onecutcross_int, _onecutcross_half_int, _onecutcross_geneId_int, _onecutcross_geneId_half_int,
// _onecutcross_int_gb, _onecutcross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, int32_t>;

}  // namespace onecutcross_k
