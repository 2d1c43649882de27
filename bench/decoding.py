"""Decoding throughput: bitdecode (serial and parallel) against a vectorised NumPy decoder.

Run by hand: python bench/decoding.py
Prints genes per second for each shape and the ratio to NumPy.
"""
import time

import numpy as np

from orvalin.core.bitdecode import bitdecode


def numpy_decode(Chrom, FieldD):
    """The same mapping in NumPy: powers of two per segment, running XOR for Gray segments."""
    lens = FieldD[0].astype(np.int64)
    lb, ub = FieldD[1], FieldD[2]
    gray, lbin, ubin, kinds = FieldD[3] != 0, FieldD[5], FieldD[6], FieldD[7]
    starts = np.concatenate([[0], np.cumsum(lens)[:-1]])
    out = np.empty((Chrom.shape[0], len(lens)))
    w = np.abs(ub - lb)
    for j, (s, L) in enumerate(zip(starts, lens)):
        seg = Chrom[:, s:s + L]
        if gray[j]:
            seg = np.bitwise_xor.accumulate(seg, axis=1)
        v = seg @ (2 ** np.arange(L - 1, -1, -1, dtype=np.int64))
        if kinds[j] != 0:
            out[:, j] = np.trunc(v * w[j] / (2.0 ** L - 1) + 0.5) + lb[j]
        else:
            shift = 1 - lbin[j]
            out[:, j] = (v + shift) * w[j] / (2.0 ** L - ubin[j] - lbin[j] + 1) + lb[j]
    return out if (kinds == 0).any() else out.astype(np.int32)


def timeit(fn, repeat=5):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t)
    return best


def main():
    rng = np.random.default_rng(0)
    shapes = [(1000, 10, 20), (10000, 30, 20), (100000, 10, 31), (20000, 200, 12)]
    print(f"{'Nind x Nvar x L':>20} {'numpy':>12} {'serial':>12} {'parallel':>12} "
          f"{'serial/np':>10} {'par/np':>8}   (genes/s)")
    for nind, nvar, L in shapes:
        FieldD = np.zeros((8, nvar))
        FieldD[0] = L
        FieldD[1] = -5.0
        FieldD[2] = 5.0
        FieldD[3] = np.arange(nvar) % 2
        FieldD[5:7] = 1
        FieldD[7] = (np.arange(nvar) % 3 == 0)
        Chrom = rng.integers(0, 2, size=(nind, nvar * L)).astype(np.int32)
        ref = numpy_decode(Chrom, FieldD)
        assert np.array_equal(bitdecode(Chrom, FieldD), ref)
        genes = Chrom.size
        t_np = timeit(lambda: numpy_decode(Chrom, FieldD))
        t_s = timeit(lambda: bitdecode(Chrom, FieldD))
        t_p = timeit(lambda: bitdecode(Chrom, FieldD, True))
        print(f"{f'{nind} x {nvar} x {L}':>20} {genes / t_np:12.3e} {genes / t_s:12.3e} "
              f"{genes / t_p:12.3e} {t_np / t_s:10.1f} {t_np / t_p:8.1f}")


if __name__ == "__main__":
    main()
