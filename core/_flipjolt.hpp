// Inversion mutation: a mutating row has one segment of consecutive genes written back in
// reverse order. Python-free.
//
// Draws of a row: the event; for a mutating row the length (the _max kernels), then the start
// s = rand() % (Lind - n + 1); "RI" adds one draw for each gene the repair replaces, in write
// order: the reversed segment first (columns s .. s + n - 1 from s + n - 1 down to s), then
// columns 0 .. s - 1, then s + n .. Lind - 1.
//
// The _max kernels draw the length so that every segment of 2 .. maxLen genes is equally
// likely: B = 2 Lind + 1, C1 = 2 Lind, C2 = (2 Lind - maxLen)(maxLen - 1), twice the number of
// such segments, formed in 64 bits (exact for every chromosome length). A draw of 0 gives
// length 1: the row comes out unchanged.
#pragma once
#include "support/kernel.hpp"
#include "_family_rowjolt.hpp"

#include <cstdint>

namespace flipjolt_k {

// The segment of n genes from s reversed, then the genes before it, then the genes after it.
template <class T, class Put, class G>
inline void invert(const T* in, T* out, int64_t Lind, int64_t n, const Put& put,
                   G& gen) noexcept {
    const int64_t s = gen() % (Lind - n + 1);
    for (int64_t k = 0; k < n; ++k) out[s + k] = put(in[s + n - 1 - k], s + k, gen);
    for (int64_t j = 0; j < s; ++j) out[j] = put(in[j], j, gen);
    for (int64_t j = s + n; j < Lind; ++j) out[j] = put(in[j], j, gen);
}

// Lengths drawn from 2 .. maxLen (2 <= maxLen <= Lind).
template <class T, class Put>
inline void by_max(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pm,
                   int64_t maxLen, uint32_t randDelta, orv::Mode mode, const Put& put) noexcept {
    const double B = static_cast<double>(2 * Lind + 1);
    const double C1 = static_cast<double>(2 * Lind);
    const double C2 = static_cast<double>((2 * Lind - maxLen) * (maxLen - 1));
    rowjolt::rows(Chrom, Nind, Lind, NewChrom, pm, randDelta, mode, put,
                  [&](const T* in, T* out, auto& gen) noexcept {
                      const int64_t n = rowjolt::segment_length(B, C1, C2, maxLen, gen);
                      invert(in, out, Lind, n, put, gen);
                  });
}

// A fixed length invertLen (2 <= invertLen <= Lind).
template <class T, class Put>
inline void by_len(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pm,
                   int64_t invertLen, uint32_t randDelta, orv::Mode mode, const Put& put) noexcept {
    rowjolt::rows(Chrom, Nind, Lind, NewChrom, pm, randDelta, mode, put,
                  [&](const T* in, T* out, auto& gen) noexcept {
                      invert(in, out, Lind, invertLen, put, gen);
                  });
}

inline void _flipjolt_p_max(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t* NewChrom,
                            double pm, int64_t maxLen, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    by_max(Chrom, Nind, Lind, NewChrom, pm, maxLen, randDelta, mode, rowjolt::Moves{});
}

inline void _flipjolt_p_len(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t* NewChrom,
                            double pm, int64_t invertLen, uint32_t randDelta,
                            orv::Mode mode) noexcept {
    by_len(Chrom, Nind, Lind, NewChrom, pm, invertLen, randDelta, mode, rowjolt::Moves{});
}

// lbs and ubs are private copies, widened in place.
inline void _flipjolt_ri_max(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom, double pm,
                             int64_t maxLen, uint32_t randDelta, orv::Mode mode,
                             orv::Status& status) noexcept {
    const rowjolt::Spans spans(lbs, ubs, varTypes, Lind, status);
    if (spans.ok) by_max(Chrom, Nind, Lind, NewChrom, pm, maxLen, randDelta, mode, spans.put);
}

inline void _flipjolt_ri_len(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                             double* ubs, const int32_t* varTypes, double* NewChrom, double pm,
                             int64_t invertLen, uint32_t randDelta, orv::Mode mode,
                             orv::Status& status) noexcept {
    const rowjolt::Spans spans(lbs, ubs, varTypes, Lind, status);
    if (spans.ok) by_len(Chrom, Nind, Lind, NewChrom, pm, invertLen, randDelta, mode, spans.put);
}

}  // namespace flipjolt_k
