// Whether a parallel region may start the OpenMP team: every region asks before it opens
// (through team_pays in loops.hpp). A region that may not runs all its items on the calling
// thread; parallel results never depend on the thread count, so the result is the same.
// Python-free.
//
// No team is started
// - in a forked child: GNU OpenMP does not survive fork (the parent's team threads, this
//   package's or another library's, were not copied, and the child's first region would wait
//   for them for ever). Each module registers fork handlers when it is loaded that mark every
//   child (but a forkserver's, ForkMarker); the marker every module reads is the one of the
//   first module the package loaded (fork_marker, shared through the package by the front
//   ends' exec slot, which also sets it where the package knows it runs in a forked child), so
//   a module loaded only in the child knows too.
// - where an address-space or data limit (RLIMIT_AS, RLIMIT_DATA) leaves no room for the
//   threads' stacks: GNU OpenMP ends the process when it cannot create a thread. Where such a
//   limit is set, the stacks' room is reserved and released at once to see that it exists.
// - where the team's threads would have less stack than the kernels use (kTeamStack: an
//   OMP_STACKSIZE of 16K is valid, and the run time's threads would overflow it).
// - where the team's threads cannot be created for another reason (a process or thread cap:
//   RLIMIT_NPROC, a cgroup's pids limit; a stack size the machine cannot give): before the
//   first team of a size opens, that many threads are started, with the stack size the run
//   time will use, and joined. A limit that tightens after that check is not seen: GNU OpenMP
//   then ends the process when it cannot create a thread of a later team.
#pragma once
#include <atomic>
#include <climits>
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

// What a process knows of forks. A fork copies no team thread, so a child is marked forked,
// except a child of a process that says its forks copy no team (`fresh`: a multiprocessing
// forkserver, which only imports and forks) unless a team was opened there after all.
struct ForkMarker {
    std::atomic<bool> forked{false};  // this process is a forked child
    std::atomic<bool> fresh{false};   // its forks copy no team it did not open
    std::atomic<bool> opened{false};  // a team was let open here
    std::atomic<bool> passes{true};   // whether the fork under way marks its child
};

// This module's marker until the exec slot finds the package's: the marker of the first module
// the package loaded, which every module then reads and writes (support/numpy.hpp).
inline ForkMarker own_fork_marker;
inline std::atomic<ForkMarker*> fork_marker{&own_fork_marker};

// The fork handlers, registered by every module when it is loaded: each does the same to the
// one marker, so that several run as one.
inline void before_fork() noexcept {
    ForkMarker& m = *fork_marker.load(std::memory_order_acquire);
    m.passes.store(!m.fresh.load() || m.opened.load());
}
inline void after_fork_in_child() noexcept {
    ForkMarker& m = *fork_marker.load(std::memory_order_acquire);
    if (m.passes.load()) m.forked.store(true);
    m.fresh.store(false);
}
inline const int fork_handler = pthread_atfork(before_fork, nullptr, after_fork_in_child);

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

// The stack size GNU OpenMP asks for its threads: OMP_STACKSIZE, else GOMP_STACKSIZE; 0 when
// neither is set or the C library refuses the size (below its minimum), as the run time then
// keeps the C library's default.
inline size_t stack_asked() noexcept {
    size_t bytes = stack_setting("OMP_STACKSIZE");
    if (bytes == 0) bytes = stack_setting("GOMP_STACKSIZE");
    return bytes >= static_cast<size_t>(PTHREAD_STACK_MIN) ? bytes : 0;
}

// The size asked for, read when the module is loaded, as the run time reads it once when it is
// loaded: a later change of the environment changes neither.
inline const size_t stack_asked_at_load = stack_asked();

// The stack a thread of the team gets: the size asked for, else the C library's default for
// new threads (from RLIMIT_STACK).
inline size_t team_stack() noexcept {
    if (stack_asked_at_load) return stack_asked_at_load;
    size_t bytes = SIZE_MAX;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        size_t size = 0;
        if (pthread_attr_getstacksize(&attr, &size) == 0 && size > 0) bytes = size;
        pthread_attr_destroy(&attr);
    }
    return bytes;
}

// The least stack a thread of the team must have for the kernels: their items keep up to
// about 20 KB on it (a loop's generators, for_seeds), with room to spare for the run time and
// the loop bodies.
constexpr size_t kTeamStack = 64u << 10;

inline void* wait_at_gate(void* gate) noexcept {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(gate));
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(gate));
    return nullptr;
}

// Whether `threads` threads can live at once now with the team's stack size: started (each
// waits at a closed gate, so that all exist together), then let go and joined.
inline bool threads_start(int threads) noexcept {
    if (threads < 1) return true;
    pthread_t* ids = static_cast<pthread_t*>(std::malloc(sizeof(pthread_t) * threads));
    if (!ids) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        std::free(ids);
        return false;
    }
    if (stack_asked_at_load) pthread_attr_setstacksize(&attr, stack_asked_at_load);
    pthread_mutex_t gate = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&gate);
    int started = 0;
    while (started < threads && pthread_create(&ids[started], &attr, wait_at_gate, &gate) == 0)
        ++started;
    pthread_mutex_unlock(&gate);
    for (int k = 0; k < started; ++k) pthread_join(ids[k], nullptr);
    pthread_attr_destroy(&attr);
    std::free(ids);
    return started == threads;
}

// The largest number of team threads seen to start in this process (by this module).
inline std::atomic<int> threads_seen{0};

inline bool threads_can_start(int threads) noexcept {
    if (threads <= threads_seen.load(std::memory_order_relaxed)) return true;
    if (!threads_start(threads)) return false;
    int seen = threads_seen.load(std::memory_order_relaxed);
    while (seen < threads && !threads_seen.compare_exchange_weak(seen, threads)) {
    }
    return true;
}

}  // namespace detail

// Whether the parallel region about to open may start the OpenMP team.
inline bool may_open_team() noexcept {
#ifdef _OPENMP
    detail::ForkMarker& fork = *detail::fork_marker.load(std::memory_order_acquire);
    if (detail::fork_handler != 0 || fork.forked.load(std::memory_order_relaxed)) return false;
    const int threads = omp_get_max_threads() - 1;
    if (detail::team_stack() < detail::kTeamStack || !detail::room_for(threads) ||
        !detail::threads_can_start(threads))
        return false;
    fork.opened.store(true, std::memory_order_relaxed);
    return true;
#else
    return true;
#endif
}

}  // namespace orv
