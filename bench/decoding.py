"""Topic decoding: bitdecode against a vectorised NumPy decoder of the same mapping.

The chromosomes mix binary and Gray segments, real and integer variables; NumPy decodes each
segment by a dot product with the powers of two (after a running XOR for Gray segments), and
its result must equal ours. Neither DEAP nor pymoo has a binary decoder. Run alone:
python bench/decoding.py
"""
import sys
from functools import partial

import numpy as np

import suite
from orvalin.core.bitdecode import bitdecode

SHAPES = [(1000, 10, 20), (10000, 30, 20), (100000, 10, 31), (20000, 200, 12)]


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


def cases():
    rng = np.random.default_rng(0)
    for nind, nvar, L in SHAPES:
        FieldD = np.zeros((8, nvar))
        FieldD[0] = L
        FieldD[1] = -5.0
        FieldD[2] = 5.0
        FieldD[3] = np.arange(nvar) % 2
        FieldD[5:7] = 1
        FieldD[7] = (np.arange(nvar) % 3 == 0)
        Chrom = rng.integers(0, 2, size=(nind, nvar * L)).astype(np.int32)
        yield suite.Case("bitdecode", f"{nind}x{nvar}x{L}b", partial(bitdecode, Chrom, FieldD),
                         partial(bitdecode, Chrom, FieldD, True),
                         [suite.Peer("NumPy dot with 2^k", partial(numpy_decode, Chrom, FieldD),
                                     same=True)])


if __name__ == "__main__":
    sys.exit(suite.main(["decoding"], ["decoding"] + sys.argv[1:]))
