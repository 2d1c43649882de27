// Differential-evolution mutation: every result row (or masked element) is a mutant vector
// Xr0 + F*(Xr1 - Xr2) [+ F2*(Xr3 - Xr4)], repaired into its bounds and rounded for integer
// variables (the write-back of _fixValue.hpp). Python-free.
//
// Each vector comes from a source: kind 0, a row of Chrom drawn without replacement
// (randomChoice) from a pool that leaves out the item's own row when there are as many result
// rows as population rows; kind 1, the row of Chrom named by entry i of a float64 index vector
// (truncated toward zero); kind 2, row i of a given Lind-column matrix.
//
// Per item, in this order: its vectors (one number per drawn vector, in vector order), its
// factors (one number per negative factor, F1 before F2), its genes (one number per gene the
// random repair changes). Serial: one stream seeded with randDelta, items in order; parallel:
// item i seeded with randDelta + i.
//
// The pool is a swap map of Nind int32 per thread, all -1 between items: an item restores only
// the entries it wrote (its own row and one per draw), so an item costs O(Lind), not O(Nind);
// update_restNum's full refill still happens when a pool runs dry (Nind at most 6). A serial
// run without the random repair draws a few items ahead of the one whose genes it computes, so
// that their rows are on their way to the cache (the stream's order is the same).
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"
#include "_randomChoice.hpp"

#include <cstddef>
#include <cstdint>

namespace diffjolt_k {

// 1 when one of the first NewChrom_Nind entries of r, truncated toward zero to a 32-bit int,
// lies outside [0, Nind) (NaN and values beyond int32 count as the most negative int), else 0.
inline int checkIndex(const double* r, int64_t Nind, int64_t NewChrom_Nind) noexcept {
    for (int64_t i = 0; i < NewChrom_Nind; ++i) {
        const int32_t v = orv::to_i32(r[i]);
        if (v >= Nind || v < 0) return 1;
    }
    return 0;
}

// A vector source: its array and its kind (0 drawn, 1 row indices, anything else a matrix).
struct Source {
    const double* r;
    int32_t ndim;
};

// What every item reads: the population, the sources, the factors and the write-back bounds.
template <int DN>
struct Plan {
    static constexpr int kVectors = DN == 1 ? 3 : 5;
    const double* Chrom;
    int64_t Nind, Lind;
    Source src[kVectors];
    double F1, F2;
    fixValue::Bounds bounds;
    bool exclude;  // as many result rows as population rows: row i leaves the pool
    bool draws;    // some vector is drawn

    Plan(const double* Chrom_, int64_t Nind_, int64_t Lind_, const Source* s, double F1_,
         double F2_, const fixValue::Bounds& b, int64_t NewChrom_Nind) noexcept
        : Chrom(Chrom_), Nind(Nind_), Lind(Lind_), src(), F1(F1_), F2(F2_), bounds(b),
          exclude(NewChrom_Nind == Nind_), draws(false) {
        for (int v = 0; v < kVectors; ++v) {
            src[v] = s[v];
            draws = draws || s[v].ndim == 0;
        }
    }
};

// The vectors X[0 ..] of result row i, drawing from `flags` (all -1 on entry and on return).
template <int DN, class G>
inline void vectors(const Plan<DN>& p, int64_t i, G& gen, int32_t* flags,
                    const double* X[]) noexcept {
    int64_t touched[Plan<DN>::kVectors + 1];
    int nt = 0;
    const int64_t Nind = p.Nind;
    const size_t flag_size = randomChoice::flag_bytes(Nind);
    int64_t restNum = Nind;
    if (p.draws && p.exclude) {
        flags[i] = static_cast<int32_t>(Nind - 1);
        touched[nt++] = i;
        restNum = randomChoice::update_restNum(flags, flag_size, Nind, Nind);
    }
    for (int v = 0; v < Plan<DN>::kVectors; ++v) {
        const Source& s = p.src[v];
        if (s.ndim == 0) {
            const int32_t q = randomChoice::randomChoice_at(gen, flags, restNum, touched[nt++]);
            restNum = randomChoice::update_restNum(flags, flag_size, Nind, restNum);
            X[v] = p.Chrom + q * p.Lind;
        } else if (s.ndim == 1) {
            // checked to lie in (-1, Nind): the truncation is defined
            X[v] = p.Chrom + static_cast<int64_t>(s.r[i]) * p.Lind;
        } else {
            X[v] = s.r + i * p.Lind;
        }
    }
    for (int t = 0; t < nt; ++t) flags[touched[t]] = -1;
}

// The factor of one item: a draw in [0, 1) for a negative F, F itself otherwise (-0.0, NaN).
template <class G>
inline double factor(double F, G& gen) noexcept {
    return F < 0 ? orv::uniform(gen) : F;
}

// Gene j of an item from its vectors and settled factors.
template <int DN, class G>
inline double gene(const Plan<DN>& p, const double* const X[], double F1, double F2, int64_t j,
                   G& gen) noexcept {
    return fixValue::write_back(p.bounds, j, gen, [&]() noexcept {
        const double c = (X[1][j] - X[2][j]) * F1 + X[0][j];
        if constexpr (DN == 1) return c;
        else return c + (X[3][j] - X[4][j]) * F2;
    });
}

// What an item draws before its genes: its vectors and its settled factors.
template <int DN>
struct Draw {
    const double* X[Plan<DN>::kVectors];
    double F1, F2;
};

// Items drawn ahead of their genes in a serial run whose genes draw nothing.
constexpr int64_t kAhead = 8;

// Per-thread scratch: the pool (made at the first item that draws) and the items drawn ahead.
template <int DN>
struct Scratch {
    orv::Buffer<int32_t> flags;
    Draw<DN> ring[kAhead];
    int64_t ahead = 0;  // items drawn so far
};

// The vectors of result row i (drawing from `flags`) and the factors, in this order.
template <int DN, class G>
inline void draw(const Plan<DN>& p, int64_t i, G& gen, int32_t* flags, Draw<DN>& d) noexcept {
    vectors(p, i, gen, flags, d.X);
    d.F1 = factor(p.F1, gen);
    d.F2 = DN == 2 ? factor(p.F2, gen) : 0.0;
}

// Runs compute(k, draw, gen) for n items, item k's vectors being those of row row_of(k). When
// the genes draw nothing (no random repair), a serial run draws kAhead items ahead of the one
// it computes (the stream's order is unchanged) and fetch(k, draw) asks for their rows early.
// Reports to `status` when a pool cannot be allocated.
template <int DN, class RowOf, class Fetch, class Compute>
inline void run(const Plan<DN>& p, int64_t n, uint32_t randDelta, orv::Mode mode,
                orv::Status& status, RowOf&& row_of, Fetch&& fetch, Compute&& compute) noexcept {
    const bool ahead = mode == orv::Mode::serial && p.bounds.fixType != 4;
    // a drawn vector needs a row to draw from (the front end rejects such a call that has
    // items); the serial stream is seeded all the same
    if (p.draws && p.Nind < 1) n = 0;
    orv::for_items_scratch<Scratch<DN>>(
        n, randDelta, mode, p.Lind * 15, [&](int64_t k, auto& gen, Scratch<DN>& s) noexcept {
            if (p.draws && !s.flags) {
                s.flags = randomChoice::new_flags(p.Nind, status, "the vector pool");
                if (!s.flags) return false;
            }
            if (!ahead) {
                Draw<DN> d;
                draw(p, row_of(k), gen, s.flags.get(), d);
                compute(k, d, gen);
                return true;
            }
            for (; s.ahead < n && s.ahead < k + kAhead; ++s.ahead) {
                Draw<DN>& d = s.ring[s.ahead % kAhead];
                draw(p, row_of(s.ahead), gen, s.flags.get(), d);
                fetch(s.ahead, d);
            }
            compute(k, s.ring[k % kAhead], gen);
            return true;
        });
}

// The whole matrix: NewChrom_Nind rows of Lind genes.
template <int DN>
inline void unmasked(const Plan<DN>& p, double* NewChrom, int64_t NewChrom_Nind,
                     uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    const int64_t L = p.Lind;
    run(
        p, NewChrom_Nind, randDelta, mode, status, [](int64_t i) noexcept { return i; },
        [&](int64_t, const Draw<DN>& d) noexcept {
            for (const double* x : d.X)
                for (int64_t j = 0; j < L; j += 8) __builtin_prefetch(x + j);
        },
        [&](int64_t i, const Draw<DN>& d, auto& gen) noexcept {
            double* out = NewChrom + i * L;
            for (int64_t j = 0; j < L; ++j) out[j] = gene(p, d.X, d.F1, d.F2, j, gen);
        });
}

// A True element of a mask: its row and its column.
struct MaskPos {
    int32_t i, j;
};

// Only the masked genes: element k is gene MaskIdx[k].j of row MaskIdx[k].i, with vectors and
// factors of its own.
template <int DN>
inline void masked(const Plan<DN>& p, double* NewChrom, const MaskPos* MaskIdx, int64_t True_len,
                   uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    run(
        p, True_len, randDelta, mode, status,
        [&](int64_t k) noexcept { return static_cast<int64_t>(MaskIdx[k].i); },
        [&](int64_t k, const Draw<DN>& d) noexcept {
            for (const double* x : d.X) __builtin_prefetch(x + MaskIdx[k].j);
        },
        [&](int64_t k, const Draw<DN>& d, auto& gen) noexcept {
            NewChrom[k] = gene(p, d.X, d.F1, d.F2, MaskIdx[k].j, gen);
        });
}

// Setup shared by the four kernels: integer widening of lbs and ubs in place and the span
// table (before any item), then body(plan); nothing runs when the span table cannot be had.
template <int DN, class Body>
inline void with_plan(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                      const int32_t* varTypes, int64_t NewChrom_Nind, double F1, double F2,
                      const Source* src, int32_t fixType, orv::Status& status,
                      Body&& body) noexcept {
    orv::Buffer<double> Ub_Lb(static_cast<size_t>(Lind), status, "the variable spans");
    if (!Ub_Lb) return;
    fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    const fixValue::Bounds b{lbs, ubs, Ub_Lb.get(), varTypes, fixType};
    const Plan<DN> p(Chrom, Nind, Lind, src, F1, F2, b, NewChrom_Nind);
    body(p);
}

// One difference pair: NewChrom (NewChrom_Nind x Lind) from Chrom (Nind x Lind).
inline void _diffjolt_1(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                        const int32_t* varTypes, double* NewChrom, int64_t NewChrom_Nind, double F,
                        const double* r0, const double* r1, const double* r2, int32_t ndim0,
                        int32_t ndim1, int32_t ndim2, int32_t fixType, uint32_t randDelta,
                        orv::Mode mode, orv::Status& status) noexcept {
    const Source src[] = {{r0, ndim0}, {r1, ndim1}, {r2, ndim2}};
    with_plan<1>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom_Nind, F, F, src, fixType, status,
                 [&](const Plan<1>& p) noexcept {
                     unmasked(p, NewChrom, NewChrom_Nind, randDelta, mode, status);
                 });
}

// Two difference pairs.
inline void _diffjolt_2(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                        const int32_t* varTypes, double* NewChrom, int64_t NewChrom_Nind,
                        double F1, double F2, const double* r0, const double* r1,
                        const double* r2, const double* r3, const double* r4, int32_t ndim0,
                        int32_t ndim1, int32_t ndim2, int32_t ndim3, int32_t ndim4,
                        int32_t fixType, uint32_t randDelta, orv::Mode mode,
                        orv::Status& status) noexcept {
    const Source src[] = {{r0, ndim0}, {r1, ndim1}, {r2, ndim2}, {r3, ndim3}, {r4, ndim4}};
    with_plan<2>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom_Nind, F1, F2, src, fixType,
                 status, [&](const Plan<2>& p) noexcept {
                     unmasked(p, NewChrom, NewChrom_Nind, randDelta, mode, status);
                 });
}

}  // namespace diffjolt_k
