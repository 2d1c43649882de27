// Order crossover of permutation rows, pairing mode (_ordercross, _ordercross_half).
//
// A child keeps the segment lo..hi of its first parent in place and takes the other genes in
// the order they stand in its second parent, leaving out the second parent's entries whose
// values the segment holds. Filling starts at position 0 and jumps over the segment. Removed
// entries are marked in a flag array of their own, never by a value, so every int32 gene is
// safe. A value table (position + 1 of each value in a parent, 0 when it lacks it) finds an
// entry in one lookup; each thread (or the serial run) keeps one per parent, zeroed once, and
// clears only the entries a crossing set.
//
// Pair i crosses row i (first parent) with row i + Nind / 2. Draws per pair: the coin, then
// for a crossed pair two distinct cut points. Serial: one stream seeded with randDelta;
// parallel: pair i seeded with randDelta + i. A gene outside [Lb, Ub] (the front end checks
// before, so only an array changed since) sets `outside` and leaves its pair copied.
#pragma once
#include "support/kernel.hpp"
#include "_check_permutation.hpp"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace ordercross_k {

using check_permutation::Zeroed;

// Per-thread scratch: value tables of both parents and the removal marks over their entries.
struct Scratch {
    Zeroed<int32_t> pos1, pos2;
    Zeroed<uint8_t> removed1, removed2;

    bool ready(int64_t var_num, int64_t Lind, bool both, orv::Status& status) noexcept {
        if (!pos2) {
            pos2 = Zeroed<int32_t>(var_num, status, "the crossover's value tables");
            if (!pos2) return false;
            removed2 = Zeroed<uint8_t>(Lind, status, "the crossover's removal marks");
            if (!removed2) return false;
        }
        if (both && !pos1) {
            pos1 = Zeroed<int32_t>(var_num, status, "the crossover's value tables");
            if (!pos1) return false;
            removed1 = Zeroed<uint8_t>(Lind, status, "the crossover's removal marks");
            if (!removed1) return false;
        }
        return true;
    }
};

inline void copy_row(int32_t* to, const int32_t* from, int64_t Lind) noexcept {
    std::memcpy(to, from, static_cast<size_t>(Lind) * sizeof(int32_t));
}

// Two distinct cut points, lower first. Needs Lind >= 2.
struct Cuts {
    int64_t lo, hi;
};
template <class G>
inline Cuts cuts(G& gen, int64_t Lind) noexcept {
    const int64_t c1 = gen() % Lind;
    const int64_t c2 = (c1 + 1 + gen() % (Lind - 1)) % Lind;
    return c1 < c2 ? Cuts{c1, c2} : Cuts{c2, c1};
}

// The child that keeps A's segment and takes B's other genes in order. `posB` holds B's
// positions (+ 1); `removed` (Lind zeros) is zero again afterwards. Every segment position
// removes at most one entry of B, so B has an entry for every position outside the segment.
inline void child(const int32_t* A, const int32_t* B, int32_t* c, int64_t Lind, Cuts cut,
                  int64_t Lb, const int32_t* posB, uint8_t* removed) noexcept {
    for (int64_t j = cut.lo; j <= cut.hi; ++j)
        if (const int32_t t = posB[A[j] - Lb]) removed[t - 1] = 1;
    int64_t k = 0;
    for (int64_t j = 0; j < cut.lo; ++j) {
        while (removed[k]) ++k;
        c[j] = B[k++];
    }
    copy_row(c + cut.lo, A + cut.lo, cut.hi - cut.lo + 1);
    for (int64_t j = cut.hi + 1; j < Lind; ++j) {
        while (removed[k]) ++k;
        c[j] = B[k++];
    }
    for (int64_t j = cut.lo; j <= cut.hi; ++j)
        if (const int32_t t = posB[A[j] - Lb]) removed[t - 1] = 0;
}

inline void load(int32_t* pos, const int32_t* row, int64_t Lind, int64_t Lb) noexcept {
    for (int64_t j = 0; j < Lind; ++j) pos[row[j] - Lb] = static_cast<int32_t>(j + 1);
}
inline void clear(int32_t* pos, const int32_t* row, int64_t Lind, int64_t Lb) noexcept {
    for (int64_t j = 0; j < Lind; ++j) pos[row[j] - Lb] = 0;
}

// The first child of (A, B) into c1 and, when c2 is given, the second child of (A, B) (B's
// segment kept, A's other genes) into c2, with the cut points drawn from gen. false (the
// children are copies) when a gene lies outside the tables.
template <class G>
inline bool cross(G& gen, const int32_t* A, const int32_t* B, int32_t* c1, int32_t* c2,
                  int64_t Lind, int32_t Lb, int64_t var_num, Scratch& s) noexcept {
    const Cuts cut = cuts(gen, Lind);
    if (!check_permutation::in_range(A, Lind, Lb, var_num) ||
        !check_permutation::in_range(B, Lind, Lb, var_num)) {
        copy_row(c1, A, Lind);
        if (c2) copy_row(c2, B, Lind);
        return false;
    }
    const int64_t lb = Lb;
    load(s.pos2.get(), B, Lind, lb);
    child(A, B, c1, Lind, cut, lb, s.pos2.get(), s.removed2.get());
    clear(s.pos2.get(), B, Lind, lb);
    if (c2) {
        load(s.pos1.get(), A, Lind, lb);
        child(B, A, c2, Lind, cut, lb, s.pos1.get(), s.removed1.get());
        clear(s.pos1.get(), A, Lind, lb);
    }
    return true;
}

// Both kernels. `half`: the first child of every pair to row i of an Nind / 2-row result;
// otherwise the first child to row i, the second to row i + Nind / 2 and an odd last row
// copied.
inline void pairing(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                    int32_t* NewChrom, double pc, uint32_t randDelta, bool half, orv::Mode mode,
                    orv::Status& status, std::atomic<int>& outside) noexcept {
    const int64_t Xops = Nind / 2;
    const int64_t n = check_permutation::var_num(Lb, Ub);
    orv::for_items_scratch<Scratch>(
        Xops, randDelta, mode, [&](int64_t i, auto& gen, Scratch& s) noexcept {
            const int32_t* A = Chrom + i * Lind;
            const int32_t* B = Chrom + (i + Xops) * Lind;
            int32_t* c1 = NewChrom + i * Lind;
            int32_t* c2 = half ? nullptr : NewChrom + (i + Xops) * Lind;
            if (!orv::event(gen, pc)) {
                copy_row(c1, A, Lind);
                if (c2) copy_row(c2, B, Lind);
                return true;
            }
            if (Lind < 2) {
                // one gene: no segment of two; the first child takes B's gene, the second A's
                if (Lind == 1) {
                    c1[0] = B[0];
                    if (c2) c2[0] = A[0];
                }
                return true;
            }
            if (!s.ready(n, Lind, !half, status)) return false;
            if (!cross(gen, A, B, c1, c2, Lind, Lb, n, s))
                outside.store(1, std::memory_order_relaxed);
            return true;
        });
    if (!half && Nind % 2 == 1)
        copy_row(NewChrom + (Nind - 1) * Lind, Chrom + (Nind - 1) * Lind, Lind);
}

// Both children of every pair (Nind rows).
inline void _ordercross(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                        int32_t* NewChrom, double pc, uint32_t randDelta, orv::Mode mode,
                        orv::Status& status, std::atomic<int>& outside) noexcept {
    pairing(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, false, mode, status, outside);
}

// The first child of every pair (Nind / 2 rows).
inline void _ordercross_half(const int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb,
                             int32_t Ub, int32_t* NewChrom, double pc, uint32_t randDelta,
                             orv::Mode mode, orv::Status& status,
                             std::atomic<int>& outside) noexcept {
    pairing(Chrom, Nind, Lind, Lb, Ub, NewChrom, pc, randDelta, true, mode, status, outside);
}

}  // namespace ordercross_k
