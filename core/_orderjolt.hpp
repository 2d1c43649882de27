// Permutation value replacement: a mutating row has MutN genes, each at a drawn position, take
// another value of Lb .. Ub; a value the row already holds elsewhere trades places with the
// gene instead, so each row stays a set of distinct values of Lb .. Ub. Python-free.
//
// Per row (serially one stream seeded with randDelta, rows in order; in parallel row i seeded
// with randDelta + i): the event; for a mutating row MutN replacements of exactly two draws
// each, the position pos = rand() % Lind, then the new value's offset k = ((old - Lb) + 1 +
// rand() % (var_num - 1)) % var_num, var_num = Ub - Lb + 1 in 64 bits. With a single value
// (Ub == Lb) both draws are still taken and the gene stays as it is.
//
// The position of every value in the row is kept in a table of var_num entries per thread
// (or the serial run), holding position + 1, 0 for a value the row does not hold: zeroed by
// calloc once (untouched pages of a wide range cost nothing) and cleared after each mutating
// row through the row's own values. A gene outside [Lb, Ub] or repeated in a mutating row
// (the front end checks before, so only an array changed since) sets `outside` and leaves the
// row as it is.
#pragma once
#include "support/kernel.hpp"
#include "_check_permutation.hpp"

#include <atomic>
#include <cstdint>

namespace orderjolt_k {

// Exchanges the two ints a and b address.
inline void swap(int32_t* a, int32_t* b) noexcept {
    const int32_t t = *a;
    *a = *b;
    *b = t;
}

inline void swap(uint32_t* a, uint32_t* b) noexcept {
    const uint32_t t = *a;
    *a = *b;
    *b = t;
}

struct Scratch {
    orv::Buffer<uint32_t> orders;
};

// One mutating row, its values entered in `orders` (all 0 on entry and on return).
template <class G>
inline void replace(int32_t* row, int64_t Lind, int32_t Lb, int64_t var_num, int64_t MutN,
                    uint32_t* orders, G& gen, std::atomic<int>& outside) noexcept {
    const uint64_t span = static_cast<uint64_t>(var_num);
    int64_t filled = 0;
    for (; filled < Lind; ++filled) {
        const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(row[filled]) - Lb);
        if (v >= span || orders[v] != 0) break;
        orders[v] = static_cast<uint32_t>(filled + 1);
    }
    if (filled < Lind) {
        for (int64_t j = 0; j < filled; ++j) orders[row[j] - static_cast<int64_t>(Lb)] = 0;
        outside.store(1, std::memory_order_relaxed);
        return;
    }
    for (int64_t m = 0; m < MutN; ++m) {
        const int64_t pos = gen() % Lind;
        const int64_t old = static_cast<int64_t>(row[pos]) - Lb;
        const int64_t r = gen();
        if (var_num < 2) continue;
        const int64_t k = (old + 1 + r % (var_num - 1)) % var_num;
        if (orders[k] == 0) {
            row[pos] = static_cast<int32_t>(Lb + k);
            orders[k] = orders[old];
            orders[old] = 0;
        } else {
            swap(row + pos, row + (orders[k] - 1));
            swap(orders + old, orders + k);
        }
    }
    for (int64_t j = 0; j < Lind; ++j) orders[row[j] - static_cast<int64_t>(Lb)] = 0;
}

// Chrom: the result, a copy of the population, changed in place. Needs Lind < 2^32 and
// MutN <= Lind.
inline void _orderjolt(int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                       int64_t MutN, double pm, uint32_t randDelta, orv::Mode mode,
                       orv::Status& status, std::atomic<int>& outside) noexcept {
    const int64_t var_num = check_permutation::var_num(Lb, Ub);
    orv::for_items_scratch<Scratch>(
        Nind, randDelta, mode, Lind * 14, [&](int64_t i, auto& gen, Scratch& s) noexcept {
            if (!orv::event(gen, pm)) return true;
            if (!s.orders) {
                s.orders = orv::Buffer<uint32_t>::zeroed(var_num, status,
                                                               "the positions of the values");
                if (!s.orders) return false;
            }
            replace(Chrom + i * Lind, Lind, Lb, var_num, MutN, s.orders.get(), gen, outside);
            return true;
        });
}

}  // namespace orderjolt_k
