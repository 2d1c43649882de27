// Normal-distribution crossover, pairing mode: in a recombined pair each gene takes the step
// with probability 1/2 (its coin at least 0.5), placing the children at mid +- (z beta) d, d
// the signed half difference, z a standard normal deviate, beta = +A[j] or -A[j]; the other
// genes pass from parent to child. The normal state restarts with every recombined pair.
// Serially the C generator is seeded once with randDelta; in parallel pair i draws from its
// own generator seeded with randDelta + i. Python-free.
#pragma once
#include "_family_pairblend.hpp"
#include "_gaussrand.hpp"
#include "_checkD.hpp"

#include <cmath>
#include <cstdint>

namespace bellblend_k {

using pairblend::copy_row;
using pairblend::row;

// A non-negative test of the A vector: the shared range test under this module's name.
inline int _checkA(const double* A, int64_t Lind) noexcept {
    return checkD::_checkD(A, Lind);
}

namespace detail {
struct Step {
    double mid, t;
    bool collapsed;  // a vanishing half difference: both children take the midpoint
};

// The step of one gene: the sign draw (beta = +A when u <= 0.5), the deviate, then
// t = (z beta) d; a half difference of magnitude at most 1e-15 keeps the midpoint.
template <class G>
inline Step ndx(double x1, double x2, double A, gaussrand::State& state, G& gen) noexcept {
    const double mid = (x1 + x2) * 0.5;
    const double d = (x1 - x2) * 0.5;
    const double beta = orv::uniform(gen) <= 0.5 ? A : -A;
    const double z = gaussrand::gaussrand(state, gen);
    const double t = (z * beta) * d;
    return {mid, t, std::fabs(d) <= 1e-15};
}
}  // namespace detail

// Pairs, both children; an odd last row is copied.
inline void _bellblend(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                       double pc, const double* A, uint32_t randDelta, orv::Mode mode) noexcept {
    pairblend::pairs(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                     [&](int64_t i, auto& gen, const double* p1, const double* p2,
                         double* c1, double* c2) noexcept {
        gaussrand::State state;
        for (int64_t j = 0; j < Lind; ++j) {
            if (orv::uniform(gen) < 0.5) {
                c1[j] = p1[j];
                c2[j] = p2[j];
                continue;
            }
            const detail::Step s = detail::ndx(p1[j], p2[j], A[j], state, gen);
            c1[j] = s.collapsed ? s.mid : s.mid + s.t;
            c2[j] = s.collapsed ? s.mid : s.mid - s.t;
        }
    });
}

// Pairs, first child only: the same draws as _bellblend, so the same first children.
inline void _bellblend_half(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                            double pc, const double* A, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    pairblend::firsts(Chrom, Nind, Lind, NewChrom, pc, randDelta, mode,
                      [&](int64_t i, auto& gen, const double* p1, const double* p2,
                          double* c1) noexcept {
        gaussrand::State state;
        for (int64_t j = 0; j < Lind; ++j) {
            if (orv::uniform(gen) < 0.5) {
                c1[j] = p1[j];
                continue;
            }
            const detail::Step s = detail::ndx(p1[j], p2[j], A[j], state, gen);
            c1[j] = s.collapsed ? s.mid : s.mid + s.t;
        }
    });
}

}  // namespace bellblend_k
