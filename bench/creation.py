"""Genes per second of the population creators, serial and parallel.

Beside each creator: a bare C loop of rand() over the same number of genes (the floor under
the serial generator, compiled here with the system C compiler) and NumPy's Generator on the
same shape. Run by hand: python bench/creation.py [Nind Lind]; set OMP_NUM_THREADS to choose
the team of the parallel calls.
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

from orvalin.core import spawnints, spawnmixed, spawnorders, spawnreals

BARE_LOOP = r"""
#include <stdlib.h>
void bare(double* out, long long n, unsigned seed) {
    srand(seed);
    for (long long i = 0; i < n; ++i) out[i] = rand();
}
"""


def bare_loop():
    d = tempfile.mkdtemp()
    src, lib = os.path.join(d, "bare.c"), os.path.join(d, "bare.so")
    with open(src, "w") as f:
        f.write(BARE_LOOP)
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", src, "-o", lib], check=True)
    f = ctypes.CDLL(lib).bare
    f.argtypes = [ctypes.c_void_p, ctypes.c_longlong, ctypes.c_uint]
    return f


def best(fn, repeat=5):
    fn()
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


def main():
    Nind, Lind = (int(a) for a in sys.argv[1:3]) if len(sys.argv) > 2 else (1000, 1000)
    genes = Nind * Lind
    threads = os.environ.get("OMP_NUM_THREADS", str(os.cpu_count()))
    print(f"{Nind} x {Lind} = {genes} genes, OMP_NUM_THREADS={threads}")

    bare = bare_loop()
    buf = np.empty(genes)
    t_bare = best(lambda: bare(buf.ctypes.data, genes, 12345))
    gen = np.random.default_rng(1)

    ri = np.array([[0.0] * Lind, [10.0] * Lind, [i % 2 for i in range(Lind)]])
    perm = np.array([[1] * Lind, [Lind] * Lind, [1] * Lind])
    rows = np.tile(np.arange(1, Lind + 1, dtype=np.int32), (Nind, 1))
    cases = [
        ("spawnmixed", lambda p: spawnmixed.spawnmixed(Nind, ri, p),
         "uniform", lambda: gen.uniform(0.0, 10.0, (Nind, Lind))),
        ("spawnreals", lambda p: spawnreals.spawnreals(Nind, ri, p),
         "uniform", lambda: gen.uniform(0.0, 10.0, (Nind, Lind))),
        ("spawnints", lambda p: spawnints.spawnints(Nind, ri, p),
         "integers", lambda: gen.integers(0, 11, (Nind, Lind), dtype=np.int32)),
        ("spawnorders", lambda p: spawnorders.spawnorders(Nind, perm, p),
         "permuted", lambda: gen.permuted(rows, axis=1)),
    ]
    print(f"{'bare rand() loop':24s} {genes / t_bare / 1e6:9.1f} Mgenes/s")
    print(f"{'creator':14s} {'serial':>10s} {'parallel':>10s} {'numpy':>10s}"
          f" {'ser/bare':>9s} {'par/ser':>8s} {'numpy/ser':>9s}   (Mgenes/s; time ratios)")
    for name, call, npname, npcall in cases:
        ts = best(lambda: call(False))
        tp = best(lambda: call(True))
        tn = best(npcall)
        print(f"{name:14s} {genes / ts / 1e6:10.1f} {genes / tp / 1e6:10.1f} {genes / tn / 1e6:10.1f}"
              f" {ts / t_bare:9.2f} {tp / ts:8.2f} {tn / ts:9.2f}   numpy {npname}")


if __name__ == "__main__":
    main()
