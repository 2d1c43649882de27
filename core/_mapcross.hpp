// Partially matched crossover of permutation rows, pairing mode: the segment method
// (_mapcross, _mapcross_half) and the position-wise method (_evenmapcross, _evenmapcross_half).
//
// Everything rests on the exchange step at a position j: the two children swap their current
// values there, and each child moves the value it gave away to where the value it received
// stood, so that no child ever holds a value twice. Two value tables (position + 1 of each
// value in child A and in child B, 0 when the child lacks it) make each step a few lookups.
// The tables span Ub - Lb + 1 entries; each thread (or the serial run) keeps one pair, zeroed
// once, and clears only the entries a crossing set, so a crossing costs O(Lind).
//
// Pair i crosses row i (parent A) with row i + Nind / 2 (parent B). Serial: one stream seeded
// with randDelta, pairs in order; parallel: pair i draws from its own generator seeded with
// randDelta + i. A gene outside [Lb, Ub] (the front end checks before, so only an array changed
// since) sets `outside` and leaves its pair copied.
#pragma once
#include "support/kernel.hpp"
#include "_check_permutation.hpp"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace mapcross_k {


// Per-thread scratch: the two value tables and child B where it is not a result row.
struct Scratch {
    orv::Buffer<int32_t> pos1, pos2;
    orv::Buffer<int32_t> rowB;

    bool ready(int64_t var_num, int64_t Lind, bool needRowB, orv::Status& status) noexcept {
        if (!pos1) {
            pos1 = orv::Buffer<int32_t>::zeroed(var_num, status,
                                                "the crossover's value tables");
            if (!pos1) return false;
            pos2 = orv::Buffer<int32_t>::zeroed(var_num, status,
                                                "the crossover's value tables");
            if (!pos2) return false;
        }
        if (needRowB && !rowB) {
            rowB = orv::Buffer<int32_t>(static_cast<size_t>(Lind), status, "a child row");
            if (!rowB) return false;
        }
        return true;
    }
};

// The two children of one crossing and their tables.
struct Children {
    int32_t* c1;
    int32_t* c2;
    int32_t* pos1;
    int32_t* pos2;
    int64_t Lb;

    // The exchange step at position j.
    void exchange(int64_t j) const noexcept {
        const int32_t a = c1[j], b = c2[j];
        if (a == b) return;
        const int64_t ia = a - Lb, ib = b - Lb;
        c1[j] = b;
        c2[j] = a;
        if (const int32_t t = pos1[ib]) c1[t - 1] = a;
        if (const int32_t t = pos2[ia]) c2[t - 1] = b;
        const int32_t s1 = pos1[ia];
        pos1[ia] = pos1[ib];
        pos1[ib] = s1;
        const int32_t s2 = pos2[ia];
        pos2[ia] = pos2[ib];
        pos2[ib] = s2;
    }
};

// Children c1, c2 start as copies of parents p1, p2; steps(children) runs the exchange steps;
// the tables are cleared again. false (the children stay copies, no step runs) when a gene of
// a parent lies outside the tables.
template <class Steps>
inline bool cross(const int32_t* p1, const int32_t* p2, int32_t* c1, int32_t* c2, int64_t Lind,
                  int32_t Lb, int64_t var_num, Scratch& s, Steps&& steps) noexcept {
    std::memcpy(c1, p1, static_cast<size_t>(Lind) * sizeof(int32_t));
    std::memcpy(c2, p2, static_cast<size_t>(Lind) * sizeof(int32_t));
    if (!check_permutation::in_range(p1, Lind, Lb, var_num) ||
        !check_permutation::in_range(p2, Lind, Lb, var_num))
        return false;
    int32_t* pos1 = s.pos1.get();
    int32_t* pos2 = s.pos2.get();
    const int64_t lb = Lb;
    for (int64_t j = 0; j < Lind; ++j) {
        pos1[p1[j] - lb] = static_cast<int32_t>(j + 1);
        pos2[p2[j] - lb] = static_cast<int32_t>(j + 1);
    }
    steps(Children{c1, c2, pos1, pos2, lb});
    // every value a child can hold came from one of the parents
    for (int64_t j = 0; j < Lind; ++j) {
        pos1[p1[j] - lb] = pos1[p2[j] - lb] = 0;
        pos2[p1[j] - lb] = pos2[p2[j] - lb] = 0;
    }
    return true;
}

// The segment method: two distinct cut points, then the exchange step at every position from
// the lower to the higher one. Needs Lind >= 2.
template <class G>
inline void segment(G& gen, const Children& ch, int64_t Lind) noexcept {
    int64_t index1 = gen() % Lind;
    int64_t index2 = (index1 + 1 + gen() % (Lind - 1)) % Lind;
    if (index1 > index2) {
        const int64_t t = index1;
        index1 = index2;
        index2 = t;
    }
    for (int64_t j = index1; j <= index2; ++j) ch.exchange(j);
}

// The position-wise method of the pairing kernels: one draw per position, the exchange step
// where pc is greater than it.
template <class G>
inline void positions(G& gen, const Children& ch, int64_t Lind, double pc) noexcept {
    for (int64_t j = 0; j < Lind; ++j)
        if (orv::event(gen, pc)) ch.exchange(j);
}

inline void copy_row(int32_t* to, const int32_t* from, int64_t Lind) noexcept {
    std::memcpy(to, from, static_cast<size_t>(Lind) * sizeof(int32_t));
}

enum class Method { segment, position };

// The four pairing kernels. `half`: only child A, to row i of an Nind / 2-row result;
// otherwise child A to row i, child B to row i + Nind / 2 and an odd last row copied.
template <Method M>
inline void pairing(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                    int32_t* NewChrom, double pc, uint32_t randDelta, bool half, orv::Mode mode,
                    orv::Status& status, std::atomic<int>& outside) noexcept {
    const int64_t Xops = Nind / 2;
    const int64_t n = check_permutation::var_num(Lb, Ub);
    orv::for_items_scratch<Scratch>(
        Xops, randDelta, mode, Lind * 18, [&](int64_t i, auto& gen, Scratch& s) noexcept {
            const int32_t* p1 = Chrom + i * Lind;
            const int32_t* p2 = Chrom + (i + Xops) * Lind;
            int32_t* c1 = NewChrom + i * Lind;
            int32_t* c2 = half ? nullptr : NewChrom + (i + Xops) * Lind;
            if (M == Method::segment && !orv::event(gen, pc)) {
                copy_row(c1, p1, Lind);
                if (c2) copy_row(c2, p2, Lind);
                return true;
            }
            if (Lind < 2) {
                // one gene: child A takes parent B's, child B parent A's
                if (Lind == 1) {
                    c1[0] = p2[0];
                    if (c2) c2[0] = p1[0];
                }
                return true;
            }
            if (!s.ready(n, Lind, half, status)) return false;
            if (!c2) c2 = s.rowB.get();
            const bool ok = cross(p1, p2, c1, c2, Lind, Lb, n, s, [&](const Children& ch) noexcept {
                if (M == Method::segment)
                    segment(gen, ch, Lind);
                else
                    positions(gen, ch, Lind, pc);
            });
            if (!ok) outside.store(1, std::memory_order_relaxed);
            return true;
        });
    if (!half && Nind % 2 == 1)
        copy_row(NewChrom + (Nind - 1) * Lind, Chrom + (Nind - 1) * Lind, Lind);
}

// Segment method, both children (Nind rows).
inline void _mapcross(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                      int32_t* NewChrom, double pc, uint32_t randDelta, orv::Mode mode,
                      orv::Status& status, std::atomic<int>& outside) noexcept {
    pairing<Method::segment>(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, false, mode,
                             status, outside);
}

// Segment method, child A of every pair (Nind / 2 rows).
inline void _mapcross_half(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                           int32_t Ub, int32_t* NewChrom, double pc, uint32_t randDelta,
                           orv::Mode mode, orv::Status& status,
                           std::atomic<int>& outside) noexcept {
    pairing<Method::segment>(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, true, mode,
                             status, outside);
}

// Position-wise method, both children (Nind rows).
inline void _evenmapcross(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                          int32_t Ub, int32_t* NewChrom, double pc, uint32_t randDelta,
                          orv::Mode mode, orv::Status& status,
                          std::atomic<int>& outside) noexcept {
    pairing<Method::position>(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, false, mode,
                              status, outside);
}

// Position-wise method, child A of every pair (Nind / 2 rows).
inline void _evenmapcross_half(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                               int32_t Ub, int32_t* NewChrom, double pc, uint32_t randDelta,
                               orv::Mode mode, orv::Status& status,
                               std::atomic<int>& outside) noexcept {
    pairing<Method::position>(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, true, mode,
                              status, outside);
}

}  // namespace mapcross_k
