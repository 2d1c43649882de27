// Two-point crossover: two cut draws per crossing pair or global child mark an inclusive
// segment of units that comes from the other parent.
#pragma once
#include "_family_crossframe.hpp"

#include <utility>

namespace twocutcross_k {

struct Op {
    static constexpr bool coin = true, shuffles = false;
    // a single gene group is copied; a single gene is exchanged
    static bool copies(int64_t n, bool grouped) noexcept { return grouped && n == 1; }
    // draws: the parents (global mode), then a = rand() % n and b = rand() % n, ordered
    template <class Gen, class Units, class Parents, class Take>
    static void select(Gen& gen, const Units& units, const crossframe::Rate&, int32_t*,
                       Parents&& parents, Take&& take) noexcept {
        parents();
        int64_t a = gen() % units.n;
        int64_t b = gen() % units.n;
        if (b < a) std::swap(a, b);
        take(a, b + 1);
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _twocutcross_double, _twocutcross_half_double, _twocutcross_geneId_double,
// _twocutcross_geneId_half_double, _twocutcross_double_gb, _twocutcross_geneId_double_gb;
// _twocutcross_int, _twocutcross_half_int, _twocutcross_geneId_int, _twocutcross_geneId_half_int,
// _twocutcross_int_gb, _twocutcross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::no_rate, int32_t>;

}  // namespace twocutcross_k
