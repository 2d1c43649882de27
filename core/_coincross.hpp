// Binomial crossover: every child takes one random gene, jRand, from the other parent and each
// other gene with probability pc (in global mode too). With gene groups a group moves whole:
// when it holds jRand, or when one of its genes, visited in order, draws a hit.
#pragma once
#include "_family_crossscan.hpp"

#include <type_traits>

namespace coincross_k {

struct Op {
    static constexpr bool draws_without_genes = false;  // jRand needs a gene
    // parallel float64 pairs are seeded randDelta * (i + 2), int32 pairs randDelta + i
    template <class T>
    static crossscan::Seeds pair_seeds() noexcept {
        return std::is_same_v<T, double> ? crossscan::Seeds::times : crossscan::Seeds::plus;
    }
    static constexpr crossscan::Seeds child_seeds = crossscan::Seeds::plus;
    static constexpr crossscan::Seeds child_seeds_groups = crossscan::Seeds::plus;

    // draws: jRand, then a unit draw for each other gene from jRand + 1 on, wrapping
    template <class Gen, class T>
    static void pair(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L,
                     double pc) noexcept {
        const int64_t jRand = gen() % L;
        auto exchange = [&](int64_t j) {
            C1[j] = P2[j];
            if (C2) C2[j] = P1[j];
        };
        exchange(jRand);
        for (int64_t j = jRand + 1; j < L; ++j)
            if (orv::event(gen, pc)) exchange(j);
        for (int64_t j = 0; j < jRand; ++j)
            if (orv::event(gen, pc)) exchange(j);
    }
    // draws: jRand, then a unit draw at every gene of a group not yet exchanged (at jRand too)
    template <class Gen, class T>
    static void pair_groups(Gen& gen, const T* P1, const T* P2, T* C1, T* C2, int64_t L, double pc,
                            const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        const int64_t jRand = gen() % L;
        for (int64_t j = 0; j < L; ++j) {
            const int32_t g = groups.of(j);
            if (done[g]) continue;
            const bool hit = orv::event(gen, pc);
            if (j != jRand && !hit) continue;
            for (const int32_t* k = groups.begin(g); k != groups.end(g); ++k) {
                C1[*k] = P2[*k];
                if (C2) C2[*k] = P1[*k];
            }
            done[g] = 1;
        }
    }
    // draws: the parents, then as the first child of a pair whose first parent is p1
    template <class Gen, class T>
    static void child(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double pc) noexcept {
        int64_t p1, p2;
        crossframe::draw_parents(gen, N, p1, p2);
        std::memcpy(C, Chrom + p1 * L, static_cast<size_t>(L) * sizeof(T));
        pair(gen, Chrom + p1 * L, Chrom + p2 * L, C, static_cast<T*>(nullptr), L, pc);
    }
    template <class Gen, class T>
    static void child_groups(Gen& gen, const T* Chrom, int64_t N, int64_t L, T* C, double pc,
                             const crossscan::LabelGroups& groups, uint8_t* done) noexcept {
        int64_t p1, p2;
        crossframe::draw_parents(gen, N, p1, p2);
        std::memcpy(C, Chrom + p1 * L, static_cast<size_t>(L) * sizeof(T));
        pair_groups(gen, Chrom + p1 * L, Chrom + p2 * L, C, static_cast<T*>(nullptr), L, pc,
                    groups, done);
    }
};

// The twelve kernels, the entries of kernels_double and kernels_int in order:
// _coincross_double, _coincross_half_double, _coincross_geneId_double,
// _coincross_geneId_half_double, _coincross_double_gb, _coincross_geneId_double_gb;
// _coincross_int, _coincross_half_int, _coincross_geneId_int, _coincross_geneId_half_int,
// _coincross_int_gb, _coincross_geneId_int_gb.
inline constexpr crossframe::KernelSet<double> kernels_double =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::rate, double>;
inline constexpr crossframe::KernelSet<int32_t> kernels_int =
    crossframe::kernel_set<crossscan::Kernels<Op>, crossframe::GlobalPc::rate, int32_t>;

}  // namespace coincross_k
