// Whether a parallel region may start the OpenMP team: every region asks before it opens
// (through team_pays in loops.hpp). A region that may not runs all its items on the calling thread; parallel
// results never depend on the thread count, so the result is the same. Python-free.
//
// No team is started
// - in a forked child: the parent's team threads were not copied into it, and GNU OpenMP would
//   wait for them for ever. A fork handler, registered when the module is loaded, marks every
//   child (whether or not the parent had started a team).
// - where an address-space or data limit (RLIMIT_AS, RLIMIT_DATA) leaves no room for the
//   threads' stacks: GNU OpenMP ends the process when it cannot create a thread. Where such a
//   limit is set, the stacks' room is reserved and released at once to see that it exists.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#ifdef _OPENMP
#include <omp.h>
#endif

namespace orv {
namespace detail {

inline std::atomic<bool> forked_child{false};

inline void mark_forked_child() noexcept {
    forked_child.store(true, std::memory_order_relaxed);
}

// Registered once per module, when it is loaded.
inline const int fork_handler = pthread_atfork(nullptr, nullptr, mark_forked_child);

inline bool limited(int resource) noexcept {
    rlimit r;
    return getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY;
}

// A stack size as the OpenMP run times read it from the environment: a number with an
// optional unit B, K, M or G (K when none); 0 when unset or malformed.
inline size_t stack_setting(const char* name) noexcept {
    const char* s = std::getenv(name);
    if (!s) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s) return 0;
    while (*end == ' ') ++end;
    unsigned shift = 10;
    switch (*end) {
        case 'b': case 'B': shift = 0; break;
        case 'k': case 'K': case '\0': shift = 10; break;
        case 'm': case 'M': shift = 20; break;
        case 'g': case 'G': shift = 30; break;
        default: return 0;
    }
    if (v > (SIZE_MAX >> shift)) return SIZE_MAX;
    return static_cast<size_t>(v) << shift;
}

// The room one thread of the team takes: its stack (the run time's setting, else the C
// library's default for new threads, at least 8 MiB) and 1 MiB for its guard page, its
// thread-local data and what the run time keeps per thread.
inline size_t thread_room() noexcept {
    size_t stack = 8u << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        size_t bytes = 0;
        if (pthread_attr_getstacksize(&attr, &bytes) == 0 && bytes > stack) stack = bytes;
        pthread_attr_destroy(&attr);
    }
    static const char* const settings[] = {"OMP_STACKSIZE", "GOMP_STACKSIZE", "KMP_STACKSIZE"};
    for (const char* name : settings) {
        const size_t bytes = stack_setting(name);
        if (bytes > stack) stack = bytes;
    }
    return stack > SIZE_MAX - (1u << 20) ? SIZE_MAX : stack + (1u << 20);
}

// Whether `threads` more threads fit under the process's limits, as far as they can be known
// now: their room reserved (as their stacks would be) and released.
inline bool room_for(int threads) noexcept {
    if (threads < 1) return true;
    if (!limited(RLIMIT_AS) && !limited(RLIMIT_DATA)) return true;
    const size_t each = thread_room();
    if (each > SIZE_MAX / static_cast<size_t>(threads)) return false;
    const size_t bytes = each * static_cast<size_t>(threads);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                   -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

}  // namespace detail

// Whether the parallel region about to open may start the OpenMP team.
inline bool may_open_team() noexcept {
#ifdef _OPENMP
    if (detail::fork_handler != 0 || detail::forked_child.load(std::memory_order_relaxed))
        return false;
    return detail::room_for(omp_get_max_threads() - 1);
#else
    return true;
#endif
}

}  // namespace orv
