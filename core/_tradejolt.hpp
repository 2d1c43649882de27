// Two-gene swap mutation: a mutating row has the genes of two distinct columns exchanged.
// Python-free.
//
// Per row (serially one stream seeded with randDelta, rows in order; in parallel row i seeded
// with randDelta + i):
//   "BG"/"P" (in place, on a copy of the input): the event; for a mutating row the first
//     position p1 = rand() % Lind and its partner p2 = (p1 + 1 + rand() % (Lind - 1)) % Lind.
//   "RI": first the whole row copied through the random repair (a draw for each gene it
//     replaces, in column order), then the event, p1 and p2 as above, then the value of column
//     p2 of the input repaired for column p1 and the value of column p1 repaired for column p2.
#pragma once
#include "support/kernel.hpp"
#include "_family_rowjolt.hpp"

#include <cstdint>

namespace tradejolt_k {

// Exchanges the two ints a and b address.
inline void swap_int(int32_t* a, int32_t* b) noexcept {
    const int32_t t = *a;
    *a = *b;
    *b = t;
}

// p1 and its distinct partner p2 (Lind >= 2).
struct Pair {
    int64_t p1, p2;
};
template <class G>
inline Pair positions(int64_t Lind, G& gen) noexcept {
    const int64_t p1 = gen() % Lind;
    const int64_t p2 = (p1 + 1 + gen() % (Lind - 1)) % Lind;
    return {p1, p2};
}

inline void _tradejolt_p(int32_t* Chrom, int64_t Nind, int64_t Lind, double pm,
                         uint32_t randDelta, orv::Mode mode) noexcept {
    orv::for_items(Nind, randDelta, mode, 3 * orv::kDrawWork, [&](int64_t i, auto& gen) noexcept {
        if (!orv::event(gen, pm) || Lind < 2) return;
        int32_t* row = Chrom + i * Lind;
        const Pair p = positions(Lind, gen);
        swap_int(row + p.p1, row + p.p2);
    });
}

// lbs and ubs are private copies, widened in place.
inline void _tradejolt_ri(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                          double* ubs, const int32_t* varTypes, double* NewChrom, double pm,
                          uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    const rowjolt::Spans spans(lbs, ubs, varTypes, Lind, status);
    if (!spans.ok) return;
    const rowjolt::Repairs& put = spans.put;
    const int64_t cost = Lind * 2 + 3 * orv::kDrawWork;
    orv::for_items(Nind, randDelta, mode, cost, [&](int64_t i, auto& gen) noexcept {
        const double* in = Chrom + i * Lind;
        double* out = NewChrom + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) out[j] = put(in[j], j, gen);
        if (!orv::event(gen, pm) || Lind < 2) return;
        const Pair p = positions(Lind, gen);
        out[p.p1] = put(in[p.p2], p.p1, gen);
        out[p.p2] = put(in[p.p1], p.p2, gen);
    });
}

}  // namespace tradejolt_k
