// Stochastic universal sampling: Nsel equally spaced pointers on the fitness wheel after one
// random offset; each pointer picks the individual under it.
#pragma once
#include "_family_wheel.hpp"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdlib>

namespace spokepick_k {

// The most blocks of consecutive pointers a parallel run splits the picks into.
constexpr int64_t kBlocks = 64;

// Picks lo .. hi-1 of rising pointers, scanning on from j, an index no later than the one
// pointer(lo) reaches: pick i is the first index whose running sum reaches pointer(i), N - 1
// when none does. Returns where the scan stopped. Everything comes by value, so the loop
// keeps it in registers.
template <class Pointer>
inline int64_t scan(const double* cumfit, int64_t N, Pointer pointer, int64_t lo, int64_t hi,
                    int64_t j, int32_t* NewChrIx) noexcept {
    for (int64_t i = lo; i < hi; ++i) {
        const double rand_num = pointer(i);
        while (j < N && !(cumfit[j] >= rand_num)) ++j;
        NewChrIx[i] = static_cast<int32_t>(j < N ? j : N - 1);
    }
    return j;
}

// srand(randDelta) in both modes; delta = total / Nsel, trial1 = r * delta / 2^31 for the
// first rand() value r; pick i is the first index whose running sum reaches i * delta + trial1.
// No draws in the parallel loops, so both modes give the same result. Every entry is written
// (N - 1 when no running sum reaches the pointer). When delta is finite and >= 0 the pointers
// never fall, so a scan resumes where the previous pick stopped: O(N + Nsel) serially, each
// thread scanning from the start once in parallel. Otherwise each pointer is searched on its
// own: O(N * Nsel), less for non-decreasing sums.
// cumfit: N >= 1 doubles; NewChrIx: Nsel >= 1 int32.
inline void _spokepick(const double* cumfit, int32_t* NewChrIx, int64_t N, int64_t Nsel,
                       uint32_t randDelta, orv::Mode mode) {
    std::srand(randDelta);
    orv::CRand gen;
    const double delta = cumfit[N - 1] / static_cast<double>(Nsel);
    const double trial1 = gen() * delta / orv::kRandRange;
    auto pointer = [=](int64_t i) noexcept { return static_cast<double>(i) * delta + trial1; };

    if (!(delta >= 0 && delta <= DBL_MAX)) {
        const wheel::Wheel wheel(cumfit, N);
        orv::for_rows(Nsel, mode, wheel.sorted() ? 8 : N, [&](int64_t i) noexcept {
            NewChrIx[i] = static_cast<int32_t>(wheel.first_reaching(pointer(i)));
        });
        return;
    }

    // block b holds the pointers first(b) .. first(b + 1) - 1. Its scan may begin at any index
    // no later than the one its first pointer reaches: at 0, or where the scan of block b - 1
    // ended, which the thread that ran b - 1 leaves in from[b]. A thread runs consecutive
    // blocks, so only its first block scans from the start.
    const int64_t work = 2 * (N + Nsel);
    const bool split = mode == orv::Mode::parallel && orv::team_pays(Nsel, work / Nsel + 1);
    const int64_t blocks = split ? std::min(Nsel, kBlocks) : 1;
    auto first = [=](int64_t b) noexcept { return b * Nsel / blocks; };
    std::atomic<int64_t> from[kBlocks];
    for (int64_t b = 0; b < blocks; ++b) from[b].store(0, std::memory_order_relaxed);
    orv::for_rows(blocks, mode, work / blocks + 1, [&](int64_t b) noexcept {
        const int64_t j = scan(cumfit, N, pointer, first(b), first(b + 1),
                               from[b].load(std::memory_order_relaxed), NewChrIx);
        if (b + 1 < blocks) from[b + 1].store(j, std::memory_order_relaxed);
    });
}

}  // namespace spokepick_k
