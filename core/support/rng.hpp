// The C library generator for kernels: the interface every kernel draws through. Python-free.
//
//   CRand          the process-wide generator: rand() after the caller's srand().
//   for_seeds(first, count, f)    f(k, gen) with the private generator of seed first + k.
//   serial_stream(seed, f)        f(gen) with gen drawing what srand(seed) and rand() would,
//                                 the C generator left where those calls leave it.
//   uniform(gen), event(gen, p)   rand() times 2^-31; p greater than that number.
//
// What lies beneath, one idea a header:
//   rng_tables.hpp   the generator's constants and the tables of coefficients;
//   rng_blocks.hpp   seed blocks: the first numbers of 16 seeds in vector lanes (SeedBlock),
//                    with the AVX2/AVX-512 code chosen at run time;
//   rng_private.hpp  PrivRand, PrivRandLanes and LaneRand, private twins of srand and rand();
//   rng_cstate.hpp   the probe, read and write-back of the C library's state.
#pragma once
#include "numeric.hpp"
#include "rng_tables.hpp"
#include "rng_blocks.hpp"
#include "rng_private.hpp"
#include "rng_cstate.hpp"

#include <cstdint>
#include <cstdlib>

namespace orv {

struct CRand {
    int operator()() const noexcept { return std::rand(); }
};

// f(k, gen) for k = 0 .. count-1 in order, gen the private generator of seed first + k (mod
// 2^32), valid during the call; stops when f returns false. The items of one loop are alike,
// so the way their generators are made follows what the previous item drew:
//  - up to two numbers: the first numbers of 16 seeds at a time in vector lanes (SeedBlock),
//    each item reading its own (LaneRand); an item that draws more ends this for the loop;
//  - up to kTableDraws: one generator reseeded from seed to seed, its first one or two
//    numbers carried over, the others combined from the seed words when drawn;
//  - more: the rest of the items get their states set up in full eight at a time
//    (PrivRandLanes).
// Blocks serve seeds 1 .. 2^31 - 2, loops of at least kBlockMin items and processors with
// vectors of eight lanes or more (block_code).
template <class F>
inline void for_seeds(uint32_t first, int64_t count, F&& f) noexcept {
    constexpr int64_t kBlockMin = 32;  // items left for a block to pay for its start
    PrivRand one;                      // reseeded item by item, or a lane's spill
    PrivRandLanes lanes;
    detail::SeedBlock block;
    const detail::BlockCode* code = detail::block_code();
    bool full = false, blocks = code != nullptr, blocked = false;
    int lane = 0, set = 0, used = 0;
    int drawn = -1;  // by the previous item
    int carry = 1;   // the first numbers carried over: 2 once an item drew two
    for (int64_t k = 0; k < count;) {
        const uint32_t seed = first + static_cast<uint32_t>(k);
        if (drawn > PrivRand::kTableDraws) full = true;
        if (drawn >= 2) carry = 2;
        if (drawn > PrivRand::kCarried) blocks = false;
        if (!full && blocks && drawn >= 0) {
            // go on in the current block, move it on by its 16 seeds, or start one here
            if (!blocked || used == detail::kBlockLanes || carry > block.carry) {
                if ((blocked || count - k >= kBlockMin) && detail::block_fits(seed)) {
                    if (blocked && used == detail::kBlockLanes && carry <= block.carry)
                        code[block.carry - 1].step(block);
                    else
                        code[carry - 1].start(block, seed);
                    blocked = true;
                    used = 0;
                } else if (blocked) {
                    // seeds past the blocks' range: one by one from here
                    blocked = false;
                    blocks = false;
                    one.seed_words(seed);
                    one.carry_ = carry;
                    if (!f(k, one)) return;
                    drawn = one.drawn_;
                    ++k;
                    continue;
                }
            }
            if (blocked) {
                // the block's lanes while the items draw no more than it carries
                do {
                    LaneRand gen(block, used++, one);
                    if (!f(k, gen)) return;
                    drawn = gen.drawn_;
                    ++k;
                } while (used < detail::kBlockLanes && k < count && drawn <= block.carry);
                // one holds the last item's seed if it drew past the block's numbers
                if (drawn > block.carry) blocked = false;
                continue;
            }
        }
        PrivRand* gen = &one;
        if (full) {
            if (lane == set) {
                set = lanes.seed(seed, count - k < PrivRandLanes::kLanes ? static_cast<int>(count - k)
                                                                         : PrivRandLanes::kLanes);
                lane = 0;
            }
            gen = &lanes[lane++];
        } else if (drawn < 0) {
            one.seed_words(seed);
            one.carry_ = 1;
        } else if (one.carry_ == 2) {
            one.next_seed<2>();
        } else {
            one.next_seed<1>();
            if (carry == 2) {
                one.carry_second();
                one.carry_ = 2;
            }
        }
        if (!f(k, *gen)) return;
        drawn = gen->drawn_;
        ++k;
    }
}

// f(gen) where gen draws the numbers of srand(seed) followed by rand(), and afterwards the C
// library's generator is where srand(seed) and those rand() calls would have left it. Where
// the C library's state is known (glibc's layout, confirmed once per process, and the
// process-wide state of the default type), gen is a private generator and the state it
// reached is written back at the end: no lock per number. Otherwise gen is CRand after
// srand(seed). A rand() in another thread during f draws from the state before the call (it
// is then overwritten) instead of interleaving with f's numbers, which was never ordered.
template <class F>
inline void serial_stream(uint32_t seed, F&& f) noexcept {
#if defined(__GLIBC__)
    if (detail::crand_state_known()) {
        detail::CRandState* own = detail::crand_take();
        const bool known = detail::type3(own);
        detail::crand_give(own);
        if (known) {
            PrivRand gen(seed);
            f(gen);
            uint32_t ring[detail::kRandDeg];
            int rear;
            gen.c_state(ring, rear);
            own = detail::crand_take();
            if (detail::type3(own)) {
                own->head = detail::kCRandTypes * rear + detail::kCRandType3;
                for (int k = 0; k < detail::kRandDeg; ++k) own->ring[k] = ring[k];
            }
            detail::crand_give(own);
            return;
        }
    }
#endif
    std::srand(seed);
    CRand gen;
    f(gen);
}

// Uniform number in [0, 1): rand() times 2^-31.
template <class G>
inline double uniform(G& gen) noexcept {
    return gen() * kRandScale;
}

// Event of probability p: p greater than a uniform number.
template <class G>
inline bool event(G& gen, double p) noexcept {
    return p > uniform(gen);
}

}  // namespace orv
