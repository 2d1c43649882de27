// transitional: the integer-flag loops, removed once every kernel takes a Mode.
#pragma once
#include "kernel.hpp"

namespace orv {

// Parallel 1 hands the items to detail::thread_items inside a parallel region, each with a
// PrivRand; 0 runs them in order on the C generator seeded with randDelta; any other value runs no
// item.
template <class Body>
inline void for_items(int64_t n, uint32_t randDelta, int Parallel, Body&& body) {
    if (Parallel == 1) {
        ORV_OMP(parallel)
        detail::thread_items(n, randDelta, [&](int64_t i, PrivRand& g) {
            body(i, g);
            return true;
        });
    } else if (Parallel == 0) {
        std::srand(randDelta);
        CRand g;
        for (int64_t i = 0; i < n; ++i) body(i, g);
    }
}

// Like for_items, with one Scratch per thread, or one for the serial loop, reused across its
// items; the result is false when a body returned false.
template <class Scratch, class Body>
inline bool for_items_scratch(int64_t n, uint32_t randDelta, int Parallel, Body&& body) {
    int failed = 0;
    if (Parallel == 1) {
        ORV_OMP(parallel)
        {
            Scratch scratch;
            bool ok = true;
            detail::thread_items(n, randDelta,
                                 [&](int64_t i, PrivRand& g) { return ok = body(i, g, scratch); });
            // A thread whose last body result was false sets the shared flag with an atomic write,
            // since several threads may set it at once.
            if (!ok) {
                ORV_OMP(atomic write)
                failed = 1;
            }
        }
    } else if (Parallel == 0) {
        std::srand(randDelta);
        CRand g;
        Scratch scratch;
        // The serial loop stops at the first false.
        for (int64_t i = 0; i < n; ++i)
            if (!body(i, g, scratch)) return false;
    }
    return failed == 0;
}

}  // namespace orv
