// Uniform mutation: gene j of a row mutates when pm[j] exceeds a unit draw, and then becomes a
// value drawn from [c - a, c + a), the centre c its old value (or, with Middle 1, half the
// widened span), the radius a by the form of Alpha. Every gene then goes through the
// write-back of _fixValue.hpp (guard, repair, rounding), mutated or not. Python-free.
//
// Draws per gene: none under the guard; else the coin, the value's draw when it mutates, the
// random repair's draw when that value lies out of range. Serial: one stream seeded with
// randDelta, rows in order; parallel: row i seeded with randDelta + i.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"

#include <cmath>
#include <cstdint>

namespace flatjolt_k {

// What every row reads.
struct Plan {
    const double* Chrom;
    double* NewChrom;
    int64_t Lind;
    const double* pm;
    int32_t Middle;
    fixValue::Bounds b;
};

// Row i: radius(j, x) is the radius of gene j whose old value is x.
template <class Radius, class G>
inline void row(const Plan& p, int64_t i, G& gen, const Radius& radius) noexcept {
    const double* x = p.Chrom + i * p.Lind;
    double* out = p.NewChrom + i * p.Lind;
    const double* lbs = p.b.lbs;
    const double* ubs = p.b.ubs;
    for (int64_t j = 0; j < p.Lind; ++j) {
        out[j] = fixValue::write_back(p.b, j, gen, [&]() noexcept {
            const double xj = x[j];
            if (!orv::event(gen, p.pm[j])) return xj;
            const double a = radius(j, xj);
            const double c = p.Middle == 1 ? 0.5 * (ubs[j] - lbs[j]) : xj;
            const double r = static_cast<double>(gen());
            return (c - a) + (2.0 * a * r) / orv::kRandRange;
        });
    }
}

// The shared frame of the three forms: the span table and the widening, then prepare() (the
// radii's own preparation), then the rows.
template <class Prepare, class Radius>
inline void run(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                const int32_t* varTypes, double* NewChrom, const double* pm, int32_t Middle,
                int32_t fixType, uint32_t randDelta, orv::Mode mode, orv::Status& status,
                Prepare&& prepare, const Radius& radius) noexcept {
    orv::Buffer<double> Ub_Lb(static_cast<size_t>(Lind), status, "the variable spans");
    if (!Ub_Lb) return;
    fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    prepare();
    const Plan p{Chrom, NewChrom, Lind, pm, Middle, {lbs, ubs, Ub_Lb.get(), varTypes, fixType}};
    orv::for_items(Nind, randDelta, mode, Lind * 12,
                   [&](int64_t i, auto& gen) noexcept { row(p, i, gen, radius); });
}

// Alpha a bool: 1, the distance from the old value to the nearer bound; anything else, half
// the span (both of the widened bounds, no increment for integers).
inline void _flatjolt_bool(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                           double* ubs, const int32_t* varTypes, double* NewChrom,
                           const double* pm, int32_t Alpha, int32_t Middle, int32_t fixType,
                           uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    auto none = []() noexcept {};
    if (Alpha == 1) {
        run(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
            status, none, [&](int64_t j, double x) noexcept {
                const double up = std::fabs(ubs[j] - x), down = std::fabs(x - lbs[j]);
                return up < down ? up : down;
            });
    } else {
        run(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
            status, none,
            [&](int64_t j, double) noexcept { return 0.5 * (ubs[j] - lbs[j]); });
    }
}

// One radius for every gene, 0.5 more for integer variables.
inline void _flatjolt_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom,
                             const double* pm, double alpha, int32_t Middle, int32_t fixType,
                             uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    const double wide = alpha + 0.5;
    run(
        Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
        status, []() noexcept {},
        [&](int64_t j, double) noexcept { return varTypes[j] == 1 ? wide : alpha; });
}

// One radius per gene, raised by 0.5 in place for integer variables.
inline void _flatjolt_array(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                            double* ubs, const int32_t* varTypes, double* NewChrom,
                            const double* pm, double* alpha, int32_t Middle, int32_t fixType,
                            uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    run(
        Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
        status,
        [&]() noexcept {
            for (int64_t j = 0; j < Lind; ++j)
                if (varTypes[j] == 1) alpha[j] = alpha[j] + 0.5;
        },
        [&](int64_t j, double) noexcept { return alpha[j]; });
}

}  // namespace flatjolt_k
