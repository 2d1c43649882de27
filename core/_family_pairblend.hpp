// What the real-valued recombinations share: pairs of rows, the random line factor, the
// distinct partner draw of global mode, and the two pairing kernels with one given factor
// (midblend's and rayblend's, the same code). Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>
#include <cstring>

namespace pairblend {

// Row r of a row-major matrix of L columns (64-bit offsets).
inline const double* row(const double* m, int64_t r, int64_t L) noexcept {
    return m + r * L;
}
inline double* row(double* m, int64_t r, int64_t L) noexcept {
    return m + r * L;
}

inline void copy_row(double* to, const double* from, int64_t L) noexcept {
    if (L > 0) std::memcpy(to, from, static_cast<size_t>(L) * sizeof(double));
}

// The pairing loop of every recombination: pair i (rows i and i + Nind/2) draws its coin
// first; a pair not recombined (pc not above the unit draw) gets copies of its parents, a
// recombined one recombine(i, gen, p1, p2, c1, c2). An odd last row is copied.
template <class Recombine>
inline void pairs(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom, double pc,
                  uint32_t randDelta, orv::Mode mode, Recombine&& recombine) noexcept {
    const int64_t Xops = Nind / 2;
    orv::for_items(Xops, randDelta, mode, Lind * 16, [&](int64_t i, auto& gen) noexcept {
        const double* p1 = row(Chrom, i, Lind);
        const double* p2 = row(Chrom, i + Xops, Lind);
        double* c1 = row(NewChrom, i, Lind);
        double* c2 = row(NewChrom, i + Xops, Lind);
        if (!orv::event(gen, pc)) {
            copy_row(c1, p1, Lind);
            copy_row(c2, p2, Lind);
            return;
        }
        recombine(i, gen, p1, p2, c1, c2);
    });
    if (Nind % 2) copy_row(row(NewChrom, Nind - 1, Lind), row(Chrom, Nind - 1, Lind), Lind);
}

// The same for the first child of each pair only (Nind/2 rows): recombine(i, gen, p1, p2, c1).
template <class Recombine>
inline void firsts(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom, double pc,
                   uint32_t randDelta, orv::Mode mode, Recombine&& recombine) noexcept {
    const int64_t Xops = Nind / 2;
    orv::for_items(Xops, randDelta, mode, Lind * 8, [&](int64_t i, auto& gen) noexcept {
        const double* p1 = row(Chrom, i, Lind);
        double* c1 = row(NewChrom, i, Lind);
        if (!orv::event(gen, pc)) return copy_row(c1, p1, Lind);
        recombine(i, gen, p1, row(Chrom, i + Xops, Lind), c1);
    });
}

// A random factor in [-0.25, 1.25): 1.5 u - 0.25 from one unit draw (exact in doubles).
template <class G>
inline double factor(G& gen) noexcept {
    return 1.5 * orv::uniform(gen) - 0.25;
}

// a (P2 - P1) + P1: the difference, the product, the sum, each rounded (no contraction).
inline double line(double a, double p1, double p2) noexcept {
    const double delta = p2 - p1;
    const double step = a * delta;
    return step + p1;
}

// The rows of global mode: the first parent from one draw, the partner from the next, never
// the first (p1 + 1 + r2 mod (Nind - 1), mod Nind). A population of one row, which the front
// ends never pass with children to make, gives the row itself instead of a division by zero.
struct Parents {
    int64_t n, others;
    explicit Parents(int64_t Nind) noexcept : n(Nind), others(Nind > 1 ? Nind - 1 : 1) {}
    int64_t first(int r1) const noexcept { return r1 % n; }
    int64_t partner(int64_t p1, int r2) const noexcept { return (p1 + 1 + r2 % others) % n; }
};

// Pairing mode, both children with the factor `alpha`: a pair recombined by its coin (pc
// greater than a unit draw) gets alpha (P2 - P1) + P1 in both rows i and i + Nind/2, so its
// children are equal; otherwise both parents are copied. One draw per pair; an odd last row
// is copied.
inline void pairs_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                         double pc, double alpha, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        for (int64_t j = 0; j < Lind; ++j) c1[j] = c2[j] = line(alpha, p1[j], p2[j]);
    });
}

// The same, the first child of each pair only (Nind/2 rows).
inline void pairs_half_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                              double pc, double alpha, uint32_t randDelta,
                              orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        for (int64_t j = 0; j < Lind; ++j) c1[j] = line(alpha, p1[j], p2[j]);
    });
}

}  // namespace pairblend
