// Gaussian mutation: gene j of a row mutates when pm[j] exceeds a unit draw, and then becomes
// c + sigma * z, the centre c its old value (or, with Middle 1, half the widened span), z the
// next deviate of _gaussrand.hpp, sigma by the form of Sigma3. Every gene then goes through
// the write-back of _fixValue.hpp (guard, repair, rounding), mutated or not. Python-free.
//
// Draws per gene: none under the guard; else the coin, for a mutating gene the deviate's two
// draws when the normal state is in its drawing phase (none in the other), then the random
// repair's draw for a value out of range. Serial: one stream seeded with randDelta and one
// normal state across every row; parallel: row i seeded with randDelta + i and a normal state
// of its own.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"
#include "_gaussrand.hpp"

#include <cmath>
#include <cstdint>

namespace belljolt_k {

// Above it a sigma of the scalar and array forms takes a deviate.
constexpr double kSigmaFloor = 1e-15;

struct Plan {
    const double* Chrom;
    double* NewChrom;
    int64_t Lind;
    const double* pm;
    int32_t Middle;
    fixValue::Bounds b;
};

// Row i on the normal state s: sigma(j, x) is the deviation of gene j with old value x; with
// Always a mutating gene takes a deviate whatever its sigma, else only above kSigmaFloor.
template <bool Always, class Sigma, class G>
inline void row(const Plan& p, int64_t i, G& gen, gaussrand::State& s,
                const Sigma& sigma) noexcept {
    const double* x = p.Chrom + i * p.Lind;
    double* out = p.NewChrom + i * p.Lind;
    const double* lbs = p.b.lbs;
    const double* ubs = p.b.ubs;
    for (int64_t j = 0; j < p.Lind; ++j) {
        out[j] = fixValue::write_back(p.b, j, gen, [&]() noexcept {
            const double xj = x[j];
            if (!orv::event(gen, p.pm[j])) return xj;
            const double c = p.Middle == 1 ? 0.5 * (ubs[j] - lbs[j]) : xj;
            const double sd = sigma(j, xj);
            if (!Always && !(sd > kSigmaFloor)) return c;
            return c + sd * gaussrand::gaussrand(s, gen);
        });
    }
}

// The frame of the three forms: the span table and the widening, then prepare() (the
// deviations' own table), then the rows, the normal state reset once (serial) or per row.
template <bool Always, class Prepare, class Sigma>
inline void run(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs, double* ubs,
                const int32_t* varTypes, double* NewChrom, const double* pm, int32_t Middle,
                int32_t fixType, uint32_t randDelta, orv::Mode mode, orv::Status& status,
                Prepare&& prepare, const Sigma& sigma) noexcept {
    orv::Buffer<double> Ub_Lb(static_cast<size_t>(Lind), status, "the variable spans");
    if (!Ub_Lb) return;
    fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    prepare();
    const Plan p{Chrom, NewChrom, Lind, pm, Middle, {lbs, ubs, Ub_Lb.get(), varTypes, fixType}};
    gaussrand::State shared;
    orv::for_items(Nind, randDelta, mode, Lind * 15, [&](int64_t i, auto& gen) noexcept {
        if (mode == orv::Mode::parallel) {
            gaussrand::State own;
            row<Always>(p, i, gen, own, sigma);
        } else {
            row<Always>(p, i, gen, shared, sigma);
        }
    });
}

// Sigma3 a bool: 1, a third of the distance from the old value to the nearer bound; anything
// else, a sixth of the span (both of the widened bounds, no increment for integers). Every
// mutating gene takes a deviate, also with sigma 0.
inline void _belljolt_bool(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                           double* ubs, const int32_t* varTypes, double* NewChrom,
                           const double* pm, int32_t Sigma3, int32_t Middle, int32_t fixType,
                           uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    auto none = []() noexcept {};
    if (Sigma3 == 1) {
        run<true>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta,
                  mode, status, none, [&](int64_t j, double x) noexcept {
                      const double up = std::fabs(ubs[j] - x), down = std::fabs(x - lbs[j]);
                      return (up < down ? up : down) / 3;
                  });
    } else {
        run<true>(Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta,
                  mode, status, none,
                  [&](int64_t j, double) noexcept { return (ubs[j] - lbs[j]) / 6; });
    }
}

// One Sigma3 for every gene: sigma (Sigma3 + 0.499999) / 3 for integer variables, Sigma3 / 3
// for the others, in a table of its own.
inline void _belljolt_scalar(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom,
                             const double* pm, double sigma3, int32_t Middle, int32_t fixType,
                             uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    orv::Buffer<double> sigma(static_cast<size_t>(Lind), status, "the deviations");
    if (!sigma) return;
    double* sd = sigma.get();
    run<false>(
        Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
        status,
        [&]() noexcept {
            for (int64_t j = 0; j < Lind; ++j)
                sd[j] = varTypes[j] == 1 ? (sigma3 + fixValue::kWiden) / 3 : sigma3 / 3;
        },
        [&](int64_t j, double) noexcept { return sd[j]; });
}

// One Sigma3 per gene, turned into sigma in place as the scalar form does.
inline void _belljolt_array(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                            double* ubs, const int32_t* varTypes, double* NewChrom,
                            const double* pm, double* sigma, int32_t Middle, int32_t fixType,
                            uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    run<false>(
        Chrom, Nind, Lind, lbs, ubs, varTypes, NewChrom, pm, Middle, fixType, randDelta, mode,
        status,
        [&]() noexcept {
            for (int64_t j = 0; j < Lind; ++j)
                sigma[j] = varTypes[j] == 1 ? (sigma[j] + fixValue::kWiden) / 3 : sigma[j] / 3;
        },
        [&](int64_t j, double) noexcept { return sigma[j]; });
}

}  // namespace belljolt_k
