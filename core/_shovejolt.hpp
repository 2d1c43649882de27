// Segment-move mutation: a mutating row has one segment of consecutive genes cut out and put
// back starting at another column, the genes in between closing up in their order, the
// segment reversed with probability pr. Python-free.
//
// Draws of a mutating row, in this order: the event, the length (the _max kernels), the start
// index1 = rand() % (Lind - moveLen + 1), the destination index1_to = (index1 + 1 + rand() %
// (Lind - moveLen)) % (Lind - moveLen + 1), then the reversal draw at its write point: after
// the columns before the segment's new place, before the segment. "RI" adds one draw for each
// gene the repair replaces, as each gene is written, columns in increasing order.
//
// The _max kernels draw the length so that every segment of 1 .. maxLen genes is equally
// likely: B = 2 Lind + 1, C2 = maxLen (2 Lind - maxLen + 1), twice the number of such segments,
// formed in 64 bits. A draw of 0 gives length 0: the row comes out unchanged, every draw still
// taken.
#pragma once
#include "support/kernel.hpp"
#include "_family_rowjolt.hpp"

#include <cstdint>

namespace shovejolt_k {

// The row with the segment of moveLen genes at index1 moved to start at index1_to
// (moveLen <= Lind - 1), every column written once, in increasing order.
template <class T, class Put, class G>
inline void shove(const T* in, T* out, int64_t Lind, int64_t moveLen, double pr, const Put& put,
                  G& gen) noexcept {
    const int64_t starts = Lind - moveLen + 1;
    const int64_t index1 = gen() % starts;
    const int64_t index1_to = (index1 + 1 + gen() % (Lind - moveLen)) % starts;
    auto segment = [&]() noexcept {
        const bool reverse = pr > orv::uniform(gen);
        for (int64_t k = 0; k < moveLen; ++k) {
            const int64_t from = reverse ? index1 + moveLen - 1 - k : index1 + k;
            out[index1_to + k] = put(in[from], index1_to + k, gen);
        }
    };
    if (index1_to < index1) {
        for (int64_t j = 0; j < index1_to; ++j) out[j] = put(in[j], j, gen);
        segment();
        for (int64_t j = index1_to + moveLen; j < index1 + moveLen; ++j)
            out[j] = put(in[j - moveLen], j, gen);
        for (int64_t j = index1 + moveLen; j < Lind; ++j) out[j] = put(in[j], j, gen);
    } else {
        for (int64_t j = 0; j < index1; ++j) out[j] = put(in[j], j, gen);
        for (int64_t j = index1; j < index1_to; ++j) out[j] = put(in[j + moveLen], j, gen);
        segment();
        for (int64_t j = index1_to + moveLen; j < Lind; ++j) out[j] = put(in[j], j, gen);
    }
}

// Lengths drawn from 1 .. maxLen (1 <= maxLen <= Lind - 1).
template <class T, class Put>
inline void by_max(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pm, double pr,
                   int64_t maxLen, uint32_t randDelta, orv::Mode mode, const Put& put) noexcept {
    const double B = static_cast<double>(2 * Lind + 1);
    const double C2 = static_cast<double>(maxLen * (2 * Lind - maxLen + 1));
    rowjolt::rows(Chrom, Nind, Lind, NewChrom, pm, randDelta, mode, put,
                  [&](const T* in, T* out, auto& gen) noexcept {
                      const int64_t n = rowjolt::segment_length(B, 0.0, C2, maxLen, gen);
                      shove(in, out, Lind, n, pr, put, gen);
                  });
}

// A fixed length moveLen (1 <= moveLen <= Lind - 1).
template <class T, class Put>
inline void by_len(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pm, double pr,
                   int64_t moveLen, uint32_t randDelta, orv::Mode mode, const Put& put) noexcept {
    rowjolt::rows(Chrom, Nind, Lind, NewChrom, pm, randDelta, mode, put,
                  [&](const T* in, T* out, auto& gen) noexcept {
                      shove(in, out, Lind, moveLen, pr, put, gen);
                  });
}

inline void _shovejolt_p_max(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t* NewChrom,
                             double pm, double pr, int64_t maxLen, uint32_t randDelta,
                             orv::Mode mode) noexcept {
    by_max(Chrom, Nind, Lind, NewChrom, pm, pr, maxLen, randDelta, mode, rowjolt::Moves{});
}

inline void _shovejolt_p_len(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t* NewChrom,
                             double pm, double pr, int64_t moveLen, uint32_t randDelta,
                             orv::Mode mode) noexcept {
    by_len(Chrom, Nind, Lind, NewChrom, pm, pr, moveLen, randDelta, mode, rowjolt::Moves{});
}

// lbs and ubs are private copies, widened in place.
inline void _shovejolt_ri_max(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                              double* ubs, const int32_t* varTypes, double* NewChrom, double pm,
                              double pr, int64_t maxLen, uint32_t randDelta, orv::Mode mode,
                              orv::Status& status) noexcept {
    const rowjolt::Spans spans(lbs, ubs, varTypes, Lind, status);
    if (spans.ok)
        by_max(Chrom, Nind, Lind, NewChrom, pm, pr, maxLen, randDelta, mode, spans.put);
}

inline void _shovejolt_ri_len(const double* Chrom, int64_t Nind, int64_t Lind, double* lbs,
                              double* ubs, const int32_t* varTypes, double* NewChrom, double pm,
                              double pr, int64_t moveLen, uint32_t randDelta, orv::Mode mode,
                              orv::Status& status) noexcept {
    const rowjolt::Spans spans(lbs, ubs, varTypes, Lind, status);
    if (spans.ok)
        by_len(Chrom, Nind, Lind, NewChrom, pm, pr, moveLen, randDelta, mode, spans.put);
}

}  // namespace shovejolt_k
