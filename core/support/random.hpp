// Random numbers: the per-call seed, the C library generator and its per-item private twin.
#pragma once
#include "ref.hpp"

#include <cstdint>
#include <cstdlib>
#ifdef _OPENMP
#include <omp.h>
#endif

namespace orv {

// randDelta: numpy.random.randint(2, 2147483647) on NumPy's global generator.
inline uint32_t draw_randDelta() {
    static PyObject* random = nullptr;  // numpy.random, imported once
    if (!random) {
        random = PyImport_ImportModule("numpy.random");
        if (!random) throw_py();
    }
    Ref v = own(PyObject_CallMethod(random, "randint", "ll", 2L, 2147483647L));
    long d = PyLong_AsLong(v.get());
    if (d == -1 && PyErr_Occurred()) throw_py();
    return static_cast<uint32_t>(d);
}

// The process-wide C library generator (seeded by the caller with srand).
struct CRand {
    int operator()() const { return std::rand(); }
};

namespace detail {
// 16807^k mod (2^31 - 1) for k = 0 .. 30
struct ParkMillerPowers {
    uint32_t p[31];
    constexpr ParkMillerPowers() : p() {
        uint64_t v = 1;
        for (int k = 0; k < 31; ++k) {
            p[k] = static_cast<uint32_t>(v);
            v = v * 16807 % 2147483647u;
        }
    }
};
inline constexpr ParkMillerPowers kParkMillerPowers{};

// l * 16807^j mod (2^31 - 1) for j = 0 .. 30 and the eight lanes l = 0 .. 7
struct LaneSteps {
    alignas(16) uint32_t p[31][8];
    constexpr LaneSteps() : p() {
        for (int j = 0; j < 31; ++j)
            for (int l = 0; l < 8; ++l)
                p[j][l] = static_cast<uint32_t>(uint64_t{kParkMillerPowers.p[j]} * l % 2147483647u);
    }
};
inline constexpr LaneSteps kLaneSteps{};
}  // namespace detail

// A private generator whose sequence equals srand(seed) followed by rand() of the C library
// on this platform: the additive feedback generator x[i] = x[i-3] + x[i-31] (mod 2^32),
// output x[i] >> 1, its 31 words filled by the Park-Miller minimal standard generator from
// the seed and the first 310 outputs discarded.
//
// Seeding is the cost of a per-item stream, so it avoids divisions (the Park-Miller words
// come from precomputed powers of 16807) and warms up eight consecutive seeds at once.
class PrivRand {
  public:
    static constexpr int kLanes = 8;

    explicit PrivRand(uint32_t seed) { seed_lanes(this, seed, 1); }
    PrivRand() = default;  // unseeded, for arrays filled by seed_lanes

    // Seeds g[0 .. count-1] (count <= kLanes) with seed, seed + 1, ... (mod 2^32): the warm-up
    // of the consecutive seeds runs side by side in vector lanes.
    static void seed_lanes(PrivRand* g, uint32_t seed, int count) {
        // word j of the C library's state sits at position (j - kSep) mod kDeg of the stream
        // x, so that x[i] = x[i-31] + x[i-3] from i = 31 on; lane l of x[i] is seed + l
        alignas(16) uint32_t x[kDeg + kWarm + 2][kLanes];
        // x[i][4h .. 4h+3] as one vector
        auto vec = [&x](int i, int h) -> u32x4& { return *reinterpret_cast<u32x4*>(&x[i][4 * h]); };
        if (seed >= 1 && seed <= 2147483647u - kLanes) {
            // every lane a word below 2^31 - 1: word j of seed + l is
            // 16807^j * (seed + l) mod (2^31 - 1), so lane l adds l * 16807^j to lane 0
            for (int j = 0; j < kDeg; ++j) {
                const uint32_t w = mulmod31(seed, kPow[j]);
                for (int h = 0; h < 2; ++h) {
                    u32x4 v = w + *reinterpret_cast<const u32x4*>(&detail::kLaneSteps.p[j][4 * h]);
                    v -= reinterpret_cast<u32x4>(v >= 2147483647u) & 2147483647u;
                    vec((j + kDeg - kSep) % kDeg, h) = v;
                }
            }
        } else {
            for (int l = 0; l < kLanes; ++l) {
                uint32_t s = seed + static_cast<uint32_t>(l);
                if (s == 0) s = 1;
                x[kDeg - kSep][l] = s;
                // the first Park-Miller step by Schrage's method on the seed as the C library
                // holds it (a 32-bit signed word), the others as products with powers
                const int32_t word = static_cast<int32_t>(s);
                const int32_t hi = word / 127773, lo = word % 127773;
                int32_t w1 = 16807 * lo - 2836 * hi;
                if (w1 < 0) w1 += 2147483647;
                for (int j = 1; j < kDeg; ++j)
                    x[(j + kDeg - kSep) % kDeg][l] =
                        mulmod31(static_cast<uint32_t>(w1), kPow[j - 1]);
            }
        }
        static_assert(kSep == 3 && kLanes == 8, "three interleaved chains of two vectors");
        // x[i-3] stays in registers: three chains, each two vectors wide; 310 = 3 * 103 + 1,
        // so the last step writes past the window
        u32x4 a0 = vec(kDeg - 3, 0), a1 = vec(kDeg - 3, 1), b0 = vec(kDeg - 2, 0),
              b1 = vec(kDeg - 2, 1), c0 = vec(kDeg - 1, 0), c1 = vec(kDeg - 1, 1);
        for (int i = kDeg; i < kDeg + kWarm; i += 3) {
            vec(i, 0) = a0 += vec(i - kDeg, 0);
            vec(i, 1) = a1 += vec(i - kDeg, 1);
            vec(i + 1, 0) = b0 += vec(i + 1 - kDeg, 0);
            vec(i + 1, 1) = b1 += vec(i + 1 - kDeg, 1);
            vec(i + 2, 0) = c0 += vec(i + 2 - kDeg, 0);
            vec(i + 2, 1) = c1 += vec(i + 2 - kDeg, 1);
        }
        for (int l = 0; l < count; ++l) {
            for (int k = 0; k < kDeg; ++k) g[l].s_[k] = x[kWarm + k][l];
            g[l].f_ = 0;
            g[l].r_ = kDeg - kSep;
        }
    }

    int operator()() {
        const uint32_t v = (s_[f_] += s_[r_]);
        if (++f_ == kDeg) f_ = 0;
        if (++r_ == kDeg) r_ = 0;
        return static_cast<int>(v >> 1);
    }

  private:
    static constexpr int kDeg = 31, kSep = 3, kWarm = 10 * kDeg;
    typedef uint32_t u32x4 __attribute__((vector_size(16), may_alias));
    // w * c mod (2^31 - 1) for w, c < 2^31, by folding the high bits (2^31 = 1 mod 2^31 - 1)
    static uint32_t mulmod31(uint32_t w, uint32_t c) {
        const uint64_t p = static_cast<uint64_t>(w) * c;
        uint64_t r = (p & 0x7fffffffu) + (p >> 31);
        r = (r & 0x7fffffffu) + (r >> 31);
        return static_cast<uint32_t>(r >= 0x7fffffffu ? r - 0x7fffffffu : r);
    }
    static constexpr const uint32_t* kPow = detail::kParkMillerPowers.p;
    uint32_t s_[kDeg];
    // the oldest word (x[i-31]) and x[i-3] of the window x[i-31 .. i-1]
    int f_ = 0, r_ = kDeg - kSep;
};

namespace detail {
// Inside a parallel region: f(i, gen) for this thread's share of the static split of n items
// (n/T consecutive items, one more for the first n mod T threads), gen seeded with
// randDelta + i; generators are seeded kLanes at a time.
template <class F>
inline void thread_items(int64_t n, uint32_t randDelta, F&& f) {
#ifdef _OPENMP
    const int64_t T = omp_get_num_threads(), t = omp_get_thread_num();
#else
    const int64_t T = 1, t = 0;
#endif
    const int64_t q = n / T, rem = n % T;
    const int64_t lo = t * q + (t < rem ? t : rem), hi = lo + q + (t < rem ? 1 : 0);
    PrivRand g[PrivRand::kLanes];
    for (int64_t b = lo; b < hi; b += PrivRand::kLanes) {
        const int count = static_cast<int>(hi - b < PrivRand::kLanes ? hi - b : PrivRand::kLanes);
        PrivRand::seed_lanes(g, randDelta + static_cast<uint32_t>(b), count);
        for (int l = 0; l < count; ++l)
            if (!f(b + l, g[l])) return;
    }
}
}  // namespace detail

// Uniform number in [0, 1): rand() times 2^-31.
constexpr double kRandScale = 1.0 / 2147483648.0;
template <class G>
inline double uniform(G& g) {
    return g() * kRandScale;
}

// Event of probability p: p greater than a uniform number.
template <class G>
inline bool event(G& g, double p) {
    return p > uniform(g);
}

// Run body(i, gen) for every item i < n. Serial (Parallel 0): srand(randDelta) once, items in
// order on the process-wide generator. Parallel (1): static split over the OpenMP team, item i
// drawing from a private generator seeded with randDelta + i (mod 2^32), so the result does
// not depend on the thread count (the split is the one of schedule(static)). Any other flag
// does nothing. The body must not throw.
template <class Body>
inline void for_items(int64_t n, uint32_t randDelta, int Parallel, Body&& body) {
    if (Parallel == 1) {
#pragma omp parallel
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

// Like for_items, for kernels that need scratch memory: each thread (or the serial run) owns
// one default-constructed Scratch, which the body may allocate on first use and reuse for
// its next items. body(i, gen, scratch) returns false when memory ran out; that thread then
// skips its remaining items and the call returns false (raise MemoryError after it).
template <class Scratch, class Body>
inline bool for_items_scratch(int64_t n, uint32_t randDelta, int Parallel, Body&& body) {
    int failed = 0;
    if (Parallel == 1) {
#pragma omp parallel
        {
            Scratch scratch;
            bool ok = true;
            detail::thread_items(n, randDelta,
                                 [&](int64_t i, PrivRand& g) { return ok = body(i, g, scratch); });
            if (!ok) {
#pragma omp atomic write
                failed = 1;
            }
        }
    } else if (Parallel == 0) {
        std::srand(randDelta);
        CRand g;
        Scratch scratch;
        for (int64_t i = 0; i < n; ++i)
            if (!body(i, g, scratch)) return false;
    }
    return failed == 0;
}

}  // namespace orv
