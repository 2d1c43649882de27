// Whether a parallel region may start the OpenMP team: every region asks before it opens
// (through team_pays in loops.hpp). A region that may not runs all its items on the calling
// thread; parallel results never depend on the thread count, so the result is the same.
// Python-free.
//
// One decision for the whole process, made by the package's native part (_team.cpp, which
// instantiates what is written here and hands it to every module through a capsule,
// support/numpy.hpp), per calling thread and team size, as the OpenMP run time keeps one team
// (GNU OpenMP: one pool of threads) per calling thread. No team is started
// - in a forked child: GNU OpenMP does not survive fork (the parent's team threads, this
//   package's or another library's, were not copied, and the child's first region would wait
//   for them for ever). The package part's fork handlers, installed when the package is
//   imported, mark every child inside fork() (but a forkserver's, ForkMarker).
// - where an address-space or data limit (RLIMIT_AS, RLIMIT_DATA) leaves no room for the
//   threads' stacks: the run time ends the process when it cannot create a thread. Where such
//   a limit is set, the stacks' room is reserved and released at once to see that it exists.
// - where the team's threads cannot be created for another reason (a process or thread cap:
//   RLIMIT_NPROC, a cgroup's pids limit; a stack size the machine cannot give): that many
//   threads are started, with the largest stack the run time may give its own, and joined.
// - where the team's threads have less stack than the kernels use (kTeamStack): a region that
//   does nothing but read each worker's stack size asks the threads themselves, so no reading of
//   the environment decides it.
// The first team of a size on a calling thread is checked so; a size it opened (or a smaller
// one) opens again unchecked, a size it was refused (or a larger one) is refused again until
// one of the limits above changes. A limit that tightens after a team opened is not seen: the
// run time then ends the process when it cannot create a thread of a later team.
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
// LLVM's OpenMP run time tells its threads' stack size; GNU OpenMP has no such call.
extern "C" size_t kmp_get_stacksize_s(void) __attribute__((weak));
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

// This library's marker and its fork handlers.
inline ForkMarker own_fork_marker;

inline void before_fork() noexcept {
    ForkMarker& m = own_fork_marker;
    m.passes.store(!m.fresh.load() || m.opened.load());
}
inline void after_fork_in_child() noexcept {
    ForkMarker& m = own_fork_marker;
    if (m.passes.load()) m.forked.store(true);
    m.fresh.store(false);
}

// Installed by the package part as it loads; a module's own, where it has no package, by its
// exec slot or its first decision.
inline bool install_fork_handlers() noexcept {
    static const bool installed = pthread_atfork(before_fork, nullptr, after_fork_in_child) == 0;
    return installed;
}

inline bool limited(int resource) noexcept {
    rlimit r;
    return getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY;
}

// The C library's stack size for new threads (from RLIMIT_STACK, at least 8 MiB as the run
// times take it).
inline size_t default_stack() noexcept {
    size_t stack = 8u << 20;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        size_t bytes = 0;
        if (pthread_attr_getstacksize(&attr, &bytes) == 0 && bytes > stack) stack = bytes;
        pthread_attr_destroy(&attr);
    }
    return stack;
}

// The size a stack setting names, read loosely (digits, blanks, a unit B, K, M or G, K when
// none): only an upper bound of what the run time may give (0 when unset or unreadable).
inline size_t stack_named(const char* name) noexcept {
    const char* s = std::getenv(name);
    if (!s) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    unsigned shift = 10;
    switch (*end) {
        case 'b': case 'B': shift = 0; break;
        case 'm': case 'M': shift = 20; break;
        case 'g': case 'G': shift = 30; break;
        default: break;
    }
    if (v > (SIZE_MAX >> shift)) return SIZE_MAX;
    return static_cast<size_t>(v) << shift;
}

// The largest stack the run time may give a thread of its team, for the check that such
// threads can be created before the run time creates them: LLVM's run time says what it gives;
// GNU OpenMP says nothing before its threads exist, so the largest size any of its settings
// names counts, or the C library's default. The stack the threads really have is read from
// them (team_stack).
inline size_t stack_bound() noexcept {
    size_t stack = default_stack();
#ifdef _OPENMP
    if (kmp_get_stacksize_s) {
        const size_t bytes = kmp_get_stacksize_s();
        return bytes > stack ? bytes : stack;
    }
#endif
    static const char* const settings[] = {"OMP_STACKSIZE", "GOMP_STACKSIZE", "KMP_STACKSIZE"};
    for (const char* name : settings) {
        const size_t bytes = stack_named(name);
        if (bytes > stack) stack = bytes;
    }
    return stack;
}

// Whether `threads` more threads with `stack` bytes of stack fit under the process's limits,
// as far as they can be known now: their room reserved (as their stacks would be, with 1 MiB
// each for a guard page, thread-local data and what the run time keeps per thread) and
// released.
inline bool room_for(int threads, size_t stack) noexcept {
    if (threads < 1) return true;
    if (!limited(RLIMIT_AS) && !limited(RLIMIT_DATA)) return true;
    if (stack > SIZE_MAX - (1u << 20)) return false;
    const size_t each = stack + (1u << 20);
    if (each > SIZE_MAX / static_cast<size_t>(threads)) return false;
    const size_t bytes = each * static_cast<size_t>(threads);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                   -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
}

inline void* wait_at_gate(void* gate) noexcept {
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(gate));
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(gate));
    return nullptr;
}

// Whether `threads` threads with `stack` bytes of stack can live at once now: started (each
// waits at a closed gate, so that all exist together), then let go and joined.
inline bool threads_start(int threads, size_t stack) noexcept {
    if (threads < 1) return true;
    pthread_t* ids = static_cast<pthread_t*>(std::malloc(sizeof(pthread_t) * threads));
    if (!ids) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        std::free(ids);
        return false;
    }
    pthread_attr_setstacksize(&attr, stack);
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

// The least stack a thread of the team must have for the kernels: their items keep up to
// about 20 KB on it (a loop's generators, for_seeds), with room to spare for the run time and
// the loop bodies.
constexpr size_t kTeamStack = 64u << 10;

// The stack the workers of a team of `threads` + 1 really have, the least of them (SIZE_MAX
// where none started): a region that only reads each worker's own stack size, which needs
// little stack.
inline size_t team_stack(int threads) noexcept {
    std::atomic<size_t> least{SIZE_MAX};
#ifdef _OPENMP
#pragma omp parallel num_threads(threads + 1)
    if (omp_get_thread_num() > 0) {
        size_t bytes = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &bytes);
            pthread_attr_destroy(&attr);
        }
        size_t seen = least.load();
        while (bytes < seen && !least.compare_exchange_weak(seen, bytes)) {
        }
    }
#endif
    return least.load();
}

// The limits a refused team is asked again after: a change of any of them.
struct Limits {
    rlim_t as = 0, data = 0, nproc = 0;
    static Limits now() noexcept {
        Limits l;
        rlimit r;
        if (getrlimit(RLIMIT_AS, &r) == 0) l.as = r.rlim_cur;
        if (getrlimit(RLIMIT_DATA, &r) == 0) l.data = r.rlim_cur;
        if (getrlimit(RLIMIT_NPROC, &r) == 0) l.nproc = r.rlim_cur;
        return l;
    }
    bool operator==(const Limits& o) const noexcept {
        return as == o.as && data == o.data && nproc == o.nproc;
    }
};

// What one calling thread learnt: the largest team it opened, the smallest it was refused and the
// limits then.
struct TeamRecord {
    int opened = 0;
    int refused = INT_MAX;
    Limits limits;
};

// Whether a team of `threads` workers beside the calling thread may start: see the top.
inline bool decide_team(int threads) noexcept {
#ifdef _OPENMP
    ForkMarker& fork = own_fork_marker;
    if (!install_fork_handlers() || fork.forked.load(std::memory_order_relaxed)) return false;
    if (threads < 1) return true;
    thread_local TeamRecord record;
    if (threads <= record.opened) return true;
    if (threads >= record.refused) {
        if (Limits::now() == record.limits) return false;
        record.refused = INT_MAX;
    }
    const Limits limits = Limits::now();
    const size_t bound = stack_bound();
    bool opens = room_for(threads, bound) && threads_start(threads, bound);
    if (opens) {
        fork.opened.store(true, std::memory_order_relaxed);
        opens = team_stack(threads) >= kTeamStack;
    }
    if (opens) {
        record.opened = threads;
    } else {
        record.refused = threads;
        record.limits = limits;
    }
    return opens;
#else
    (void)threads;
    return true;
#endif
}

// What the package's native part hands every module: the one fork marker and the one decision.
// A module keeps its own (with its own fork handlers) only where it is loaded without the
// package.
constexpr int kTeamApiVersion = 1;
struct TeamApi {
    int version;
    ForkMarker* fork_marker;
    bool (*may_open_team)(int threads) noexcept;
};
inline const TeamApi own_team_api{kTeamApiVersion, &own_fork_marker, &decide_team};
inline std::atomic<const TeamApi*> team_api{&own_team_api};

}  // namespace detail

// Whether the parallel region about to open may start the OpenMP team.
inline bool may_open_team() noexcept {
#ifdef _OPENMP
    return detail::team_api.load(std::memory_order_acquire)->may_open_team(
        omp_get_max_threads() - 1);
#else
    return true;
#endif
}

}  // namespace orv
