// Breeder mutation: gene j of a row mutates when pm[j] exceeds a unit draw, and then moves by
// Delta times its shrunk width S[j] = |ub - lb| * MutShrink[j] (widened bounds), Delta the sum
// of the halving terms 0.5^k (k < Gradient[j]) each taken with probability 1/Gradient[j], at
// least 0.5^(Gradient[j] - 1), negated with probability 1/2. Every gene then goes through the
// write-back of _fixValue.hpp with S as the span table: S is the guard's span and the span the
// repair folds by. Python-free.
//
// Draws per gene: none under the guard; else the coin, for a mutating gene one per halving
// term and the sign, then the random repair's draw for a value out of range. Serial: one
// stream seeded with randDelta, rows in order; parallel: row r seeded with randDelta + r.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"

#include <cmath>
#include <cstdint>

namespace breedjolt_k {

// 1 at the first of the Lind entries below 1, else 0; Lind <= 0 gives 0.
inline int _checkG(const int32_t* Gradient, int64_t Lind) noexcept {
    for (int64_t j = 0; j < Lind; ++j)
        if (Gradient[j] < 1) return 1;
    return 0;
}

// 0.5^(G - 1), exactly as pow gives it: 2 for G = 0, 0 once it underflows.
inline double edge_value(int32_t G) noexcept {
    int64_t e = 1 - static_cast<int64_t>(G);
    e = e < -2000 ? -2000 : e > 2000 ? 2000 : e;
    return std::ldexp(1.0, static_cast<int>(e));
}

// What every row reads.
struct Plan {
    const double* Chrom;
    double* NewChrom;
    int64_t Lind;
    const double* pm;
    const int32_t* Gradient;
    const double* rates;        // 1 / Gradient[j]
    const double* edge_values;  // 0.5^(Gradient[j] - 1)
    fixValue::Bounds b;         // b.Ub_Lb: the shrunk widths
};

// The signed step factor of a mutating gene j.
template <class G>
inline double step(const Plan& p, int64_t j, G& gen) noexcept {
    double Delta = 0.0, term = 1.0;  // term = 0.5^k, exact down to 0
    const double rate = p.rates[j];
    for (int32_t k = 0, n = p.Gradient[j]; k < n; ++k) {
        if (orv::event(gen, rate)) Delta += term;
        term *= 0.5;
    }
    if (Delta < p.edge_values[j]) Delta = p.edge_values[j];
    return orv::event(gen, 0.5) ? -Delta : Delta;
}

template <class G>
inline void row(const Plan& p, int64_t r, G& gen) noexcept {
    const double* x = p.Chrom + r * p.Lind;
    double* out = p.NewChrom + r * p.Lind;
    for (int64_t j = 0; j < p.Lind; ++j) {
        out[j] = fixValue::write_back(p.b, j, gen, [&]() noexcept {
            const double xj = x[j];
            if (!orv::event(gen, p.pm[j])) return xj;
            return xj + step(p, j, gen) * p.b.Ub_Lb[j];
        });
    }
}

inline void _breedjolt(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                       const int32_t* varTypes, double* NewChrom, const double* pm,
                       const double* MutShrink, const int32_t* Gradient, int32_t fixType,
                       uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    orv::Buffer<double> Ub_Lb(static_cast<size_t>(Lind), status, "the shrunk widths");
    orv::Buffer<double> rates(static_cast<size_t>(Lind), status, "the term rates");
    orv::Buffer<double> edge_values(static_cast<size_t>(Lind), status, "the edge values");
    if (!Ub_Lb || !rates || !edge_values) return;
    fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    for (int64_t j = 0; j < Lind; ++j) {
        Ub_Lb[j] = Ub_Lb[j] * MutShrink[j];
        edge_values[j] = edge_value(Gradient[j]);
        rates[j] = 1.0 / Gradient[j];
    }
    const Plan p{Chrom,     NewChrom, Lind, pm, Gradient, rates.get(), edge_values.get(),
                 {lbs, ubs, Ub_Lb.get(), varTypes, fixType}};
    const int64_t cost = Lind * 15;
    orv::for_items(Nind, randDelta, mode, cost,
                   [&](int64_t r, auto& gen) noexcept { row(p, r, gen); });
}

}  // namespace breedjolt_k
