// The frame of the crossover members that decide gene by gene (binomial, uniform and discrete
// crossover): pairing and global mode as in _family_crossframe.hpp, gene groups found by label
// equality (no order of labels assumed), and the members' own seeding rules.
//
// A member supplies a struct with:
//   pair(gen, P1, P2, C1, C2, Lind, pc)        one pair; the children start as copies of
//                                              their parents; C2 is null for half kernels
//   pair_groups(..., groups, done)             the same by groups; done: 2 x groups.count
//                                              zeroed flags
//   child(gen, Chrom, Nind, Lind, C, pc)       one global child, every gene written
//   child_groups(..., groups, done)            the same by groups (groups.count flags)
//   pair_seeds<T>(), child_seeds               how parallel pairs and global children seed
//   draws_without_genes                        with Lind 0, whether the loops still run (the
//                                              C generator seeded, nothing drawn)
// Python-free.
#pragma once
#include "_family_crossframe.hpp"

namespace crossscan {

// Gene groups by label: each gene's group (groups numbered in ascending label order) and each
// group's genes in ascending position.
class LabelGroups {
  public:
    bool build(const int32_t* geneId, int64_t Lind, orv::Status& status) noexcept {
        gid_ = orv::Buffer<int32_t>(static_cast<size_t>(Lind), status, "the gene group table");
        genes_ = orv::Buffer<int32_t>(static_cast<size_t>(Lind), status, "the gene group table");
        start_ = orv::Buffer<int64_t>(static_cast<size_t>(Lind) + 1, status, "the gene group table");
        orv::Buffer<uint64_t> keys(static_cast<size_t>(Lind), status, "the gene group table");
        if (!gid_ || !genes_ || !start_ || !keys) return false;
        // (label, position) keys are distinct: sorted, they list each group's genes in order
        for (int64_t j = 0; j < Lind; ++j)
            keys[j] = (uint64_t{static_cast<uint32_t>(geneId[j]) ^ 0x80000000u} << 32) |
                      static_cast<uint32_t>(j);
        std::sort(keys.get(), keys.get() + Lind);
        count = 0;
        for (int64_t k = 0; k < Lind; ++k) {
            if (k == 0 || (keys[k] >> 32) != (keys[k - 1] >> 32)) start_[count++] = k;
            const int32_t j = static_cast<int32_t>(keys[k] & 0xffffffffu);
            genes_[k] = j;
            gid_[j] = static_cast<int32_t>(count - 1);
        }
        start_[count] = Lind;
        return true;
    }
    // the group of gene j, and the genes of group g
    int32_t of(int64_t j) const noexcept { return gid_[j]; }
    const int32_t* begin(int64_t g) const noexcept { return genes_.get() + start_[g]; }
    const int32_t* end(int64_t g) const noexcept { return genes_.get() + start_[g + 1]; }
    int64_t count = 0;

  private:
    orv::Buffer<int32_t> gid_, genes_;
    orv::Buffer<int64_t> start_;
};

// How the items of a loop get their generators. Serially the C generator is seeded once with
// randDelta, except `reseed`, where item i draws the numbers of srand(randDelta + i) also
// serially. In parallel item i is seeded with randDelta + i, or with randDelta * (i + 2) under
// `times` (mod 2^32 both).
enum class Seeds { plus, times, reseed };

// Per-thread flags, allocated on first use.
class Flags {
  public:
    uint8_t* get(int64_t n, orv::Status& status) noexcept {
        if (!buf_) buf_ = orv::Buffer<uint8_t>(static_cast<size_t>(n), status, "the gene flags");
        return buf_.get();
    }

  private:
    orv::Buffer<uint8_t> buf_;
};

// body(i, gen, flags) for the n items of about `cost` work each (allocating where they take
// flags), seeded as `seeds` says; a body returning false (an allocation failed) ends its
// thread's share.
template <class Body>
inline void items(int64_t n, uint32_t randDelta, orv::Mode mode, Seeds seeds, orv::Work cost,
                  Body&& body) noexcept {
    if (seeds == Seeds::times && mode == orv::Mode::parallel) {
        auto run = [&](bool in_team) noexcept {
            Flags flags;
            const orv::detail::Share s = orv::detail::static_share(n, in_team);
            for (int64_t i = s.lo; i < s.hi; ++i) {
                orv::PrivRand gen(randDelta * static_cast<uint32_t>(i + 2));
                if (!body(i, gen, flags)) break;
            }
        };
        if (orv::team_pays(n, cost.plus(orv::kSeedWork))) {
            ORV_OMP(parallel)
            run(true);
        } else {
            run(false);
        }
        return;
    }
    if (seeds == Seeds::reseed && mode == orv::Mode::serial) {
        // the C generator ends where srand(randDelta + n - 1) and the last item's draws leave it
        Flags flags;
        bool ok = true;
        if (n > 1)
            orv::for_seeds(randDelta, n - 1, [&](int64_t i, auto& gen) noexcept {
                return ok = body(i, gen, flags);
            });
        const int64_t last = n > 0 ? n - 1 : 0;
        orv::serial_stream(randDelta + static_cast<uint32_t>(last), [&](auto& gen) noexcept {
            if (ok && n > 0) body(last, gen, flags);
        });
        return;
    }
    orv::for_items_scratch<Flags>(n, randDelta, mode, cost, body);
}

template <class Op>
struct Kernels {
    template <class T>
    static void pairing(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half,
                        double pc, uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        if (Lind <= 0 && !Op::draws_without_genes) return;
        run_pairs(Chrom, Nind, Lind, NewChrom, half, randDelta, mode, Op::template pair_seeds<T>(),
                  0, status,
                  [&](auto& gen, const T* P1, const T* P2, T* C1, T* C2, uint8_t*) noexcept {
                      Op::pair(gen, P1, P2, C1, C2, Lind, pc);
                  });
    }
    template <class T>
    static void pairing_groups(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half,
                               double pc, uint32_t randDelta, orv::Mode mode,
                               const int32_t* geneId, orv::Status& status) {
        if (Lind <= 0 && !Op::draws_without_genes) return;
        LabelGroups groups;
        if (!groups.build(geneId, Lind, status)) return;
        run_pairs(Chrom, Nind, Lind, NewChrom, half, randDelta, mode, Op::template pair_seeds<T>(),
                  2 * groups.count, status,
                  [&](auto& gen, const T* P1, const T* P2, T* C1, T* C2, uint8_t* done) noexcept {
                      Op::pair_groups(gen, P1, P2, C1, C2, Lind, pc, groups, done);
                  });
    }
    template <class T>
    static void global(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                       int64_t Num, uint32_t randDelta, orv::Mode mode, orv::Status& status) {
        if (Lind <= 0 && !Op::draws_without_genes) return;
        run_children(Nind, Lind, NewChrom, Num, randDelta, mode, Op::child_seeds, 0, status,
                     [&](auto& gen, T* C, uint8_t*) noexcept {
                         Op::child(gen, Chrom, Nind, Lind, C, pc);
                     });
    }
    template <class T>
    static void global_groups(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, double pc,
                              int64_t Num, uint32_t randDelta, orv::Mode mode,
                              const int32_t* geneId, orv::Status& status) {
        if (Lind <= 0 && !Op::draws_without_genes) return;
        LabelGroups groups;
        if (!groups.build(geneId, Lind, status)) return;
        run_children(Nind, Lind, NewChrom, Num, randDelta, mode, Op::child_seeds_groups,
                     groups.count, status, [&](auto& gen, T* C, uint8_t* done) noexcept {
                         Op::child_groups(gen, Chrom, Nind, Lind, C, pc, groups, done);
                     });
    }

  private:
    // Pairs: children start as their parents; an odd last row is copied (full kernels).
    template <class T, class Step>
    static void run_pairs(const T* Chrom, int64_t Nind, int64_t Lind, T* NewChrom, bool half,
                          uint32_t randDelta, orv::Mode mode, Seeds seeds, int64_t nflags,
                          orv::Status& status, Step&& step) {
        const int64_t Xops = Nind / 2;
        const size_t row = static_cast<size_t>(Lind) * sizeof(T);
        const orv::Work cost(Lind * (orv::kDrawWork + 3), nflags > 0);
        items(Xops, randDelta, mode, seeds, cost, [&](int64_t i, auto& gen, Flags& flags) noexcept {
            uint8_t* done = nullptr;
            if (nflags > 0) {
                done = flags.get(nflags, status);
                if (!done) return false;
                std::memset(done, 0, static_cast<size_t>(nflags));
            }
            const T* P1 = Chrom + i * Lind;
            const T* P2 = Chrom + (i + Xops) * Lind;
            T* C1 = NewChrom + i * Lind;
            T* C2 = half ? nullptr : NewChrom + (i + Xops) * Lind;
            std::memcpy(C1, P1, row);
            if (C2) std::memcpy(C2, P2, row);
            step(gen, P1, P2, C1, C2, done);
            return true;
        });
        if (!half && Nind % 2 == 1)
            std::memcpy(NewChrom + (Nind - 1) * Lind, Chrom + (Nind - 1) * Lind, row);
    }
    template <class T, class Step>
    static void run_children(int64_t Nind, int64_t Lind, T* NewChrom, int64_t Num,
                             uint32_t randDelta, orv::Mode mode, Seeds seeds, int64_t nflags,
                             orv::Status& status, Step&& step) {
        (void)Nind;
        const orv::Work cost(Lind * (orv::kDrawWork + 3), nflags > 0);
        items(Num, randDelta, mode, seeds, cost, [&](int64_t c, auto& gen, Flags& flags) noexcept {
            uint8_t* done = nullptr;
            if (nflags > 0) {
                done = flags.get(nflags, status);
                if (!done) return false;
                std::memset(done, 0, static_cast<size_t>(nflags));
            }
            step(gen, NewChrom + c * Lind, done);
            return true;
        });
    }
};

}  // namespace crossscan
