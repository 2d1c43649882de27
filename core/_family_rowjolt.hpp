// The frame of the rearranging mutations (flipjolt, shovejolt, tradejolt): their random
// repair, the gene writers of the two kinds of population and the per-row loop. Python-free.
//
//   fixValue(v, Ub_Lb, lbs, ubs, varTypes, j, gen)   v as written to column j: lbs[j] for a
//                  degenerate span, one draw of `gen` in the span for a value outside the
//                  (widened) bounds, rounded half away from zero for kind 1.
//   Moves          "BG"/"P": a gene is written as it is.
//   Repairs        "RI": a gene is written through fixValue with its destination column.
//   Spans          "RI": the bounds widened in place and the span table, once per call.
//   rows(...)      each row's event draw, then the operator's rearrangement or a plain copy.
#pragma once
#include "support/kernel.hpp"
#include "_fixValue.hpp"
#include "_family_spawnri.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace rowjolt {

// The random-only repair: a value outside [lbs[j], ubs[j]] (strict comparisons, so a bound and
// NaN are in range) becomes lbs[j] + (r * Ub_Lb[j]) * 2^-31, r one number of `gen`.
template <class G>
inline double fixValue(double ChromValue, const double* Ub_Lb, const double* lbs,
                       const double* ubs, const int32_t* varTypes, int64_t j, G& gen) noexcept {
    double v = ChromValue;
    if (Ub_Lb[j] <= ::fixValue::kDegenerate)
        v = lbs[j];
    else if (v > ubs[j] || v < lbs[j])
        v = lbs[j] + static_cast<double>(gen()) * Ub_Lb[j] * orv::kRandScale;
    return varTypes[j] == 1 ? orv::round_half_away(v) : v;
}

// "BG" and "P": genes are only moved.
struct Moves {
    template <class G>
    int32_t operator()(int32_t v, int64_t, G&) const noexcept {
        return v;
    }
};

// "RI": every gene written passes through the repair with the column it lands in.
struct Repairs {
    const double* Ub_Lb;
    const double* lbs;
    const double* ubs;
    const int32_t* varTypes;

    template <class G>
    double operator()(double v, int64_t j, G& gen) const noexcept {
        return fixValue(v, Ub_Lb, lbs, ubs, varTypes, j, gen);
    }
};

// The bound preparation of an "RI" kernel: integer bounds widened in lbs and ubs (private
// copies), the span of every column; `ok` is false when the span table could not be allocated
// (reported to `status`).
struct Spans {
    orv::Buffer<double> Ub_Lb;
    Repairs put;
    bool ok;

    Spans(double* lbs, double* ubs, const int32_t* varTypes, int64_t Lind, orv::Status& status)
        noexcept
        : Ub_Lb(static_cast<size_t>(Lind), status, "the spans of the variables"),
          put{Ub_Lb.get(), lbs, ubs, varTypes}, ok(static_cast<bool>(Ub_Lb)) {
        if (ok) ::fixValue::widen(lbs, ubs, varTypes, Ub_Lb.get(), Lind);
    }
};

// The rows of a rearranging kernel. Per row, from its generator (serially one stream seeded
// with randDelta, rows in order; in parallel row i seeded with randDelta + i): the event, pm
// greater than rand() * 2^-31; a mutating row then has mutate(in, out, gen) write every gene
// of its output row, any other row is copied column by column through `put`. A row of fewer
// than two genes is only copied (the front end returns such populations before the kernel).
template <class T, class Put, class Mutate>
inline void rows(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pm,
                 uint32_t randDelta, orv::Mode mode, const Put& put, const Mutate& mutate) noexcept {
    const int64_t cost = Lind * 2 + 3 * orv::kDrawWork;
    orv::for_items(Nind, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        const T* in = Chrom + i * Lind;
        T* out = NewChrom + i * Lind;
        if (orv::event(gen, pm) && Lind >= 2) {
            mutate(in, out, gen);
            return;
        }
        for (int64_t j = 0; j < Lind; ++j) out[j] = put(in[j], j, gen);
    });
}

// The length n of a segment drawn by inverting a cumulative count of segments in closed
// form: u = rand() * 2^-31, C = u * C2 + C1, n = ceil((B - sqrt(B * B - 4 * C)) / 2) in doubles
// in this form. Kept within [0, most] should rounding ever step past the exact range.
template <class G>
inline int64_t segment_length(double B, double C1, double C2, int64_t most, G& gen) noexcept {
    const double u = orv::uniform(gen);
    const double C = u * C2 + C1;
    const double n = std::ceil((B - std::sqrt(B * B - 4.0 * C)) / 2.0);
    if (!(n <= static_cast<double>(most))) return most;
    return n > 0 ? static_cast<int64_t>(n) : 0;
}

}  // namespace rowjolt
