// Order crossover, global mode: child k of Num is the first child of two distinct rows drawn
// for it (row p1 first parent, row p2 second), with no coin; a child of one gene is row p1's
// gene. Draws per child: p1, p2, then two cut points when Lind >= 2. Serial: one stream seeded
// with randDelta whose first number is discarded; parallel: child k seeded with randDelta + k,
// nothing discarded. Needs Nind >= 2 (the partner draw divides by Nind - 1).
#pragma once
#include "_ordercross.hpp"

namespace ordercross_k {

inline void _ordercross_gb(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                           int32_t Ub, int32_t* NewChrom, int64_t Num, uint32_t randDelta,
                           orv::Mode mode, orv::Status& status,
                           std::atomic<int>& outside) noexcept {
    if (Nind < 2) return;
    const int64_t n = check_permutation::var_num(Lb, Ub);
    orv::for_items_scratch<Scratch>(
        Num, randDelta, mode, Lind * 7, [&](int64_t k, auto& gen, Scratch& s) noexcept {
            if (k == 0 && mode == orv::Mode::serial) gen();
            const int64_t r1 = gen() % Nind;
            const int64_t r2 = (r1 + 1 + gen() % (Nind - 1)) % Nind;
            const int32_t* A = Chrom + r1 * Lind;
            const int32_t* B = Chrom + r2 * Lind;
            int32_t* c = NewChrom + k * Lind;
            if (Lind < 2) {
                if (Lind == 1) c[0] = A[0];
                return true;
            }
            if (!s.ready(n, Lind, status)) return false;
            if (!cross(gen, A, B, c, nullptr, Lind, Lb, s))
                outside.store(1, std::memory_order_relaxed);
            return true;
        });
}

}  // namespace ordercross_k
