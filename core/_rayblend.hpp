// Line recombination: one factor a serves every gene of a child, child = a (P2 - P1) + P1, the
// factor random in [-0.25, 1.25) or given (one number, or one entry per row). Pairing and
// global mode, seeding and item generators as in intermediate recombination (_midblend.hpp).
// Python-free.
#pragma once
#include "_family_pairblend.hpp"

#include <cstdint>

namespace rayblend_k {

using pairblend::copy_row;
using pairblend::line;
using pairblend::row;

namespace detail {
// Writes the children of a recombined pair: factor a1 into row i, a2 into row i + Nind/2.
inline void children(const double* p1, const double* p2, double* c1, double* c2, double a1,
                     double a2, int64_t Lind) noexcept {
    for (int64_t j = 0; j < Lind; ++j) {
        c1[j] = line(a1, p1[j], p2[j]);
        c2[j] = line(a2, p1[j], p2[j]);
    }
}
inline void child(const double* p1, const double* p2, double* c1, double a1,
                  int64_t Lind) noexcept {
    for (int64_t j = 0; j < Lind; ++j) c1[j] = line(a1, p1[j], p2[j]);
}
}  // namespace detail

// Pairs, both children: a recombined pair draws alpha1, then alpha2, before its genes (also
// when Lind is 0). An odd last row is copied.
inline void _rayblend(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                      double pc, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        const double alpha1 = pairblend::factor(gen);
        const double alpha2 = pairblend::factor(gen);
        detail::children(p1, p2, c1, c2, alpha1, alpha2, Lind);
    });
}

// Pairs, first child only: one factor per recombined pair.
inline void _rayblend_half(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                           double pc, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        const double alpha1 = pairblend::factor(gen);
        detail::child(p1, p2, c1, alpha1, Lind);
    });
}

// With one given factor, pairing mode computes as intermediate recombination does.
inline void _rayblend_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                             double pc, double alpha, uint32_t randDelta,
                             orv::Mode mode) noexcept {
    pairblend::pairs_scalar(Chrom, Nind, Lind, NewChrom, pc, alpha, randDelta, mode);
}

inline void _rayblend_half_scalar(const double* Chrom, int64_t Nind, int64_t Lind,
                                  double* NewChrom, double pc, double alpha, uint32_t randDelta,
                                  orv::Mode mode) noexcept {
    pairblend::pairs_half_scalar(Chrom, Nind, Lind, NewChrom, pc, alpha, randDelta, mode);
}

// Pairs with a factor per row (Nind entries): row i's child takes alpha[i], row i + Nind/2's
// alpha[i + Nind/2]. Only the coins are drawn.
inline void _rayblend_array(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                            double pc, const double* alpha, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    const int64_t Xops = Nind / 2;
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        detail::children(p1, p2, c1, c2, alpha[i], alpha[i + Xops], Lind);
    });
}

inline void _rayblend_half_array(const double* Chrom, int64_t Nind, int64_t Lind,
                                 double* NewChrom, double pc, const double* alpha,
                                 uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        detail::child(p1, p2, c1, alpha[i], Lind);
    });
}

namespace detail {
// Child c of global mode with factor a: each gene draws its first parent and its partner.
template <class G>
inline void global_child(const double* Chrom, int64_t Lind, double* c,
                         const pairblend::Parents& parents, double a, G& gen) noexcept {
    for (int64_t j = 0; j < Lind; ++j) {
        const int64_t p1 = parents.first(gen());
        const int64_t p2 = parents.partner(p1, gen());
        c[j] = line(a, Chrom[p1 * Lind + j], Chrom[p2 * Lind + j]);
    }
}
}  // namespace detail

// Global mode: each child draws its factor, then two numbers per gene.
inline void _rayblend_gb(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                         int64_t Num, uint32_t randDelta, orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    const int64_t cost = Lind * (2 * orv::kDrawWork + 3);
    orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        const double alpha1 = pairblend::factor(gen);
        detail::global_child(Chrom, Lind, row(NewChrom, i, Lind), parents, alpha1, gen);
    });
}

// Global mode with one given factor: the first number after every seeding is drawn and
// discarded (once per call serially, once per child in parallel), then two draws per gene.
inline void _rayblend_scalar_gb(const double* Chrom, int64_t Nind, int64_t Lind,
                                double* NewChrom, int64_t Num, double alpha, uint32_t randDelta,
                                orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    auto make = [&](int64_t i, auto& gen) noexcept {
        detail::global_child(Chrom, Lind, row(NewChrom, i, Lind), parents, alpha, gen);
    };
    if (mode == orv::Mode::parallel) {
        const int64_t cost = Lind * (2 * orv::kDrawWork + 3);
        orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
            gen();
            make(i, gen);
        });
        return;
    }
    orv::serial_stream(randDelta, [&](auto& gen) noexcept {
        gen();
        for (int64_t i = 0; i < Num; ++i) make(i, gen);
    });
}

// Global mode with a factor per child: child i takes alpha[i].
inline void _rayblend_array_gb(const double* Chrom, int64_t Nind, int64_t Lind,
                               double* NewChrom, int64_t Num, const double* alpha,
                               uint32_t randDelta, orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    const int64_t cost = Lind * (2 * orv::kDrawWork + 3);
    orv::for_items(Num, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        detail::global_child(Chrom, Lind, row(NewChrom, i, Lind), parents, alpha[i], gen);
    });
}

// 1 at the first of the Nind entries outside [-0.25, 1.25) (NaN is not), else 0.
inline int checkA(const double* alpha, int64_t Nind) noexcept {
    for (int64_t r = 0; r < Nind; ++r)
        if (alpha[r] < -0.25 || alpha[r] >= 1.25) return 1;
    return 0;
}

}  // namespace rayblend_k
