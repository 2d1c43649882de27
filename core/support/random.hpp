// Random numbers: the per-call seed, the C library generator and its per-item private twin.
#pragma once
#include "ref.hpp"

#include <cstdint>
#include <cstdlib>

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
// 16807^k mod (2^31 - 1) for k = 0 .. 29
struct ParkMillerPowers {
    uint32_t p[30];
    constexpr ParkMillerPowers() : p() {
        uint64_t v = 1;
        for (int k = 0; k < 30; ++k) {
            p[k] = static_cast<uint32_t>(v);
            v = v * 16807 % 2147483647u;
        }
    }
};
inline constexpr ParkMillerPowers kParkMillerPowers{};
}  // namespace detail

// A private generator whose sequence equals srand(seed) followed by rand() of the C library
// on this platform: the additive feedback generator x[i] = x[i-3] + x[i-31] (mod 2^32),
// output x[i] >> 1, its 31 words filled by the Park-Miller minimal standard generator from
// the seed and the first 310 outputs discarded.
//
// Seeding is the cost of a per-item stream, so it is done without divisions: the first
// Park-Miller step by Schrage's method on the seed as the C library holds it (a 32-bit signed
// word), the others as independent products with precomputed powers of 16807 (mod 2^31 - 1);
// the warm-up runs as a straight recurrence over a linear buffer.
class PrivRand {
  public:
    explicit PrivRand(uint32_t seed) {
        if (seed == 0) seed = 1;
        // word j of the C library's state sits at position (j - kSep) mod kDeg of the
        // stream x, so that x[i] = x[i-31] + x[i-3] from i = 31 on
        uint32_t x[kDeg + kWarm + 2];
        x[kDeg - kSep] = seed;
        const int32_t word = static_cast<int32_t>(seed);
        const int32_t hi = word / 127773, lo = word % 127773;
        int32_t w1 = 16807 * lo - 2836 * hi;
        if (w1 < 0) w1 += 2147483647;
        for (int j = 1; j < kDeg; ++j)
            x[(j + kDeg - kSep) % kDeg] = static_cast<uint32_t>(
                static_cast<uint64_t>(w1) * kPow[j - 1] % 2147483647u);
        static_assert(kSep == 3, "three interleaved chains");
        // three interleaved chains (x[i-3] kept in registers); 310 = 3 * 103 + 1, so the
        // last step writes one word past the window
        uint32_t a = x[kDeg - 3], b = x[kDeg - 2], c = x[kDeg - 1];
        for (int i = kDeg; i < kDeg + kWarm; i += 3) {
            x[i] = a += x[i - kDeg];
            x[i + 1] = b += x[i + 1 - kDeg];
            x[i + 2] = c += x[i + 2 - kDeg];
        }
        for (int k = 0; k < kDeg; ++k) s_[k] = x[kWarm + k];
    }
    int operator()() {
        const uint32_t v = (s_[f_] += s_[r_]);
        if (++f_ == kDeg) f_ = 0;
        if (++r_ == kDeg) r_ = 0;
        return static_cast<int>(v >> 1);
    }

  private:
    static constexpr int kDeg = 31, kSep = 3, kWarm = 10 * kDeg;
    static constexpr const uint32_t* kPow = detail::kParkMillerPowers.p;
    uint32_t s_[kDeg];
    // the oldest word (x[i-31]) and x[i-3] of the window x[i-31 .. i-1]
    int f_ = 0, r_ = kDeg - kSep;
};

// Uniform number in [0, 1): rand() times 2^-31.
constexpr double kRandScale = 1.0 / 2147483648.0;
template <class G>
inline double uniform(G& g) { return g() * kRandScale; }

// Event of probability p: p greater than a uniform number.
template <class G>
inline bool event(G& g, double p) { return p > uniform(g); }

// Run body(i, gen) for every item i < n. Serial (Parallel 0): srand(randDelta) once, items in
// order on the process-wide generator. Parallel (1): static split over the OpenMP team, item i
// drawing from a private generator seeded with randDelta + i (mod 2^32), so the result does
// not depend on the thread count. Any other flag does nothing. The body must not throw.
template <class Body>
inline void for_items(int64_t n, uint32_t randDelta, int Parallel, Body&& body) {
    if (Parallel == 1) {
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < n; ++i) {
            PrivRand g(randDelta + static_cast<uint32_t>(i));
            body(i, g);
        }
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
#pragma omp for schedule(static)
            for (int64_t i = 0; i < n; ++i) {
                if (!ok) continue;
                PrivRand g(randDelta + static_cast<uint32_t>(i));
                ok = body(i, g, scratch);
            }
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
