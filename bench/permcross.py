"""Topic permcross: mapcross and ordercross against DEAP and pymoo.

N = 10^4 permutations of 0 .. L-1 (L = 100), every pair crossed (XOVR 1): row i with row
i + N/2, both children. Peers: DEAP's cxPartialyMatched and cxOrdered over the N/2 pairs of
lists (in place, on lists made beforehand), pymoo's OrderCrossover over the same pairs (pymoo
has no partially matched crossover). mapcross is timed with its segment method (Method 1) and
its position-wise method (Method 2). Run alone: python bench/permcross.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_tools, pymoo
from orvalin.core import mapcross, ordercross

SIZES = [(10**4, 100)]


def cases():
    rng = np.random.default_rng(0)
    if pymoo:
        from pymoo.operators.crossover.ox import OrderCrossover
    for n, L in SIZES:
        size = f"{n}x{L}"
        P = np.array([rng.permutation(L) for _ in range(n)], dtype=np.int32)
        half = n // 2
        pairs = [(list(map(int, P[i])), list(map(int, P[i + half]))) for i in range(half)]

        def deap_all(cx):
            for a, b in pairs:
                cx(a, b)

        peers = []
        if deap_tools:
            peers.append(suite.Peer("DEAP cxPartialyMatched",
                                    partial(deap_all, deap_tools.cxPartialyMatched)))
        for method in (1, 2):
            yield suite.Case(f"mapcross M{method}", size,
                             partial(mapcross.mapcross, P, 1.0, False, method),
                             partial(mapcross.mapcross, P, 1.0, False, method, True), peers,
                             half * (3 if method == 1 else L))

        peers = []
        if deap_tools:
            peers.append(suite.Peer("DEAP cxOrdered", partial(deap_all, deap_tools.cxOrdered)))
        if pymoo:
            X = np.stack([P[:half], P[half:]]).astype(int)
            peers.append(suite.Peer("pymoo OrderCrossover",
                                    partial(OrderCrossover()._do, None, X, random_state=rng)))
        yield suite.Case("ordercross", size, partial(ordercross.ordercross, P, 1.0),
                         partial(ordercross.ordercross, P, 1.0, False, True), peers, half * 3)


if __name__ == "__main__":
    sys.exit(suite.main(["permcross"], ["permcross"] + sys.argv[1:]))
