// Polynomial mutation: each gene is first repaired into its bounds (fixValue under fixType,
// mutating or not), then, when pm[j] exceeds a unit draw, moved by a polynomial step that
// keeps a value within its bounds within them; nothing is repaired after the step. Integer
// genes are rounded; a variable whose widened span is at most 1e-15 takes its lower bound and
// draws nothing. Python-free.
//
// Draws per gene: the repair's draw (random repair of a value out of range), the coin, miu
// when the coin fires. _curvejolt: serial, one stream seeded with randDelta, rows in order;
// parallel, row i seeded with randDelta + i. _curvejolt_1D (one row): serial, the same stream
// as _curvejolt; parallel, gene j seeded with randDelta + j.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"

#include <cmath>
#include <cstdint>

namespace curvejolt_k {

struct Plan {
    const double* lbs;
    const double* ubs;
    const double* Ub_Lb;
    const int32_t* varTypes;
    const double* pm;
    const double* disI_plus_1;             // exponent of the inner power
    const double* one_divide_disI_plus_1;  // exponent of the outer power
    int32_t fixType;
};

// Gene j with parent value x.
template <class G>
inline double gene(const Plan& p, int64_t j, double x, G& gen) noexcept {
    double v;
    if (p.Ub_Lb[j] <= fixValue::kDegenerate) {
        v = p.lbs[j];
    } else {
        v = fixValue::fixValue(x, p.Ub_Lb, p.lbs, p.ubs, p.varTypes, j, p.fixType, gen);
        if (orv::event(gen, p.pm[j])) {
            const double miu = orv::uniform(gen);
            const double s = p.Ub_Lb[j], e = p.disI_plus_1[j], r = p.one_divide_disI_plus_1[j];
            if (miu <= 0.5) {
                const double m = 2 * miu;
                const double d = (v - p.lbs[j]) / s;
                const double w = (1 - m) * std::pow(1 - d, e) + m;
                v += (std::pow(w, r) - 1) * s;
            } else {
                const double m = 2 * miu - 1;
                const double d = (p.ubs[j] - v) / s;
                const double w = (1 - m) + m * std::pow(1 - d, e);
                v += (1 - std::pow(w, r)) * s;
            }
        }
    }
    return p.varTypes[j] == 1 ? orv::round_half_away(v) : v;
}

// The per-variable preparation of both kernels, then body(plan); nothing runs when the
// scratch tables cannot be had.
template <class Body>
inline void prepared(int64_t Lind, double* lbs, double* ubs, const int32_t* varTypes,
                     const double* pm, const double* disI, int32_t fixType, orv::Status& status,
                     Body&& body) noexcept {
    orv::Buffer<double> Ub_Lb(static_cast<size_t>(Lind), status, "the variable spans");
    orv::Buffer<double> inner(static_cast<size_t>(Lind), status, "the inner exponents");
    orv::Buffer<double> outer(static_cast<size_t>(Lind), status, "the outer exponents");
    if (!Ub_Lb || !inner || !outer) return;
    fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    for (int64_t j = 0; j < Lind; ++j) {
        inner[j] = disI[j] + 1;
        outer[j] = 1 / (disI[j] + 1);
    }
    body(Plan{lbs, ubs, Ub_Lb.get(), varTypes, pm, inner.get(), outer.get(), fixType});
}

// Nind rows of Lind genes, the rows the items.
inline void _curvejolt(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                       const int32_t* varTypes, double* NewChrom, const double* pm,
                       const double* disI, int32_t fixType, uint32_t randDelta, orv::Mode mode,
                       orv::Status& status) noexcept {
    prepared(Lind, lbs, ubs, varTypes, pm, disI, fixType, status, [&](const Plan& p) noexcept {
        orv::for_items(Nind, randDelta, mode, Lind * 18, [&](int64_t i, auto& gen) noexcept {
            const double* x = Chrom + i * Lind;
            double* out = NewChrom + i * Lind;
            for (int64_t j = 0; j < Lind; ++j) out[j] = gene(p, j, x[j], gen);
        });
    });
}

// One row, the genes the items.
inline void _curvejolt_1D(const double* Chrom, int64_t Lind, double* lbs, double* ubs,
                          const int32_t* varTypes, double* NewChrom, const double* pm,
                          const double* disI, int32_t fixType, uint32_t randDelta,
                          orv::Mode mode, orv::Status& status) noexcept {
    prepared(Lind, lbs, ubs, varTypes, pm, disI, fixType, status, [&](const Plan& p) noexcept {
        orv::for_items(Lind, randDelta, mode, 18, [&](int64_t j, auto& gen) noexcept {
            NewChrom[j] = gene(p, j, Chrom[j], gen);
        });
    });
}

}  // namespace curvejolt_k
