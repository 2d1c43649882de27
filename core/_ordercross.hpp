// Order crossover of permutation rows, pairing mode (_ordercross, _ordercross_half).
//
// A child keeps the segment lo..hi of its first parent in place and takes the other genes in
// the order they stand in its second parent, leaving out the second parent's entries whose
// values the segment holds. Filling starts at position 0 and jumps over the segment. The
// segment's values are marked in a value table, never by a value written into a row, so every
// int32 gene is safe: each child stamps them with a number of its own, so the table (one per
// thread, or the serial run, zeroed once) is never cleared between children.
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


// Per-thread scratch: the value table, the stamp of the latest child and the second parent's
// genes that a child takes.
struct Scratch {
    orv::Buffer<uint32_t> mark;
    uint32_t stamp = 0;
    int64_t var_num = 0;
    orv::Buffer<int32_t> rest;

    bool ready(int64_t n, int64_t Lind, orv::Status& status) noexcept {
        if (!mark) {
            mark = orv::Buffer<uint32_t>::zeroed(n, status, "the crossover's value table");
            if (!mark) return false;
            var_num = n;
            rest = orv::Buffer<int32_t>(static_cast<size_t>(Lind), status, "a parent's genes");
            if (!rest) return false;
        }
        return true;
    }
    // A stamp no entry holds yet (the table is cleared once 2^32 - 1 stamps are spent).
    uint32_t next() noexcept {
        if (++stamp == 0) {
            std::memset(mark.get(), 0, static_cast<size_t>(var_num) * sizeof(uint32_t));
            stamp = 1;
        }
        return stamp;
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

// The child that keeps A's segment and takes B's other genes in order; every gene of A and B
// lies in the table. B's genes outside the segment's values are gathered without a branch,
// then placed before and after the segment. A row without a repeat leaves B a gene for every
// position outside the segment; should the array have changed since the check, positions
// left over keep A's genes.
inline void child(const int32_t* A, const int32_t* B, int32_t* c, int64_t Lind, Cuts cut,
                  int64_t Lb, Scratch& s) noexcept {
    uint32_t* mark = s.mark.get();
    int32_t* rest = s.rest.get();
    const uint32_t stamp = s.next();
    for (int64_t j = cut.lo; j <= cut.hi; ++j) mark[A[j] - Lb] = stamp;
    int64_t m = 0;
    for (int64_t k = 0; k < Lind; ++k) {
        const int32_t v = B[k];
        rest[m] = v;
        m += mark[v - Lb] != stamp;
    }
    const int64_t before = cut.lo, after = Lind - cut.hi - 1;
    if (m < before + after) copy_row(c, A, Lind);
    copy_row(c, rest, m < before ? m : before);
    copy_row(c + cut.lo, A + cut.lo, cut.hi - cut.lo + 1);
    if (m > before)
        copy_row(c + cut.hi + 1, rest + before, m - before < after ? m - before : after);
}

// The first child of (A, B) into c1 and, when c2 is given, the second child (B's segment kept,
// A's other genes) into c2, with the cut points drawn from gen. false (the children are
// copies) when a gene lies outside the table.
template <class G>
inline bool cross(G& gen, const int32_t* A, const int32_t* B, int32_t* c1, int32_t* c2,
                  int64_t Lind, int32_t Lb, Scratch& s) noexcept {
    const Cuts cut = cuts(gen, Lind);
    if (!check_permutation::in_range(A, Lind, Lb, s.var_num) ||
        !check_permutation::in_range(B, Lind, Lb, s.var_num)) {
        copy_row(c1, A, Lind);
        if (c2) copy_row(c2, B, Lind);
        return false;
    }
    child(A, B, c1, Lind, cut, Lb, s);
    if (c2) child(B, A, c2, Lind, cut, Lb, s);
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
        Xops, randDelta, mode, Lind * 14, [&](int64_t i, auto& gen, Scratch& s) noexcept {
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
            if (!s.ready(n, Lind, status)) return false;
            if (!cross(gen, A, B, c1, c2, Lind, Lb, s))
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
