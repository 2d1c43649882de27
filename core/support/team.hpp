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
// - where an address-space or data limit (RLIMIT_AS, RLIMIT_DATA) leaves no room for what the
//   team takes: the run time ends the process when it cannot create a thread, and what the
//   threads take is then missing to the calls after. Where such a limit is set, twice what
//   the team adds is reserved and released at once to see that it exists (TeamCost): each
//   worker's stack, and the C library's arena of each worker that allocates (LLVM's run time
//   does in every worker; under GNU OpenMP only a loop whose items allocate). LLVM's run time
//   starts up on the first call into it, which needs room too (kRunTimeStart).
// - where the team's threads cannot be created for another reason (a process or thread cap:
//   RLIMIT_NPROC, a cgroup's pids limit; a stack size the machine cannot give): that many
//   threads are started, with the largest stack the run time may give its own, and joined.
// - where the team's threads have less stack than the kernels use (kTeamStack): a region in
//   which each worker only tells who it is lets the calling thread read the workers' stacks,
//   so no reading of the environment decides it, and no worker allocates for it.
// The first team of a size on a calling thread is checked so; a size it opened (or a smaller
// one) opens again unchecked, a size it was refused (or a larger one) is refused again until
// one of the limits above changes. A limit that tightens after a team opened is not seen: the
// run time then ends the process when it cannot create a thread of a later team.
#pragma once
#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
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
inline bool room_limited() noexcept { return limited(RLIMIT_AS) || limited(RLIMIT_DATA); }

// Whether the OpenMP run time is LLVM's: it starts up on the first call into it, and each of
// its workers allocates (an arena of its own) as the first region opens. GNU OpenMP starts up
// as it loads, and its workers allocate nothing of their own.
inline bool llvm_run_time() noexcept {
#ifdef _OPENMP
    return kmp_get_stacksize_s != nullptr;
#else
    return false;
#endif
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

// The size a stack setting names, read loosely (digits, white space, a unit B, K, M or G, K
// when none; white space as GNU OpenMP skips it: any that isspace knows in the C locale): only
// an upper bound of what the run time may give (0 when unset or unreadable).
inline size_t stack_named(const char* name) noexcept {
    const char* s = std::getenv(name);
    if (!s) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    if (end == s) return 0;
    while (*end && std::strchr(" \t\n\v\f\r", *end)) ++end;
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

// ---- the C library's per-thread arenas

// glibc gives a thread that first allocates while other threads run an arena of its own: a
// heap of 64 MiB of address space on 64-bit machines (twice the largest mmap threshold),
// mapped inaccessible and made writable as it fills, so it counts toward RLIMIT_AS at once and
// toward RLIMIT_DATA only as it is written. Other C libraries are assumed to keep no such
// per-thread reserve.
inline size_t arena_size() noexcept {
#ifdef __GLIBC__
    return 2 * (4u << 20) * sizeof(long);
#else
    return 0;
#endif
}

// The number n in a setting "name=n" within a list such as GLIBC_TUNABLES
// ("glibc.malloc.arena_max=2:glibc.malloc.tcache_count=0"); 0 when absent or unreadable.
inline long tunable(const char* list, const char* name) noexcept {
    const size_t len = std::strlen(name);
    while (list && *list) {
        if (std::strncmp(list, name, len) == 0 && list[len] == '=')
            return std::strtol(list + len + 1, nullptr, 10);
        list = std::strchr(list, ':');
        if (list) ++list;
    }
    return 0;
}

// The most arenas glibc gives threads beside its main one: MALLOC_ARENA_MAX (or the tunable
// glibc.malloc.arena_max) less one where set, otherwise 8 a CPU (the larger of the CPUs online
// and the CPUs this process may run on), and at least 8, which it creates before it counts CPUs.
inline long arenas_beside_main() noexcept {
    long set = 0;
    if (const char* s = std::getenv("MALLOC_ARENA_MAX")) set = std::strtol(s, nullptr, 10);
    const long tuned = tunable(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.arena_max");
    if (tuned > 0) set = tuned;
    if (set > 0) return set - 1;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > cpus)
        cpus = CPU_COUNT(&mask);
    return cpus > 1 ? 8 * cpus : 8;
}

// The arenas `threads` workers that allocate may add, at the most.
inline size_t new_arenas(int threads) noexcept {
    if (arena_size() == 0) return 0;
    const long most = arenas_beside_main();
    return static_cast<size_t>(threads < most ? threads : most);
}

// ---- room under an address-space or data limit

// What a team adds to the process: `written` bytes made writable (the workers' stacks, each
// with 1 MiB for a guard page, thread-local data and what the run time keeps per thread) and
// `reserved` bytes of address space only (the arenas).
struct TeamCost {
    size_t written = 0, reserved = 0;
};

inline bool add(size_t& total, size_t count, size_t each) noexcept {
    if (each != 0 && count > (SIZE_MAX - total) / each) return false;
    total += count * each;
    return true;
}

// What the first call into LLVM's run time maps as it starts up (its registration, the primary
// thread's records): some hundred KiB, bounded here.
constexpr size_t kRunTimeStart = 2u << 20;

// Whether `cost` fits twice under the process's limits now, so that the calls after the team
// keep at least what the team takes: as much memory made writable, and as much address space
// only, reserved and released.
inline bool room_for(TeamCost cost) noexcept {
    if (!room_limited()) return true;
    size_t written = 0, reserved = 0;
    if (!add(written, 2, cost.written) || !add(reserved, 2, cost.reserved)) return false;
    void* w = nullptr;
    if (written) {
        w = mmap(nullptr, written, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (w == MAP_FAILED) return false;
    }
    bool fits = true;
    if (reserved) {
        void* r = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        fits = r != MAP_FAILED;
        if (fits) munmap(r, reserved);
    }
    if (written) munmap(w, written);
    return fits;
}

// ---- the threads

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
// where none started; 0 where the ids could not be kept): a region in which each worker only
// leaves its id, then the calling thread reads each worker's stack, so that no worker calls
// the C library's allocator for it. Only the ids left are read: the run time may give fewer
// threads than asked (OMP_THREAD_LIMIT, OMP_DYNAMIC). The workers stay in the run time's pool
// after the region, so their ids stay valid while the calling thread reads them.
inline size_t team_stack(int threads) noexcept {
    size_t least = SIZE_MAX;
#ifdef _OPENMP
    pthread_t* ids = static_cast<pthread_t*>(std::malloc(sizeof(pthread_t) * threads));
    if (!ids) return 0;
    std::atomic<int> seen{0};
#pragma omp parallel num_threads(threads + 1)
    if (omp_get_thread_num() > 0) {
        const int k = seen.fetch_add(1, std::memory_order_relaxed);
        if (k < threads) ids[k] = pthread_self();
    }
    const int workers = std::min(seen.load(), threads);
    for (int k = 0; k < workers; ++k) {
        pthread_attr_t attr;
        size_t bytes = 0;
        if (pthread_getattr_np(ids[k], &attr) == 0) {
            pthread_attr_getstacksize(&attr, &bytes);
            pthread_attr_destroy(&attr);
        }
        if (bytes < least) least = bytes;
    }
    std::free(ids);
#endif
    return least;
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

// What one calling thread learnt, for teams whose workers only compute ([0]) and teams whose
// workers allocate ([1]): the largest team it opened, the smallest it was refused, and the
// limits at the last refusal. A team opened for allocating workers is open for the others too;
// one refused to the others is refused to allocating workers too.
struct TeamRecord {
    int opened[2] = {0, 0};
    int refused[2] = {INT_MAX, INT_MAX};
    bool start_refused = false;  // LLVM's run time had no room to start up
    Limits limits;
};

// Whether LLVM's run time has started up (GNU OpenMP starts as it loads).
inline std::atomic<bool> run_time_started{false};

// Whether the first call into the run time can be made: LLVM's run time maps what it needs as
// it starts up and ends the process where it cannot.
inline bool run_time_may_start(TeamRecord& record) noexcept {
    if (run_time_started.load(std::memory_order_acquire)) return true;
    if (!llvm_run_time() || !room_limited()) {
        run_time_started.store(true, std::memory_order_release);
        return true;
    }
    if (record.start_refused && Limits::now() == record.limits) return false;
    record.start_refused = false;
    if (!room_for({kRunTimeStart, 0})) {
        record.start_refused = true;
        record.limits = Limits::now();
        return false;
    }
    run_time_started.store(true, std::memory_order_release);
    return true;
}

// Whether a team of the calling thread's size may start, for a loop whose workers allocate or
// only compute: see the top.
inline bool decide_team(bool workers_allocate) noexcept {
#ifdef _OPENMP
    ForkMarker& fork = own_fork_marker;
    if (!install_fork_handlers() || fork.forked.load(std::memory_order_relaxed)) return false;
    thread_local TeamRecord record;
    if (!run_time_may_start(record)) return false;
    const int threads = omp_get_max_threads() - 1;
    if (threads < 1) return false;
    // LLVM's run time allocates in every worker as the team first opens
    const int level = workers_allocate || llvm_run_time() ? 1 : 0;
    if (threads <= record.opened[level]) return true;
    if (threads >= record.refused[level]) {
        if (Limits::now() == record.limits) return false;
        record.refused[0] = record.refused[1] = INT_MAX;
    }
    const bool started = threads <= record.opened[0];  // the workers exist already
    const size_t stack = started ? 0 : stack_bound();
    TeamCost cost;
    bool opens = add(cost.written, started ? 0 : threads, stack + (1u << 20));
    if (opens && level == 1) opens = add(cost.reserved, new_arenas(threads), arena_size());
    opens = opens && room_for(cost);
    if (opens && !started) {
        opens = threads_start(threads, stack);
        if (opens) {
            fork.opened.store(true, std::memory_order_relaxed);
            opens = team_stack(threads) >= kTeamStack;
        }
    }
    if (opens) {
        if (record.opened[0] < threads) record.opened[0] = threads;
        if (level == 1) record.opened[1] = threads;
    } else {
        record.refused[level] = threads;
        if (level == 0 && record.refused[1] > threads) record.refused[1] = threads;
        record.limits = Limits::now();
    }
    return opens;
#else
    (void)workers_allocate;
    return false;
#endif
}

// What the package's native part hands every module: the one fork marker and the one decision.
// A module keeps its own (with its own fork handlers) only where it is loaded without the
// package.
constexpr int kTeamApiVersion = 2;
struct TeamApi {
    int version;
    ForkMarker* fork_marker;
    bool (*may_open_team)(bool workers_allocate) noexcept;
};
inline const TeamApi own_team_api{kTeamApiVersion, &own_fork_marker, &decide_team};
inline std::atomic<const TeamApi*> team_api{&own_team_api};

}  // namespace detail

// Whether the parallel region about to open may start the OpenMP team of the calling thread's
// size (more than one thread): `workers_allocate` where the loop's items call the C library's
// allocator. No call into the run time is made before this says yes.
inline bool may_open_team(bool workers_allocate) noexcept {
#ifdef _OPENMP
    return detail::team_api.load(std::memory_order_acquire)->may_open_team(workers_allocate);
#else
    (void)workers_allocate;
    return false;
#endif
}

}  // namespace orv
