// Exponential crossover: a run of consecutive units from a random start, wrapping from the last
// unit to the first, is exchanged; its length follows the truncated geometric law of the rate.
// No pair coin: the rate acts through the run length only, in global mode too.
#pragma once
#include "_family_crossframe.hpp"

namespace streakcross_k {

struct Op {
    static constexpr bool coin = false, shuffles = false;
    static bool copies(int64_t, bool) noexcept { return false; }
    // draws: the parents (global mode), the start j = rand() % n, then the run length
    template <class Gen, class Units, class Parents, class Take>
    static void select(Gen& gen, const Units& units, const crossframe::Rate& rate, int32_t*,
                       Parents&& parents, Take&& take) noexcept {
        parents();
        const int64_t n = units.n;
        const int64_t j = gen() % n;
        const int64_t L = crossframe::run_length(gen, rate, n);
        if (j + L <= n) {
            take(j, j + L);
        } else {
            take(j, n);
            take(0, j + L - n);
        }
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _streakcross_double, _streakcross_half_double, _streakcross_geneId_double,
// _streakcross_geneId_half_double, _streakcross_double_gb, _streakcross_geneId_double_gb;
// _streakcross_int, _streakcross_half_int, _streakcross_geneId_int, _streakcross_geneId_half_int,
// _streakcross_int_gb, _streakcross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossframe::Kernels<Op>, crossframe::GlobalPc::rate, int32_t>;

}  // namespace streakcross_k
