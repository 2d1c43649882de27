// Uniform crossover: each gene (with gene groups, each group) of a pair is exchanged with
// probability pc. In global mode the rate is not used: every gene (group) of a child comes from
// a row drawn for it alone.
#pragma once
#include "_family_crossscan.hpp"

namespace evencross_k {

struct Op {
    static constexpr bool draws_without_genes = true;
    template <class T>
    static crossscan::Seeds pair_seeds() noexcept {
        return crossscan::Seeds::plus;
    }
    static constexpr crossscan::Seeds child_seeds = crossscan::Seeds::plus;
    static constexpr crossscan::Seeds child_seeds_groups = crossscan::Seeds::plus;

    // draws: one unit draw per gene
    template <class Gen, class T>
    static void pair(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L,
                     double pc) noexcept {
        for (int64_t j = 0; j < L; ++j) {
            if (!orv::event(gen, pc)) continue;
            C1[j] = P2[j];
            if (C2) C2[j] = P1[j];
        }
    }
    // draws: one unit draw per gene of a group not yet exchanged
    template <class Gen, class T>
    static void pair_groups(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L, double pc,
                            const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        for (int64_t j = 0; j < L; ++j) {
            const int32_t g = groups.of(j);
            if (done[g] || !orv::event(gen, pc)) continue;
            for (const int32_t* k = groups.begin(g); k != groups.end(g); ++k) {
                C1[*k] = P2[*k];
                if (C2) C2[*k] = P1[*k];
            }
            done[g] = 1;
        }
    }
    // draws: a row rand() % N for every gene
    template <class Gen, class T>
    static void child(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double) noexcept {
        for (int64_t j = 0; j < L; ++j) C[j] = Chrom[(gen() % N) * L + j];
    }
    // draws: a row for every group, at its first gene
    template <class Gen, class T>
    static void child_groups(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double,
                             const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        for (int64_t j = 0; j < L; ++j) {
            const int32_t g = groups.of(j);
            if (done[g]) continue;
            const T* row = Chrom + (gen() % N) * L;
            for (const int32_t* k = groups.begin(g); k != groups.end(g); ++k) C[*k] = row[*k];
            done[g] = 1;
        }
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _evencross_double, _evencross_half_double, _evencross_geneId_double,
// _evencross_geneId_half_double, _evencross_double_gb, _evencross_geneId_double_gb;
// _evencross_int, _evencross_half_int, _evencross_geneId_int, _evencross_geneId_half_int,
// _evencross_int_gb, _evencross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::no_rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::no_rate, int32_t>;

}  // namespace evencross_k
