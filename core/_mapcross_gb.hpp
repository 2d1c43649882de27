// Partially matched crossover, global mode: child k of Num crosses two distinct rows drawn for
// it, row p1 as parent A and row p2 as parent B, and keeps child A. _mapcross_gb runs the
// segment method, _evenmapcross_gb the exchange step at every position (no draw). A child of
// one gene is parent B's gene. Draws per child: p1, p2, then the segment method's two cut
// points. Serial: one stream seeded with randDelta; parallel: child k seeded with randDelta + k.
// Needs Nind >= 2 (the partner draw divides by Nind - 1).
#pragma once
#include "_mapcross.hpp"

namespace mapcross_k {

template <Method M>
inline void global(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                   int32_t* NewChrom, int64_t Num, uint32_t randDelta, orv::Mode mode,
                   orv::Status& status, std::atomic<int>& outside) noexcept {
    if (Nind < 2) return;
    const int64_t n = check_permutation::var_num(Lb, Ub);
    orv::for_items_scratch<Scratch>(
        Num, randDelta, mode, Lind * 9, [&](int64_t k, auto& gen, Scratch& s) noexcept {
            const int64_t r1 = gen() % Nind;
            const int64_t r2 = (r1 + 1 + gen() % (Nind - 1)) % Nind;
            const int32_t* p1 = Chrom + r1 * Lind;
            const int32_t* p2 = Chrom + r2 * Lind;
            int32_t* c1 = NewChrom + k * Lind;
            if (Lind < 2) {
                if (Lind == 1) c1[0] = p2[0];
                return true;
            }
            if (!s.ready(n, Lind, true, status)) return false;
            const bool ok = cross(p1, p2, c1, s.rowB.get(), Lind, Lb, n, s,
                                  [&](const Children& ch) noexcept {
                                      if (M == Method::segment)
                                          segment(gen, ch, Lind);
                                      else
                                          for (int64_t j = 0; j < Lind; ++j) ch.exchange(j);
                                  });
            if (!ok) outside.store(1, std::memory_order_relaxed);
            return true;
        });
}

// Segment method, Num children.
inline void _mapcross_gb(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                         int32_t Ub, int32_t* NewChrom, int64_t Num, uint32_t randDelta,
                         orv::Mode mode, orv::Status& status,
                         std::atomic<int>& outside) noexcept {
    global<Method::segment>(Chrom, Nind, Lind, Lb, Ub, NewChrom, Num, randDelta, mode, status,
                            outside);
}

// Every position exchanged, Num children.
inline void _evenmapcross_gb(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                             int32_t Ub, int32_t* NewChrom, int64_t Num, uint32_t randDelta,
                             orv::Mode mode, orv::Status& status,
                             std::atomic<int>& outside) noexcept {
    global<Method::position>(Chrom, Nind, Lind, Lb, Ub, NewChrom, Num, randDelta, mode, status,
                             outside);
}

}  // namespace mapcross_k
