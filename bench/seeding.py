"""What a private generator per item costs, and what it buys the selection operators.

1. Nanoseconds per item of orv::for_items over 2^17 items that draw 0, 1, 2, 4, 10 or 100
   numbers each: the parallel loop on one thread (private generators seeded randDelta + i)
   against the serial loop (the C library's rand()). Compiled here from core/support with the
   system C++ compiler; give other core directories (say a checkout of an earlier revision) as
   arguments to compare them.
2. tour, eliteduel (Tour = 2) and wheelpick at Nsel = 10^6, N = 10^3 and 10^6, serial against
   Parallel=True: the least time of interleaved runs.

Run by hand, on a fixed pair of cores for part 2:
    OMP_NUM_THREADS=2 taskset -c 0,1 python bench/seeding.py [core_dir ...]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

from orvalin.core import eliteduel, tour, wheelpick

CORE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core")
DRAWS = [0, 1, 2, 4, 10, 100]

PER_ITEM = r"""
#include "support/loops.hpp"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
int main(int argc, char** argv) {
#ifdef _OPENMP
    omp_set_num_threads(1);
#endif
    const int64_t n = 1 << 17;
    std::vector<unsigned> out(n);
    for (int a = 1; a < argc; ++a) {
        const int d = std::atoi(argv[a]);
        double best[2] = {1e9, 1e9};
        for (int rep = 0; rep < 60; ++rep)
            for (int m = 0; m < 2; ++m) {
                if (m == 0 && d > 10 && rep >= 5) continue;  // rand() is slow and steady
                const auto t = std::chrono::steady_clock::now();
                orv::for_items(n, 123456789u + 1000003u * rep,
                               m ? orv::Mode::parallel : orv::Mode::serial,
                               [&](int64_t i, auto& gen) noexcept {
                                   unsigned s = 0;
                                   for (int k = 0; k < d; ++k) s += gen();
                                   out[i] = s;
                               });
                const std::chrono::duration<double> e = std::chrono::steady_clock::now() - t;
                if (e.count() * 1e9 / n < best[m]) best[m] = e.count() * 1e9 / n;
            }
        std::printf("%d %.2f %.2f\n", d, best[1], best[0]);
    }
}
"""


def per_item(core):
    d = tempfile.mkdtemp()
    src, exe = os.path.join(d, "per_item.cpp"), os.path.join(d, "per_item")
    with open(src, "w") as f:
        f.write(PER_ITEM)
    subprocess.run(["c++", "-std=c++17", "-O3", "-ffp-contract=off", "-fopenmp", "-I", core,
                    src, "-o", exe], check=True)
    out = subprocess.run([exe, *map(str, DRAWS)], check=True, capture_output=True, text=True)
    return {int(d): (float(p), float(s)) for d, p, s in (ln.split() for ln in out.stdout.split("\n") if ln)}


def selection(reps=7):
    rng = np.random.default_rng(1)
    nsel = 10**6
    for n in (10**3, 10**6):
        fit = rng.random((n, 1))
        cum = np.cumsum(fit).reshape(-1, 1)
        calls = {
            "tour": lambda p: tour.tour(fit, nsel, 2, p),
            "eliteduel": lambda p: eliteduel.eliteduel(fit, nsel, 2, p),
            "wheelpick": lambda p: wheelpick.wheelpick(cum, nsel, None, p),
        }
        best = {}
        for _ in range(reps):
            for name, fn in calls.items():
                for par in (False, True):
                    t = time.perf_counter()
                    fn(par)
                    t = time.perf_counter() - t
                    best[name, par] = min(best.get((name, par), t), t)
        for name in calls:
            s, p = best[name, False], best[name, True]
            print(f"  N = {n:>7}  {name:<10} serial {s * 1e3:8.2f} ms  parallel {p * 1e3:8.2f} ms"
                  f"  x{s / p:5.2f}")


def main():
    cores = sys.argv[1:] or [CORE]
    print("ns per item, for_items: private generators (1 thread) | rand()")
    for core in cores:
        print(f"  {os.path.normpath(core)}")
        for d, (p, s) in per_item(core).items():
            print(f"    {d:>3} draws  {p:8.2f} | {s:8.2f}")
    print(f"Nsel = 10^6, OMP_NUM_THREADS={os.environ.get('OMP_NUM_THREADS', '(unset)')}")
    selection()


if __name__ == "__main__":
    main()
