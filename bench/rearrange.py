"""Topic rearrange: the rearranging and bit-flip mutations against DEAP and pymoo.

N = 10^4 chromosomes of L = 100 genes. Bit flip: bitjolt with its default probability 1/L per
gene against DEAP's mutFlipBit (indpb 1/L, over lists made beforehand, in place) and pymoo's
BitflipMutation (prob_var 1/L, on a boolean matrix). Inversion: flipjolt on permutations, every
row mutating, any segment of two or more genes, against DEAP's mutInversion and pymoo's
InversionMutation (prob 1). Swap: tradejolt on permutations, every row trading two genes,
against DEAP's mutShuffleIndexes (indpb 1/L: one exchange per row on average). shovejolt and
orderjolt are timed alone (no peer has the same operator). Run alone: python bench/rearrange.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_tools, pymoo
from orvalin.core import bitjolt, flipjolt, orderjolt, shovejolt, tradejolt

SIZES = [(10**4, 100)]


def deap_all(op, lists, **kwargs):
    for ind in lists:
        op(ind, **kwargs)


def cases():
    rng = np.random.default_rng(0)
    if pymoo:
        from pymoo.operators.mutation.bitflip import BitflipMutation
        from pymoo.operators.mutation.inversion import InversionMutation
    for n, L in SIZES:
        size = f"{n}x{L}"
        B = rng.integers(0, 2, (n, L)).astype(np.int32)
        P = np.array([rng.permutation(L) for _ in range(n)], dtype=np.int32)
        FieldDR = np.array([[0.0] * L, [L - 1.0] * L, [1.0] * L])

        peers = []
        if deap_tools:
            lists = [list(map(int, row)) for row in B]
            peers.append(suite.Peer("DEAP mutFlipBit",
                                    partial(deap_all, deap_tools.mutFlipBit, lists, indpb=1 / L)))
        if pymoo:
            peers.append(suite.Peer("pymoo BitflipMutation",
                                    partial(BitflipMutation(prob_var=1 / L)._do, None,
                                            B.astype(bool), random_state=rng)))
        yield suite.Case("bitjolt", size, partial(bitjolt.bitjolt, "BG", B),
                         partial(bitjolt.bitjolt, "BG", B, None, None, True), peers, n * L)

        peers = []
        if deap_tools:
            lists = [list(map(int, row)) for row in P]
            peers.append(suite.Peer("DEAP mutInversion",
                                    partial(deap_all, deap_tools.mutInversion, lists)))
        if pymoo:
            peers.append(suite.Peer("pymoo InversionMutation",
                                    partial(InversionMutation(prob=1.0)._do, None, P.astype(int),
                                            random_state=rng)))
        yield suite.Case("flipjolt", size, partial(flipjolt.flipjolt, "P", P, FieldDR),
                         partial(flipjolt.flipjolt, "P", P, FieldDR, None, None, True), peers,
                         3 * n)

        peers = []
        if deap_tools:
            lists = [list(map(int, row)) for row in P]
            peers.append(suite.Peer("DEAP mutShuffleIndexes",
                                    partial(deap_all, deap_tools.mutShuffleIndexes, lists,
                                            indpb=1 / L)))
        yield suite.Case("tradejolt", size, partial(tradejolt.tradejolt, "P", P, FieldDR),
                         partial(tradejolt.tradejolt, "P", P, FieldDR, None, True), peers, 3 * n)

        yield suite.Case("shovejolt", size, partial(shovejolt.shovejolt, "P", P, FieldDR),
                         partial(shovejolt.shovejolt, "P", P, FieldDR, None, None, 0, True), [],
                         5 * n)
        yield suite.Case("orderjolt MutN=3", size,
                         partial(orderjolt.orderjolt, "P", P, FieldDR, 1.0, 3),
                         partial(orderjolt.orderjolt, "P", P, FieldDR, 1.0, 3, True), [], 7 * n)


if __name__ == "__main__":
    sys.exit(suite.main(["rearrange"], ["rearrange"] + sys.argv[1:]))
