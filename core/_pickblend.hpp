// Discrete recombination: each child of a pair takes each gene (group) from the other parent
// with probability pc, by draws of its own, so both children may hold the same parent's gene.
// Its half kernels and its global mode are uniform crossover's; its serial global kernels
// without groups seed every child as the parallel ones do.
#pragma once
#include "_evencross.hpp"

namespace pickblend_k {

struct Op {
    static constexpr bool draws_without_genes = true;
    template <class T>
    static crossscan::Seeds pair_seeds() noexcept {
        return crossscan::Seeds::plus;
    }
    static constexpr crossscan::Seeds child_seeds = crossscan::Seeds::reseed;
    static constexpr crossscan::Seeds child_seeds_groups = crossscan::Seeds::plus;

    // draws: per gene one for the first child, then one for the second
    template <class Gen, class T>
    static void pair(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L,
                     double pc) noexcept {
        if (!C2) return evencross_k::Op::pair(gen, P1, P2, C1, C2, L, pc);
        for (int64_t j = 0; j < L; ++j) {
            if (orv::event(gen, pc)) C1[j] = P2[j];
            if (orv::event(gen, pc)) C2[j] = P1[j];
        }
    }
    // draws: per gene, for each child whose group there is not yet taken, one unit draw
    template <class Gen, class T>
    static void pair_groups(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L, double pc,
                            const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        if (!C2) return evencross_k::Op::pair_groups(gen, P1, P2, C1, C2, L, pc, groups, done);
        uint8_t* done1 = done;
        uint8_t* done2 = done + groups.count;
        for (int64_t j = 0; j < L; ++j) {
            const int32_t g = groups.of(j);
            if (!done1[g] && orv::event(gen, pc)) {
                for (const int32_t* k = groups.begin(g); k != groups.end(g); ++k) C1[*k] = P2[*k];
                done1[g] = 1;
            }
            if (!done2[g] && orv::event(gen, pc)) {
                for (const int32_t* k = groups.begin(g); k != groups.end(g); ++k) C2[*k] = P1[*k];
                done2[g] = 1;
            }
        }
    }
    template <class Gen, class T>
    static void child(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double pc) noexcept {
        evencross_k::Op::child(gen, Chrom, N, L, C, pc);
    }
    template <class Gen, class T>
    static void child_groups(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double pc,
                             const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        evencross_k::Op::child_groups(gen, Chrom, N, L, C, pc, groups, done);
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _pickblend_double, _pickblend_half_double, _pickblend_geneId_double,
// _pickblend_geneId_half_double, _pickblend_double_gb, _pickblend_geneId_double_gb;
// _pickblend_int, _pickblend_half_int, _pickblend_geneId_int, _pickblend_geneId_half_int,
// _pickblend_int_gb, _pickblend_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::no_rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::no_rate, int32_t>;

}  // namespace pickblend_k
