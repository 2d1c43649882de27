// The permutation check of the permutation crossovers: whether any row of an int32 population
// holds a value twice. Rows may hold different sets of values, with gaps; only a repeat inside
// one row fails. Also the zero-filled value tables that the crossover kernels share.
//
// Value tables are indexed by gene - Lb over the span Ub - Lb + 1, computed in 64 bits (a span
// of 2^32 values is possible); a span too wide to allocate reports to the Status. A gene
// outside [Lb, Ub] has no entry: it fails the check like a repeat, and the kernels report it.
#pragma once
#include "support/kernel.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace check_permutation {

// Ub - Lb + 1 without overflow (0 or less when Ub < Lb: no gene has an entry).
inline int64_t var_num(int32_t Lb, int32_t Ub) noexcept {
    return static_cast<int64_t>(Ub) - static_cast<int64_t>(Lb) + 1;
}

// Whether every gene of the row lies in [Lb, Lb + var_num).
inline bool in_range(const int32_t* row, int64_t Lind, int32_t Lb, int64_t var_num) noexcept {
    const uint64_t n = var_num > 0 ? static_cast<uint64_t>(var_num) : 0;
    for (int64_t j = 0; j < Lind; ++j)
        if (static_cast<uint64_t>(static_cast<int64_t>(row[j]) - Lb) >= n) return false;
    return true;
}

// 1 when no row of Chrom (Nind x Lind) holds a value twice and every gene lies in [Lb, Ub],
// else 0; 1 for a population without rows or genes. Each thread (or the serial run) stamps the
// values of row i with i + 1 in one table of its own, taken at its first row, so a value seen
// before in the same row carries the row's stamp and no table is cleared between rows; once a
// repeat is found the remaining rows are skipped. Needs Nind < 2^32.
inline int _check_permutation(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                              int32_t Ub, orv::Mode mode, orv::Status& status) noexcept {
    if (Nind <= 0 || Lind <= 0) return 1;
    const int64_t n = var_num(Lb, Ub);
    if (n <= 0) return 0;
    const uint64_t span = static_cast<uint64_t>(n);
    std::atomic<int> repeated{0};
    auto examine = [&](orv::Buffer<uint32_t>& seen, int64_t i) noexcept {
        if (repeated.load(std::memory_order_relaxed) || status.failed()) return;
        if (!seen) {
            seen = orv::Buffer<uint32_t>::zeroed(n, status,
                                                  "the permutation check's value table");
            if (!seen) return;
        }
        uint32_t* s = seen.get();
        const uint32_t stamp = static_cast<uint32_t>(i + 1);
        const int32_t* row = Chrom + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) {
            const uint64_t k = static_cast<uint64_t>(static_cast<int64_t>(row[j]) - Lb);
            if (k >= span || s[k] == stamp) {
                repeated.store(1, std::memory_order_relaxed);
                return;
            }
            s[k] = stamp;
        }
    };
    if (mode == orv::Mode::parallel && orv::team_pays(Nind, orv::allocating(Lind * 3))) {
        ORV_OMP(parallel) {
            orv::Buffer<uint32_t> seen;
            ORV_OMP(for schedule(static))
            for (int64_t i = 0; i < Nind; ++i) examine(seen, i);
        }
    } else {
        orv::Buffer<uint32_t> seen;
        for (int64_t i = 0; i < Nind; ++i) examine(seen, i);
    }
    return repeated.load() ? 0 : 1;
}

}  // namespace check_permutation
