// Normal-distribution crossover, global mode: every gene of a child draws two distinct parents
// and takes the step (first child) when its coin is at least 0.5, else the first parent's
// gene. The normal state restarts with every child. Python-free.
#pragma once
#include "_bellblend.hpp"

#include <cstdint>

namespace bellblend_k {

// Per gene: the first parent, the partner draw (taken for every gene), the coin; then for a
// stepped gene the sign draw and the deviate.
inline void _bellblend_gb(const double* Chrom, int64_t Nind, int64_t Lind, double* NewChrom,
                          int64_t Num, const double* A, uint32_t randDelta,
                          orv::Mode mode) noexcept {
    const pairblend::Parents parents(Nind);
    orv::for_items(Num, randDelta, mode, Lind * 30, [&](int64_t i, auto& gen) noexcept {
        double* c = row(NewChrom, i, Lind);
        gaussrand::State state;
        for (int64_t j = 0; j < Lind; ++j) {
            const int64_t p1 = parents.first(gen());
            const int r2 = gen();
            const double x1 = Chrom[p1 * Lind + j];
            if (orv::uniform(gen) < 0.5) {
                c[j] = x1;
                continue;
            }
            const double x2 = Chrom[parents.partner(p1, r2) * Lind + j];
            const detail::Step s = detail::ndx(x1, x2, A[j], state, gen);
            c[j] = s.collapsed ? s.mid : s.mid + s.t;
        }
    });
}

}  // namespace bellblend_k
