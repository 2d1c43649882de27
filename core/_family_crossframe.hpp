// The frame every crossover kernel runs in: pairing of row i with row i + Nind/2 (both
// children, or the first child only), global mode (each child from two parents drawn for it),
// gene groups, seeding, the odd last row and the single-group copy.
//
// An operator decides which units the first child takes from the second parent; a unit is one
// gene, or with gene groups one group of genes with equal labels (groups numbered in ascending
// label order). Each member supplies a struct with:
//   coin                      a pair is crossed only when pc > u for a fresh unit draw u
//   copies(n, grouped)        the population is copied without a draw (too few units)
//   shuffles                  needs a permutation of the units per item
//   select(gen, units, rate, perm, parents, take)
//                             takes the item's draws; calls parents() once where global mode
//                             draws the two parents, then take(u0, u1) for each range of
//                             units the first child takes from the second parent.
// Serially the C generator is seeded once with randDelta and items run in order; in parallel
// item i draws from a private generator seeded with randDelta + i (mod 2^32), so the result
// does not depend on the thread count. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace crossframe {

// The rate as the run-length rule uses it.
struct Rate {
    double pc;
    double log_pc;
    explicit Rate(double p) noexcept : pc(p), log_pc(std::log(p)) {}
};

// Units that are single genes: unit u is gene u.
struct Genes {
    int64_t n;
    template <class T>
    void copy(T* dst, const T* src, int64_t u0, int64_t u1) const noexcept {
        for (int64_t j = u0; j < u1; ++j) dst[j] = src[j];
    }
};

// Units that are gene groups: group g is the genes Loc[uniGenIdx[g]] .. Loc[uniGenIdx[g+1]-1].
struct Groups {
    const int32_t* Loc;
    const int64_t* uniGenIdx;  // uniGenLen + 1 entries, the last Lind
    int64_t n;                 // uniGenLen
    template <class T>
    void copy(T* dst, const T* src, int64_t u0, int64_t u1) const noexcept {
        for (int64_t k = uniGenIdx[u0], e = uniGenIdx[u1]; k < e; ++k) {
            const int64_t j = Loc[k];
            dst[j] = src[j];
        }
    }
};

// The gene-group table, built once per call: geneId sorted ascending (stably, carrying the
// positions along as Loc), and where each group begins in Loc.
class GroupTable {
  public:
    // false when an allocation failed (reported to status). Lind < 2^31.
    bool build(int32_t* geneId, int64_t Lind, orv::Status& status) noexcept {
        Loc_ = orv::Buffer<int32_t>(static_cast<size_t>(Lind), status, "the gene group table");
        idx_ = orv::Buffer<int64_t>(static_cast<size_t>(Lind) + 1, status, "the gene group table");
        if (!Loc_ || !idx_) return false;
        bool sorted = true;
        for (int64_t j = 0; j < Lind; ++j) {
            Loc_[j] = static_cast<int32_t>(j);
            if (j > 0 && geneId[j] < geneId[j - 1]) sorted = false;
        }
        if (!sorted) {
            // (label, position) keys are distinct, so an unstable sort of them is the stable
            // sort of the labels
            orv::Buffer<uint64_t> keys(static_cast<size_t>(Lind), status, "the gene group table");
            if (!keys) return false;
            for (int64_t j = 0; j < Lind; ++j)
                keys[j] = (uint64_t{static_cast<uint32_t>(geneId[j]) ^ 0x80000000u} << 32) |
                          static_cast<uint32_t>(j);
            std::sort(keys.get(), keys.get() + Lind);
            for (int64_t k = 0; k < Lind; ++k) {
                geneId[k] = static_cast<int32_t>(static_cast<uint32_t>(keys[k] >> 32) ^ 0x80000000u);
                Loc_[k] = static_cast<int32_t>(keys[k] & 0xffffffffu);
            }
        }
        n_ = 0;
        for (int64_t j = 0; j < Lind; ++j)
            if (j == 0 || geneId[j] != geneId[j - 1]) idx_[n_++] = j;
        idx_[n_] = Lind;
        return true;
    }
    Groups units() const noexcept { return {Loc_.get(), idx_.get(), n_}; }

  private:
    orv::Buffer<int32_t> Loc_;
    orv::Buffer<int64_t> idx_;
    int64_t n_ = 0;
};

// The distinct partner draw: p2 = (p1 + 1 + rand() % (Nind - 1)) % Nind. Nind >= 2.
template <class Gen>
inline void draw_parents(Gen& gen, int64_t Nind, int64_t& p1, int64_t& p2) noexcept {
    p1 = gen() % Nind;
    p2 = (p1 + 1 + gen() % (Nind - 1)) % Nind;
}

// The forward shuffle of n units: perm[k] exchanged with perm[k + rand() % (n - k)] for
// k = 0 .. n-1 in order, n draws (the last exchanges an entry with itself).
template <class Gen>
inline void forward_shuffle(Gen& gen, int32_t* perm, int64_t n) noexcept {
    for (int64_t k = 0; k < n; ++k) perm[k] = static_cast<int32_t>(k);
    for (int64_t k = 0; k < n; ++k) std::swap(perm[k], perm[k + gen() % (n - k)]);
}

// The run length of exponential crossover over n units: n for pc 1 and 1 for pc 0 without a
// draw; otherwise the smallest integer not below log(u) / log(pc) for a unit draw u, capped at
// n on the real quotient (u = 0 gives +inf); 0 for a NaN rate (the draw still taken).
template <class Gen>
inline int64_t run_length(Gen& gen, const Rate& rate, int64_t n) noexcept {
    if (rate.pc == 1.0) return n;
    if (rate.pc == 0.0) return 1;
    const double q = std::log(orv::uniform(gen)) / rate.log_pc;
    if (std::isnan(q)) return 0;
    if (q >= static_cast<double>(n)) return n;
    return static_cast<int64_t>(std::ceil(q));
}

// One permutation of the units per thread, allocated on its first use.
class Perm {
  public:
    bool ready(int64_t n, orv::Status& status) noexcept {
        if (!buf_) buf_ = orv::Buffer<int32_t>(static_cast<size_t>(n), status, "the shuffled order");
        return bool(buf_);
    }
    int32_t* get() const noexcept { return buf_.get(); }

  private:
    orv::Buffer<int32_t> buf_;
};

// The work of an item's draws, for the loops' team threshold: a shuffle of the units or a few
// numbers.
template <class Op, class Units>
inline int64_t item_draws(const Units& units) noexcept {
    return Op::shuffles ? units.n * (orv::kDrawWork + 2) : 4 * orv::kDrawWork;
}

template <class T>
inline void copy_rows(T* dst, const T* src, int64_t rows, int64_t Lind, orv::Mode mode) noexcept {
    orv::for_rows(rows, mode, Lind, [&](int64_t r) noexcept {
        std::memcpy(dst + r * Lind, src + r * Lind, static_cast<size_t>(Lind) * sizeof(T));
    });
}

// Pairing mode: Xops = Nind / 2 pairs; the first children to rows 0 .. Xops-1, the second to
// rows Xops .. 2 Xops - 1 and an odd last row copied (full), or the first children only (half).
template <class Op, class T, class Units>
inline void pairs(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half, double pc,
                  uint32_t randDelta, orv::Mode mode, const Units& units, orv::Status& status) {
    const int64_t Xops = Nind / 2;
    const size_t row = static_cast<size_t>(Lind) * sizeof(T);
    const Rate rate(pc);
    const int64_t cost = 2 * Lind + item_draws<Op>(units);
    orv::for_items_scratch<Perm>(
        Xops, randDelta, mode, cost, [&](int64_t i, auto& gen, Perm& perm) noexcept {
            const T* P1 = Chrom + i * Lind;
            const T* P2 = Chrom + (i + Xops) * Lind;
            T* C1 = NewChrom + i * Lind;
            T* C2 = half ? nullptr : NewChrom + (i + Xops) * Lind;
            std::memcpy(C1, P1, row);
            if (C2) std::memcpy(C2, P2, row);
            if (Op::coin && !orv::event(gen, pc)) return true;
            if (Op::shuffles && !perm.ready(units.n, status)) return false;
            Op::select(gen, units, rate, perm.get(), [] {}, [&](int64_t u0, int64_t u1) {
                units.copy(C1, P2, u0, u1);
                if (C2) units.copy(C2, P1, u0, u1);
            });
            return true;
        });
    if (!half && Nind % 2 == 1)
        std::memcpy(NewChrom + (Nind - 1) * Lind, Chrom + (Nind - 1) * Lind, row);
}

// Global mode: Num children, child c to row c, from the parents it draws. Nind >= 2.
template <class Op, class T, class Units>
inline void children(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                     int64_t Num, uint32_t randDelta, orv::Mode mode, const Units& units,
                     orv::Status& status) {
    const size_t row = static_cast<size_t>(Lind) * sizeof(T);
    const Rate rate(pc);
    const int64_t cost = 2 * Lind + item_draws<Op>(units);
    orv::for_items_scratch<Perm>(
        Num, randDelta, mode, cost, [&](int64_t c, auto& gen, Perm& perm) noexcept {
            T* C = NewChrom + c * Lind;
            const T* P2 = nullptr;
            if (Op::shuffles && !perm.ready(units.n, status)) return false;
            Op::select(
                gen, units, rate, perm.get(),
                [&] {
                    int64_t p1, p2;
                    draw_parents(gen, Nind, p1, p2);
                    std::memcpy(C, Chrom + p1 * Lind, row);
                    P2 = Chrom + p2 * Lind;
                },
                [&](int64_t u0, int64_t u1) { units.copy(C, P2, u0, u1); });
            return true;
        });
}

// The twelve kernels of a member, over its operator Op. Sizes come from the caller's buffers:
// Chrom Nind x Lind; NewChrom Nind (full), Nind / 2 (half) or Num (global) rows of Lind; geneId
// at least Lind labels, sorted in place; Num <= Nind; Nind != 1. With Lind 0 nothing is
// written and nothing drawn. Op::copies(n, grouped) copies the parents without a draw.
template <class Op>
struct Kernels {
    template <class T>
    static void pairing(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half,
                        double pc, uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        if (Lind <= 0) return;
        if (Op::copies(Lind, false))
            return copy_rows(NewChrom, Chrom, half ? Nind / 2 : Nind, Lind, mode);
        pairs<Op>(Chrom, Nind, Lind, NewChrom, half, pc, randDelta, mode, Genes{Lind}, status);
    }
    template <class T>
    static void pairing_groups(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half,
                               double pc, uint32_t randDelta, orv::Mode mode, int32_t* geneId,
                               orv::Status& status) {
        if (Lind <= 0) return;
        GroupTable table;
        if (!table.build(geneId, Lind, status)) return;
        const Groups units = table.units();
        if (Op::copies(units.n, true))
            return copy_rows(NewChrom, Chrom, half ? Nind / 2 : Nind, Lind, mode);
        pairs<Op>(Chrom, Nind, Lind, NewChrom, half, pc, randDelta, mode, units, status);
    }
    template <class T>
    static void global(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                       int64_t Num, uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        if (Lind <= 0) return;
        // rows 0 .. Num-1 unchanged: nothing beyond the Num rows of the result is written
        if (Op::copies(Lind, false)) return copy_rows(NewChrom, Chrom, Num, Lind, mode);
        children<Op>(Chrom, Nind, Lind, NewChrom, pc, Num, randDelta, mode, Genes{Lind}, status);
    }
    template <class T>
    static void global_groups(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                              int64_t Num, uint32_t randDelta, orv::Mode mode, int32_t* geneId,
                              orv::Status& status) {
        if (Lind <= 0) return;
        GroupTable table;
        if (!table.build(geneId, Lind, status)) return;
        const Groups units = table.units();
        if (Op::copies(units.n, true)) return copy_rows(NewChrom, Chrom, Num, Lind, mode);
        children<Op>(Chrom, Nind, Lind, NewChrom, pc, Num, randDelta, mode, units, status);
    }
};

// What a front end calls: the six kernels of one element type, with one signature per variant
// (the global ones take pc before Num; a member whose global kernels take no rate ignores it).
template <class T>
struct KernelSet {
    void (*full)(const T*, int64_t, int64_t, T*, double, uint32_t, orv::Mode, orv::Status&);
    void (*half)(const T*, int64_t, int64_t, T*, double, uint32_t, orv::Mode, orv::Status&);
    void (*geneId)(const T*, int64_t, int64_t, T*, double, uint32_t, orv::Mode, int32_t*,
                   orv::Status&);
    void (*geneId_half)(const T*, int64_t, int64_t, T*, double, uint32_t, orv::Mode, int32_t*,
                        orv::Status&);
    void (*gb)(const T*, int64_t, int64_t, T*, double, int64_t, uint32_t, orv::Mode,
               orv::Status&);
    void (*geneId_gb)(const T*, int64_t, int64_t, T*, double, int64_t, uint32_t, orv::Mode,
                      int32_t*, orv::Status&);
};

// Whether a member's global kernels take pc (`rate`) or run with pc 0 (`no_rate`).
enum class GlobalPc { rate, no_rate };

// The six kernels of a member over its kernels K (Kernels<Op>, or crossscan::Kernels<Op> for the
// gene-by-gene members) for element type T. A member's header names each entry of its two sets
// in a comment: _m_double, _m_half_double, _m_geneId_double, _m_geneId_half_double,
// _m_double_gb, _m_geneId_double_gb, and the same with _int for int32 genes.
template <class K, GlobalPc P, class T>
struct Variants {
    static constexpr double global_pc(double pc) noexcept { return P == GlobalPc::rate ? pc : 0.0; }

    static void full(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                     uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        K::pairing(Chrom, Nind, Lind, NewChrom, false, pc, randDelta, mode, status);
    }
    static void half(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                     uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        K::pairing(Chrom, Nind, Lind, NewChrom, true, pc, randDelta, mode, status);
    }
    static void geneId(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                       uint32_t randDelta, orv::Mode mode, int32_t* geneId, orv::Status& status) {
        K::pairing_groups(Chrom, Nind, Lind, NewChrom, false, pc, randDelta, mode, geneId, status);
    }
    static void geneId_half(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                            uint32_t randDelta, orv::Mode mode, int32_t* geneId,
                            orv::Status& status) {
        K::pairing_groups(Chrom, Nind, Lind, NewChrom, true, pc, randDelta, mode, geneId, status);
    }
    static void gb(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc, int64_t Num,
                   uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        K::global(Chrom, Nind, Lind, NewChrom, global_pc(pc), Num, randDelta, mode, status);
    }
    static void geneId_gb(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                          int64_t Num, uint32_t randDelta, orv::Mode mode, int32_t* geneId,
                          orv::Status& status) {
        K::global_groups(Chrom, Nind, Lind, NewChrom, global_pc(pc), Num, randDelta, mode, geneId,
                         status);
    }
};

template <class K, GlobalPc P, class T>
inline constexpr KernelSet<T> kernel_set = {
    Variants<K, P, T>::full, Variants<K, P, T>::half,
    Variants<K, P, T>::geneId, Variants<K, P, T>::geneId_half,
    Variants<K, P, T>::gb, Variants<K, P, T>::geneId_gb};

}  // namespace crossframe
