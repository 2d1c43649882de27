// Bound repair of the real-valued mutations and the gene write-back around it. Python-free.
//
//   repair(x, lb, ub, span, fixType, gen)   the arithmetic of the four repair codes, shared by
//                                           every repair entry point (edgemend's has its own,
//                                           with the guard and the rounding inside).
//   fixValue(...)                           the mutations' repair: no guard, no rounding.
//   widen(lbs, ubs, varTypes, Ub_Lb, Lind)  once per call: integer bounds widened in place,
//                                           the span table from the widened bounds.
//   Bounds, write_back(b, j, gen, cand)     one gene: the degenerate-range guard (no candidate
//                                           formed, nothing drawn), the repair, the rounding
//                                           of integer genes.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace fixValue {

// Half-width of the widening of integer bounds, and the span at or below which a variable
// takes its lower bound.
constexpr double kWiden = 0.499999;
constexpr double kDegenerate = 1e-15;

// x brought into [lb, ub] (span = |ub - lb|, positive for codes 2 and 3) by code 1 truncation,
// 2 cyclic, 3 reflection or 4 random (one number of `gen`, only for an out-of-range x); any
// other code returns x. Comparisons are strict, so a bound is in range and NaN is returned as
// it is. Code 1 tests the lower bound first, the others the upper bound: with lb > ub the
// order decides.
template <class G>
inline double repair(double x, double lb, double ub, double span, int32_t fixType,
                     G& gen) noexcept {
    switch (fixType) {
        case 1:
            if (x < lb) return lb;
            if (ub < x) return ub;
            return x;
        case 2:
            if (x > ub) return lb + std::fmod(x - ub, span);
            if (x < lb) return ub - std::fmod(lb - x, span);
            return x;
        case 3:
            if (x > ub) return ub - std::fmod(x - ub, span);
            if (x < lb) return lb + std::fmod(lb - x, span);
            return x;
        case 4:
            // (rand() * span) * 2^-31, in this order
            if (x > ub || x < lb) return lb + static_cast<double>(gen()) * span * orv::kRandScale;
            return x;
        default:
            return x;
    }
}

// The repaired value of ChromValue for variable j on the (widened) bounds and span of j.
// varTypes is not read: the write-back rounds.
template <class G>
inline double fixValue(double ChromValue, const double* Ub_Lb, const double* lbs,
                       const double* ubs, const int32_t* varTypes, int64_t j, int32_t fixType,
                       G& gen) noexcept {
    return repair(ChromValue, lbs[j], ubs[j], Ub_Lb[j], fixType, gen);
}

// Integer variables (kind 1) get lbs[j] - 0.499999 and ubs[j] + 0.499999 in place; every
// variable's span |ubs[j] - lbs[j]| goes to Ub_Lb[j]. Before any gene, outside any team.
inline void widen(double* lbs, double* ubs, const int32_t* varTypes, double* Ub_Lb,
                  int64_t Lind) noexcept {
    for (int64_t j = 0; j < Lind; ++j) {
        if (varTypes[j] == 1) {
            lbs[j] = lbs[j] - kWiden;
            ubs[j] = ubs[j] + kWiden;
        }
        Ub_Lb[j] = std::fabs(ubs[j] - lbs[j]);
    }
}

// What the write-back of a kernel reads: the widened bounds, their spans, the kinds, the code.
struct Bounds {
    const double* lbs;
    const double* ubs;
    const double* Ub_Lb;
    const int32_t* varTypes;
    int32_t fixType;
};

// Gene j's value from the candidate that cand() forms: lbs[j] when the span is degenerate
// (cand() not called, nothing drawn), else the repaired candidate; rounded half away from
// zero for kind 1, also after the guard.
template <class G, class Cand>
inline double write_back(const Bounds& b, int64_t j, G& gen, Cand&& cand) noexcept {
    const double v = b.Ub_Lb[j] <= kDegenerate
                         ? b.lbs[j]
                         : fixValue(cand(), b.Ub_Lb, b.lbs, b.ubs, b.varTypes, j, b.fixType, gen);
    return b.varTypes[j] == 1 ? orv::round_half_away(v) : v;
}

}  // namespace fixValue
