// Kernels of migrate: the emigrant count, and the index lists of one sub-population taken
// from its positions (gathered, or every position but some).
//
// A sub-population of n individuals whose first index is `base` has the indices
// base, base + 1, ..., base + n - 1, held as int32 (a total beyond 2^31 wraps as NumPy's
// int32 conversion does). Positions follow NumPy's indexing: -n <= p < n, a negative p
// counting from the end.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace migrate_k {

// The emigrant count: the single-precision product of n and the rate, truncated toward zero,
// at least 1. A NaN rate sends one individual. n < 2^31 and rate <= 1 keep the product
// within 2^31, which an int64 holds.
inline int64_t mig_num(int64_t n, float rate) noexcept {
    if (std::isnan(rate)) return 1;
    const float t = static_cast<float>(n) * rate;
    const int64_t m = static_cast<int64_t>(t);
    return m > 1 ? m : 1;
}

// The index at position p of a sub-population (base + p, as int32).
inline int32_t index_at(int64_t base, int64_t p) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(base + p)));
}

// Position p in [0, n), a negative p counted from the end; -1 when out of range.
inline int64_t normal(int64_t p, int64_t n) noexcept {
    if (p < 0) p += n;
    return (p < 0 || p >= n) ? -1 : p;
}

// out[j] = the index at pos[j], j < m. Returns -1, or the first j whose position is out of
// range (nothing is written from there on).
inline int64_t gather(int64_t base, int64_t n, const int32_t* pos, int64_t m,
                      int32_t* out) noexcept {
    for (int64_t j = 0; j < m; ++j) {
        const int64_t p = normal(pos[j], n);
        if (p < 0) return j;
        out[j] = index_at(base, p);
    }
    return -1;
}

// The indices at every position not among pos[0..m) (positions in range, repeats allowed),
// in ascending order, into out; `mark` holds n bytes. Returns the number written.
inline int64_t complement(int64_t base, int64_t n, const int32_t* pos, int64_t m, uint8_t* mark,
                          int32_t* out) noexcept {
    if (n > 0) std::memset(mark, 0, static_cast<size_t>(n));
    for (int64_t j = 0; j < m; ++j) {
        const int64_t p = normal(pos[j], n);
        if (p >= 0) mark[p] = 1;
    }
    int64_t k = 0;
    for (int64_t p = 0; p < n; ++p)
        if (!mark[p]) out[k++] = index_at(base, p);
    return k;
}

}  // namespace migrate_k
