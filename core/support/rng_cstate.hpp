// The C library generator's state, read and written: the probe that confirms its layout and
// its numbers once per process, and the switch to a scratch state while the process's own is
// read or written. serial_stream (rng.hpp) uses it to leave the C generator where srand and
// rand() would have, after a kernel drew from a private twin. Python-free.
//
// Why it is exact: the state is glibc's own (a head word for the type and the rear position,
// then the ring of 31 words) and is used only where the probe found, in scratch states, that
// PrivRand draws the C library's numbers and that its c_state is the ring the C library
// reached, read back and continued from; and only while the process's state is of the
// default type. Elsewhere serial_stream falls back to srand and rand() themselves.
#pragma once
#include "rng_tables.hpp"
#include "rng_private.hpp"

#include <cstdint>
#include <cstdlib>

namespace orv {

namespace detail {
#if defined(__GLIBC__)
// The C library's generator state as setstate() takes and initstate() makes it: a word for
// the type and the rear position (5 * rear + type), then the words of the type's ring; srand
// and rand use type 3, a ring of 31 words.
struct CRandState {
    int32_t head;
    uint32_t ring[kRandDeg];
};
constexpr int32_t kCRandTypes = 5, kCRandType3 = 3;
static_assert(sizeof(CRandState) == 128, "initstate gives type 3 for 128 to 255 bytes");

inline bool type3(const CRandState* st) noexcept {
    return st && st->head >= 0 && st->head % kCRandTypes == kCRandType3 &&
           st->head / kCRandTypes < kRandDeg;
}

// A state the C library switches to while its own is read or written; never freed, so the
// C library never holds a pointer into freed memory.
inline CRandState* crand_scratch() noexcept {
    static CRandState scratch{kCRandType3, {}};
    return &scratch;
}

// Switches the C library to the scratch state and returns the state it used (its position
// saved in the head word), or null.
inline CRandState* crand_take() noexcept {
    return reinterpret_cast<CRandState*>(::setstate(reinterpret_cast<char*>(crand_scratch())));
}
inline void crand_give(CRandState* st) noexcept {
    if (st) ::setstate(reinterpret_cast<char*>(st));
}

// Whether the C library's state is laid out as CRandState and its numbers are PrivRand's:
// checked once in static scratch states (the process's own state is switched away from and
// back to, unchanged) by drawing, reading the state reached and continuing from a written one.
inline bool crand_state_probe() noexcept {
    static CRandState a, b;
    CRandState* own =
        reinterpret_cast<CRandState*>(::initstate(1, reinterpret_cast<char*>(&a), sizeof a));
    if (!own) return false;
    bool ok = true;
    const uint32_t seeds[] = {0u, 1u, 2u, 12345u, 2147483647u, 2147483648u, 4294967295u};
    const int counts[] = {0, 1, 2, 7, 8, 9, 30, 31, 32, 33, 40, 341, 1000};
    for (uint32_t s : seeds) {
        for (int n : counts) {
            std::srand(s);
            PrivRand g(s);
            for (int k = 0; k < n; ++k) ok &= std::rand() == g();
            uint32_t ring[kRandDeg];
            int rear;
            g.c_state(ring, rear);
            // the state the C library reached, read
            ok &= crand_take() == &a && a.head == kCRandTypes * rear + kCRandType3;
            for (int k = 0; k < kRandDeg; ++k) ok &= a.ring[k] == ring[k];
            // and continued from a written copy
            b.head = kCRandTypes * rear + kCRandType3;
            for (int k = 0; k < kRandDeg; ++k) b.ring[k] = ring[k];
            ::setstate(reinterpret_cast<char*>(&b));
            for (int k = 0; k < 40; ++k) ok &= std::rand() == g();
            ::setstate(reinterpret_cast<char*>(&a));
        }
    }
    ::setstate(reinterpret_cast<char*>(own));
    return ok;
}

inline bool crand_state_known() noexcept {
    static const bool known = crand_state_probe();
    return known;
}
#endif
}  // namespace detail

}  // namespace orv
