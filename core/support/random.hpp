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

// A private generator whose sequence equals srand(seed) followed by rand() of the C library
// on this platform: the additive feedback generator x[i] = x[i-3] + x[i-31] (mod 2^32),
// output x[i] >> 1, its 31 words filled by the Park-Miller minimal standard generator from
// the seed and the first 310 outputs discarded.
class PrivRand {
  public:
    explicit PrivRand(uint32_t seed) {
        if (seed == 0) seed = 1;
        int32_t word = static_cast<int32_t>(seed);
        s_[0] = seed;
        for (int i = 1; i < kDeg; ++i) {
            // word = 16807 * word mod (2^31 - 1), by Schrage's method so nothing overflows
            const int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            s_[i] = static_cast<uint32_t>(word);
        }
        for (int i = 0; i < 10 * kDeg; ++i) (*this)();
    }
    int operator()() {
        const uint32_t v = (s_[f_] += s_[r_]);
        if (++f_ == kDeg) f_ = 0;
        if (++r_ == kDeg) r_ = 0;
        return static_cast<int>(v >> 1);
    }

  private:
    static constexpr int kDeg = 31, kSep = 3;
    uint32_t s_[kDeg];
    int f_ = kSep, r_ = 0;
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
