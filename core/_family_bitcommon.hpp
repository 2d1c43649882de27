// What the binary/Gray kernels share: the code-length checks, the code value of one segment of
// genes, the per-variable scales and the row loop of the three decoders. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>
#include <cstdint>

namespace bitcommon {

// 1 as soon as a code length above 31 is met (scanning from the first), else 0.
inline int checkLen(const int32_t* lens, int64_t Nvar) {
    for (int64_t i = 0; i < Nvar; ++i)
        if (lens[i] > 31) return 1;
    return 0;
}

// A negative code length (the encoder refuses one: its segments would not fill the chromosome).
inline bool negative_len(const int32_t* lens, int64_t Nvar) {
    for (int64_t i = 0; i < Nvar; ++i)
        if (lens[i] < 0) return true;
    return false;
}

// The genes a code length takes: none for a length of 0 or less.
inline int32_t genes_of(int32_t L) {
    return L > 0 ? L : 0;
}

// 2^L - 1, the largest code of L genes (L in 0..31; a length below 0 counts as 0).
inline int64_t max_code(int32_t L) {
    return (int64_t{1} << genes_of(L)) - 1;
}

// The code value of the L genes of `row` (Lind genes) from position p on, first gene most
// significant; Gray genes are read as the running exclusive-or of the segment. Positions at or
// past the row's end read as 0 (a segment can run past it only when some other length is
// negative). Sums wrap in 32 bits, so any gene values are safe.
inline int32_t code_value(const int32_t* row, int64_t Lind, int64_t p, int32_t L,
                          bool gray) noexcept {
    const int64_t room = Lind - p;
    const int32_t n = room <= 0 ? 0 : (room < L ? static_cast<int32_t>(room) : L);
    const int32_t* g = row + (n > 0 ? p : 0);
    uint32_t v = 0;
    if (!gray) {
        for (int32_t k = 0; k < n; ++k) v = 2 * v + static_cast<uint32_t>(g[k]);
        for (int32_t k = n; k < L; ++k) v = 2 * v;
    } else {
        uint32_t c = 0;
        for (int32_t k = 0; k < n; ++k) {
            c += static_cast<uint32_t>(g[k]);
            const int32_t bit = static_cast<int32_t>(c) % 2;  // sign of the running sum
            v = 2 * v + static_cast<uint32_t>(bit);
        }
        const auto last = static_cast<uint32_t>(static_cast<int32_t>(c) % 2);
        for (int32_t k = n; k < L; ++k) v = 2 * v + last;
    }
    return static_cast<int32_t>(v);
}

// Per-variable constants of the real and the integer mapping, built once per call (a length
// below 0 counts as 0).
//   w       width abs(ub - lb)
//   nums    shift s: 1 where the lower bound is excluded
//   fenmus  real denominator 2^L - ubin - lbin + 1 (exact, up to 2^31 + 1)
//   fenmus1 integer denominator 2^L - 1
// When a table cannot be allocated, `status` says so and the tables are left unfilled.
struct Scales {
    orv::Buffer<double> w;
    orv::Buffer<int32_t> nums;
    orv::Buffer<int64_t> fenmus, fenmus1;

    Scales(const int32_t* lens, const double* lbs, const double* ubs, const int32_t* lbins,
           const int32_t* ubins, int64_t Nvar, orv::Status& status)
        : w(Nvar, status, "the variable widths"),
          nums(Nvar, status, "the lower-bound shifts"),
          fenmus(Nvar, status, "the real denominators"),
          fenmus1(Nvar, status, "the integer denominators") {
        if (status.failed()) return;
        for (int64_t i = 0; i < Nvar; ++i) {
            w[i] = std::fabs(ubs[i] - lbs[i]);
            nums[i] = lbins[i] == 0 ? 1 : 0;
            const int64_t P = int64_t{1} << genes_of(lens[i]);
            fenmus[i] = P - ubins[i] - lbins[i] + 1;
            fenmus1[i] = P - 1;
        }
    }
};

// Decoded value of code v of real variable j: (v + s) * w / fenmus + lb. A variable without
// genes has v = 0 and decodes by the same formula, except where its denominator
// 2 - ubin - lbin is 0 (both bounds included): it then gives lb.
inline double real_value(const Scales& t, const int32_t* lens, const double* lbs, int64_t j,
                         int32_t v) noexcept {
    if (lens[j] <= 0 && t.fenmus[j] == 0) return lbs[j];
    const double shifted = static_cast<double>(int64_t{v} + t.nums[j]);
    return shifted * t.w[j] / static_cast<double>(t.fenmus[j]) + lbs[j];
}

// Decode every row of Chrom (Nind x Lind int32): put(i, j, v) receives the code value v of
// variable j of row i. Lengths are at most 31 and add up to Lind (checked by the front end);
// a length of 0 or less takes no genes and gives v = 0, and where negative lengths let the
// other segments run past the row's end, the genes missing there read as 0.
// Cost: one multiply-add per gene.
template <class Put>
inline void decode_rows(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                        const int32_t* codes, int64_t Nvar, orv::Mode mode, Put&& put) {
    orv::for_rows(Nind, mode, Lind * 3, [&](int64_t i) noexcept {
        const int32_t* row = Chrom + i * Lind;
        int64_t p = 0;
        for (int64_t j = 0; j < Nvar; ++j) {
            const int32_t L = genes_of(lens[j]);
            put(i, j, code_value(row, Lind, p, L, codes[j] != 0));
            p += L;
        }
    });
}

}  // namespace bitcommon
