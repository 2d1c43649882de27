// Simulated binary crossover: two parent genes give two children spread about their midpoint
// by a random factor beta whose distribution the gene's index n shapes. Pairing mode pairs row
// i with row i + Nind/2 (coin: pc greater than a unit draw), then recombines each gene of a
// crossed pair by its own draw; global mode draws the parents of every gene. Seeding and item
// generators as in the other recombinations. Python-free.
#pragma once
#include "_family_pairblend.hpp"
#include "_checkD.hpp"

#include <cmath>
#include <cstdint>

namespace spreadblend_k {

using checkD::_checkD;
using pairblend::copy_row;
using pairblend::row;

namespace detail {
struct Children {
    double c1, c2;
};

// One gene: the spread draw u, base 2u (u <= 0.5) or 1 / ((1 - u) + (1 - u)), beta =
// base^(1 / (n + 1)), the sign draw (v < 0.5 negates beta), then ((1 +- beta) x1 +
// (1 -+ beta) x2) 0.5, each product rounded.
template <class G>
inline Children sbx(double x1, double x2, double n, G& gen) noexcept {
    const double u = orv::uniform(gen);
    const double base = u <= 0.5 ? 2.0 * u : 1.0 / ((1.0 - u) + (1.0 - u));
    double beta = std::pow(base, 1.0 / (n + 1.0));
    if (orv::uniform(gen) < 0.5) beta = -beta;
    const double a = 1.0 + beta, b = 1.0 - beta;
    const double s1 = a * x1, t1 = b * x2;
    const double s2 = b * x1, t2 = a * x2;
    return {(s1 + t1) * 0.5, (s2 + t2) * 0.5};
}
}  // namespace detail

// Pairs, both children: in a crossed pair a gene is recombined when its choice draw is below
// 0.5 and copied otherwise. An odd last row is copied.
inline void _spreadblend(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                         double pc, const double* n, uint32_t randDelta,
                         orv::Mode mode) noexcept {
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        for (int64_t j = 0; j < Lind; ++j) {
            if (orv::uniform(gen) < 0.5) {
                const detail::Children c = detail::sbx(p1[j], p2[j], n[j], gen);
                c1[j] = c.c1;
                c2[j] = c.c2;
            } else {
                c1[j] = p1[j];
                c2[j] = p2[j];
            }
        }
    });
}

// Pairs, first child only: here a gene is recombined when its choice draw is at least 0.5.
inline void _spreadblend_half(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                              double pc, const double* n, uint32_t randDelta,
                              orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        for (int64_t j = 0; j < Lind; ++j)
            c1[j] = orv::uniform(gen) >= 0.5 ? detail::sbx(p1[j], p2[j], n[j], gen).c1 : p1[j];
    });
}

// Global mode: per gene the first parent, the partner draw (taken for every gene), the choice
// draw; a gene below 0.5 is recombined with its partner (first child kept), else copied from
// the first parent.
inline void _spreadblend_gb(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                            int64_t Num, const double* n, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    orv::for_items(Num, randDelta, mode, Lind * 30, [&](int64_t i, auto& gen) noexcept {
        double* c = row(NewChrom, i, Lind);
        for (int64_t j = 0; j < Lind; ++j) {
            const int64_t p1 = parents.first(gen());
            const int r2 = gen();
            const double x1 = Chrom[p1 * Lind + j];
            if (orv::uniform(gen) < 0.5) {
                const int64_t p2 = parents.partner(p1, r2);
                c[j] = detail::sbx(x1, Chrom[p2 * Lind + j], n[j], gen).c1;
            } else {
                c[j] = x1;
            }
        }
    });
}

}  // namespace spreadblend_k
