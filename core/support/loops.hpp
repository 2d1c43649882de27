// The two loops every kernel runs its items through, the run mode and the failure channel out
// of OpenMP regions. Python-free.
//
//   Mode                          serial or parallel, decided once by the front end.
//   Work, allocating(cost)        an item's cost, and whether it calls the C library's
//                                 allocator (team.hpp counts the workers' arenas for it).
//   team_pays(n, work)            whether n items of about `work` each are worth a team;
//                                 otherwise a parallel loop runs on the calling thread.
//   for_rows(n, mode, [cost,] body)       body(i) for i < n, no random numbers.
//   for_items(n, seed, mode, [cost,] body)        body(i, gen) with the generator of item i.
//   for_items_scratch<S>(n, seed, mode, [cost,] body)  the same with per-thread scratch S.
//   Status                        records the first allocation failure in a region.
//   Buffer<T>                     a checked malloc'd (or calloc'd: zeroed) table that
//                                 reports to a Status.
//
// Loop bodies must be noexcept (checked at compile time): nothing may throw out of an OpenMP
// region. Parallel loops split items statically, as schedule(static) does, so results do not
// depend on the thread count, and a loop too small to pay for a team runs the same items, with
// the same generators, on the calling thread (so does every loop where no team may start:
// team.hpp). `cost` is an item's work in units of about one
// simple operation on one element (a compare, a copy, a sum; a random number is kDrawWork);
// a loop given none opens a team for any two items. An item that allocates (a Buffer, a
// scratch table, std::stable_sort's buffer) says so with `allocating(cost)`: a worker's first
// allocation gives it an arena of the C library's own, which the team's check must count.
#pragma once
#include "rng.hpp"
#include "team.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>
#ifdef _OPENMP
#include <omp.h>
#endif

// An OpenMP pragma, left out where a module is built without OpenMP (no warning, one thread).
#ifdef _OPENMP
#define ORV_PRAGMA_(x) _Pragma(#x)
#define ORV_OMP(directive) ORV_PRAGMA_(omp directive)
#else
#define ORV_OMP(directive)
#endif

namespace orv {

// How a kernel runs its items: in order in the calling thread, or split over the OpenMP team.
enum class Mode { serial, parallel };

// The first allocation failure inside a kernel (any thread), reported after it by the front
// end (raise_if_failed): what could not be allocated and how many bytes.
class Status {
  public:
    void out_of_memory(const char* what, size_t bytes) noexcept {
        int expected = 0;
        if (flag_.compare_exchange_strong(expected, 1)) {
            what_ = what;
            bytes_ = bytes;
        }
    }
    bool failed() const noexcept { return flag_.load() != 0; }
    const char* what() const noexcept { return what_; }
    size_t bytes() const noexcept { return bytes_; }

  private:
    std::atomic<int> flag_{0};
    const char* what_ = "";
    size_t bytes_ = 0;
};

// n elements of T from malloc, freed on scope exit; empty (false) when the allocation failed,
// which it reports to `status` under `what`. Safe inside OpenMP regions.
template <class T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T>, "raw tables only");

  public:
    Buffer() = default;
    Buffer(size_t n, Status& status, const char* what) noexcept : n_(n) {
        if (n > SIZE_MAX / sizeof(T)) {
            status.out_of_memory(what, SIZE_MAX);
            return;
        }
        p_ = static_cast<T*>(std::malloc(n ? n * sizeof(T) : 1));
        if (!p_) status.out_of_memory(what, n * sizeof(T));
    }
    // n zeroed elements from calloc (untouched pages of a wide table cost nothing); none for
    // n below 1.
    static Buffer zeroed(int64_t count, Status& status, const char* what) noexcept {
        const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
        Buffer b;
        b.n_ = n;
        if (n > SIZE_MAX / sizeof(T)) {
            status.out_of_memory(what, SIZE_MAX);
            return b;
        }
        b.p_ = static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
        if (!b.p_) status.out_of_memory(what, n * sizeof(T));
        return b;
    }
    Buffer(Buffer&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(o.n_) {}
    Buffer& operator=(Buffer&& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        return *this;
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::free(p_); }

    explicit operator bool() const noexcept { return p_ != nullptr; }
    T* get() const noexcept { return p_; }
    T& operator[](size_t k) const noexcept { return p_[k]; }
    size_t size() const noexcept { return n_; }

  private:
    T* p_ = nullptr;
    size_t n_ = 0;
};

// The work below which a parallel loop stays on the calling thread: waking the team and
// joining it costs a few microseconds on an idle machine and much more on a loaded one, so a
// team is opened only for some tens of microseconds of work.
constexpr int64_t kTeamWork = 40000;
// One random number, in work units, and the setup of an item's private generator that every
// parallel item pays before its first draw.
constexpr int64_t kDrawWork = 4;
constexpr int64_t kSeedWork = 8;
// An item of unknown cost: every loop of two or more is worth a team.
constexpr int64_t kItemWorthATeam = kTeamWork;

// An item's work: `cost` in work units, and whether it calls the C library's allocator.
struct Work {
    int64_t cost;
    bool allocates;
    constexpr Work(int64_t c, bool a = false) noexcept : cost(c), allocates(a) {}
    constexpr Work plus(int64_t more) const noexcept { return Work(cost + more, allocates); }
};
constexpr Work allocating(int64_t cost) noexcept { return Work(cost, true); }

// Whether n items of about `work` each are worth a team: enough work, more than one item and
// more than one thread to run them on, and a team that may start here (team.hpp: not in a
// forked child, not where its threads, and the arenas of workers that allocate, find no room
// or cannot be created, not where its threads would get too little stack).
inline bool team_pays(int64_t n, Work work) noexcept {
#ifdef _OPENMP
    const int64_t cost = work.cost;
    if (n < 2 || cost < 1 || n < kTeamWork / cost + (kTeamWork % cost != 0)) return false;
    return may_open_team(work.allocates);
#else
    (void)n;
    (void)work;
    return false;
#endif
}

namespace detail {
// The share [lo, hi) of n items that thread t of T gets under schedule(static): n/T
// consecutive items, one more for the first n mod T threads.
struct Share {
    int64_t lo, hi;
};
inline Share static_share(int64_t n, bool in_team) noexcept {
#ifdef _OPENMP
    const int64_t T = in_team ? omp_get_num_threads() : 1, t = in_team ? omp_get_thread_num() : 0;
#else
    (void)in_team;
    const int64_t T = 1, t = 0;
#endif
    const int64_t q = n / T, rem = n % T;
    const int64_t lo = t * q + (t < rem ? t : rem);
    return {lo, lo + q + (t < rem ? 1 : 0)};
}

// f(i, gen) for this thread's share of n items in a team's region (all n on the calling thread,
// which asks the run time nothing), gen seeded with randDelta + i (mod 2^32); stops when f
// returns false.
template <class F>
inline void thread_items(int64_t n, uint32_t randDelta, bool in_team, F&& f) noexcept {
    const Share s = static_share(n, in_team);
    for_seeds(randDelta + static_cast<uint32_t>(s.lo), s.hi - s.lo,
              [&](int64_t k, auto& gen) noexcept { return f(s.lo + k, gen); });
}

template <class Body, class... A>
constexpr bool nothrow_body = std::is_nothrow_invocable_v<Body&, A...>;
}  // namespace detail

// Run body(i) for every item i < n that draws no random numbers: in order, or statically
// split over the OpenMP team when the items' work pays for one.
template <class Body>
inline void for_rows(int64_t n, Mode mode, Work cost, Body&& body) noexcept {
    static_assert(detail::nothrow_body<Body, int64_t>, "loop bodies must be noexcept");
    if (mode == Mode::parallel && team_pays(n, cost)) {
        ORV_OMP(parallel for schedule(static))
        for (int64_t i = 0; i < n; ++i) body(i);
    } else {
        for (int64_t i = 0; i < n; ++i) body(i);
    }
}
template <class Body>
inline void for_rows(int64_t n, Mode mode, Body&& body) noexcept {
    for_rows(n, mode, kItemWorthATeam, std::forward<Body>(body));
}

// Run body(i, gen) for every item i < n. Serial: srand(randDelta) once, items in order on the
// process-wide generator (drawn privately where its state can be written back, serial_stream).
// Parallel: item i draws from a private generator seeded with randDelta + i (mod 2^32), so the
// result does not depend on the thread count; the items are split statically over the OpenMP
// team when their work and seeding pay for one, and run in order on the calling thread when
// not.
template <class Body>
inline void for_items(int64_t n, uint32_t randDelta, Mode mode, Work cost,
                      Body&& body) noexcept {
    static_assert(detail::nothrow_body<Body, int64_t, CRand&> &&
                      detail::nothrow_body<Body, int64_t, PrivRand&> &&
                      detail::nothrow_body<Body, int64_t, LaneRand&>,
                  "loop bodies must be noexcept");
    if (mode == Mode::parallel) {
        auto item = [&](int64_t i, auto& gen) noexcept {
            body(i, gen);
            return true;
        };
        if (team_pays(n, cost.plus(kSeedWork))) {
            ORV_OMP(parallel)
            detail::thread_items(n, randDelta, true, item);
        } else {
            for_seeds(randDelta, n, item);
        }
    } else {
        serial_stream(randDelta, [&](auto& gen) noexcept {
            for (int64_t i = 0; i < n; ++i) body(i, gen);
        });
    }
}
template <class Body>
inline void for_items(int64_t n, uint32_t randDelta, Mode mode, Body&& body) noexcept {
    for_items(n, randDelta, mode, kItemWorthATeam, std::forward<Body>(body));
}

// Like for_items, for kernels that need scratch memory: each thread (or the serial run) owns
// one default-constructed Scratch, which the body may fill on first use and reuse for its next
// items. body(i, gen, scratch) returns false once an allocation failed (the body reports it to
// `status`); that thread then skips its remaining items and `status` tells the front end.
template <class Scratch, class Body>
inline void for_items_scratch(int64_t n, uint32_t randDelta, Mode mode, Work cost,
                              Body&& body) noexcept {
    static_assert(detail::nothrow_body<Body, int64_t, CRand&, Scratch&> &&
                      detail::nothrow_body<Body, int64_t, PrivRand&, Scratch&> &&
                      detail::nothrow_body<Body, int64_t, LaneRand&, Scratch&>,
                  "loop bodies must be noexcept");
    if (mode == Mode::parallel) {
        auto run = [&](bool in_team) noexcept {
            Scratch scratch;
            detail::thread_items(n, randDelta, in_team, [&](int64_t i, auto& gen) noexcept {
                return body(i, gen, scratch);
            });
        };
        if (team_pays(n, Work(cost.cost + kSeedWork, true))) {
            ORV_OMP(parallel)
            run(true);
        } else {
            run(false);
        }
    } else {
        serial_stream(randDelta, [&](auto& gen) noexcept {
            Scratch scratch;
            for (int64_t i = 0; i < n; ++i)
                if (!body(i, gen, scratch)) return;
        });
    }
}
template <class Scratch, class Body>
inline void for_items_scratch(int64_t n, uint32_t randDelta, Mode mode, Body&& body) noexcept {
    for_items_scratch<Scratch>(n, randDelta, mode, kItemWorthATeam, std::forward<Body>(body));
}

}  // namespace orv
