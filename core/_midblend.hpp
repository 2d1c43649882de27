// Intermediate recombination: every child gene is a (P2 - P1) + P1 with a factor of its own,
// random in [-0.25, 1.25) or given (one number, or a matrix of the population's shape).
// Pairing mode pairs row i with row i + Nind/2 and recombines a pair when pc is greater than
// its coin; global mode draws two distinct parents for every gene of every child.
// Serially the C generator is seeded once with randDelta; in parallel pair (or child) i draws
// from its own generator seeded with randDelta + i. Python-free.
#pragma once
#include "_family_pairblend.hpp"

#include <cstdint>

namespace midblend_k {

using pairblend::copy_row;
using pairblend::line;
using pairblend::row;

// Pairs, both children; a recombined pair draws two factors per gene (first child's, then
// second child's), both on P1 as base. An odd last row is copied.
inline void _midblend(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                      double pc, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        for (int64_t j = 0; j < Lind; ++j) {
            const double a1 = pairblend::factor(gen);
            c1[j] = line(a1, p1[j], p2[j]);
            const double a2 = pairblend::factor(gen);
            c2[j] = line(a2, p1[j], p2[j]);
        }
    });
}

// Pairs, first child only (Nind/2 rows): one factor per gene.
inline void _midblend_half(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                           double pc, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        for (int64_t j = 0; j < Lind; ++j) c1[j] = line(pairblend::factor(gen), p1[j], p2[j]);
    });
}

// Pairs with one given factor: both children equal.
inline void _midblend_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                             double pc, double alpha, uint32_t randDelta,
                             orv::Mode mode) noexcept {
    pairblend::pairs_scalar(Chrom, Nind, Lind, NewChrom, pc, alpha, randDelta, mode);
}

inline void _midblend_half_scalar(const double* Chrom, int64_t Nind, int64_t Lind,
                                  double* NewChrom, double pc, double alpha, uint32_t randDelta,
                                  orv::Mode mode) noexcept {
    pairblend::pairs_half_scalar(Chrom, Nind, Lind, NewChrom, pc, alpha, randDelta, mode);
}

// Pairs with a factor matrix (Nind x Lind): the first child's gene j takes alpha[i][j], the
// second child's alpha[i + Nind/2][j]. Only the coins are drawn.
inline void _midblend_array(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                            double pc, const double* alpha, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    const int64_t Xops = Nind / 2;
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        const double* a1 = row(alpha, i, Lind);
        const double* a2 = row(alpha, i + Xops, Lind);
        for (int64_t j = 0; j < Lind; ++j) {
            c1[j] = line(a1[j], p1[j], p2[j]);
            c2[j] = line(a2[j], p1[j], p2[j]);
        }
    });
}

inline void _midblend_half_array(const double* Chrom, int64_t Nind, int64_t Lind,
                                 double* NewChrom, double pc, const double* alpha,
                                 uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        const double* a1 = row(alpha, i, Lind);
        for (int64_t j = 0; j < Lind; ++j) c1[j] = line(a1[j], p1[j], p2[j]);
    });
}

// Global mode: Num children; every gene draws its first parent, its partner and (the random
// kernel) its factor, in this order.
inline void _midblend_gb(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                         int64_t Num, uint32_t randDelta, orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    const int64_t cost = Lind * (2 * orv::kDrawWork + 4);
    orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        double* c = row(NewChrom, i, Lind);
        for (int64_t j = 0; j < Lind; ++j) {
            const int64_t p1 = parents.first(gen());
            const int64_t p2 = parents.partner(p1, gen());
            const double a = pairblend::factor(gen);
            c[j] = line(a, Chrom[p1 * Lind + j], Chrom[p2 * Lind + j]);
        }
    });
}

inline void _midblend_scalar_gb(const double* Chrom, int64_t Nind, int64_t Lind,
                                double* NewChrom, int64_t Num, double alpha, uint32_t randDelta,
                                orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    const int64_t cost = Lind * (2 * orv::kDrawWork + 4);
    orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        double* c = row(NewChrom, i, Lind);
        for (int64_t j = 0; j < Lind; ++j) {
            const int64_t p1 = parents.first(gen());
            const int64_t p2 = parents.partner(p1, gen());
            c[j] = line(alpha, Chrom[p1 * Lind + j], Chrom[p2 * Lind + j]);
        }
    });
}

// The factor of a gene is alpha[p1][j]: the row of its first parent.
inline void _midblend_array_gb(const double* Chrom, int64_t Nind, int64_t Lind,
                               double* NewChrom, int64_t Num, const double* alpha,
                               uint32_t randDelta, orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    const int64_t cost = Lind * (2 * orv::kDrawWork + 4);
    orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        double* c = row(NewChrom, i, Lind);
        for (int64_t j = 0; j < Lind; ++j) {
            const int64_t p1 = parents.first(gen());
            const int64_t p2 = parents.partner(p1, gen());
            c[j] = line(alpha[p1 * Lind + j], Chrom[p1 * Lind + j], Chrom[p2 * Lind + j]);
        }
    });
}

// 1 when some element of the Nind x Lind factor matrix lies outside [-0.25, 1.25) (NaN does
// not), else 0. In parallel each row is scanned by one thread into its flag; a flag table
// that cannot be allocated goes to `status`.
inline int checkA(const double* alpha, int64_t Nind, int64_t Lind, orv::Mode mode,
                  orv::Status& status) noexcept {
    auto bad = [](double v) noexcept { return v < -0.25 || v >= 1.25; };
    if (mode == orv::Mode::serial) {
        const int64_t n = Nind * Lind;
        for (int64_t k = 0; k < n; ++k)
            if (bad(alpha[k])) return 1;
        return 0;
    }
    orv::Buffer<unsigned char> flags(static_cast<size_t>(Nind > 0 ? Nind : 0), status,
                                     "the row flags of Alpha");
    if (!flags) return 0;
    orv::for_rows(Nind, mode, Lind, [&](int64_t r) noexcept {
        const double* a = row(alpha, r, Lind);
        unsigned char f = 0;
        for (int64_t j = 0; j < Lind && !f; ++j) f = bad(a[j]);
        flags[r] = f;
    });
    for (int64_t r = 0; r < Nind; ++r)
        if (flags[r]) return 1;
    return 0;
}

}  // namespace midblend_k
