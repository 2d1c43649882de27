"""Topic weigh: peakweigh and penaltyweigh against pymoo and pygmo; adaptweigh and randweigh
beside NumPy.

N = 10^4 individuals of M = 3 objectives, uniform on [0, 1); 100 weight vectors (positive,
summing to 1), individual i taking vector i mod 100; the ideal point given (the column minima),
so that every implementation measures the same distances. Peers: pymoo's Tchebicheff and PBI
decompositions (theta 5) on the same rows; pygmo's decompose_objectives, which takes one
individual per call ("tchebycheff", "bi" with its fixed theta 5), in a Python loop. The second
size is one individual against all 100 vectors. adaptweigh and randweigh have no peer library:
they run beside the same formulas in NumPy (adaptweigh's output must equal it). Run alone:
python bench/weigh.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import pygmo, pymoo
from orvalin.core import adaptweigh, peakweigh, penaltyweigh, randweigh

N, M, K = 10**4, 3, 100


def numpy_adaptive(ObjV):
    zp, zm = ObjV.max(0), ObjV.min(0)
    weight = ((ObjV - zm) / (zp - zm + 0.1)).sum(0)
    return (weight * ObjV).sum(axis=1, keepdims=True)


def numpy_random(ObjV, rng):
    r = rng.random(ObjV.shape[1])
    return ((r / r.sum()) * ObjV).sum(axis=1, keepdims=True)


def cases():
    rng = np.random.default_rng(0)
    if pymoo:
        from pymoo.decomposition.pbi import PBI
        from pymoo.decomposition.tchebicheff import Tchebicheff
    vectors = rng.random((K, M)) + 0.05
    vectors /= vectors.sum(1, keepdims=True)
    ObjV = rng.random((N, M))
    for size, F, W in ((f"N={N}, {K} vectors", ObjV, vectors[np.arange(N) % K]),
                       (f"N=1, {K} vectors", ObjV[:1], vectors)):
        z = ObjV.min(0)
        for op, fn, moo, gmo in (("peakweigh", peakweigh.peakweigh, "Tchebicheff", "tchebycheff"),
                                 ("penaltyweigh", penaltyweigh.penaltyweigh, "PBI", "bi")):
            peers = []
            if pymoo:
                decomposition = Tchebicheff() if moo == "Tchebicheff" else PBI(theta=5)
                peers.append(suite.Peer(f"pymoo {moo}", partial(decomposition.do, F, W,
                                                                utopian_point=z)))
            if pygmo:
                rows = [F[0]] * len(W) if len(F) == 1 else list(F)

                def gmo_loop(rows=rows, W=W, method=gmo):
                    return [pygmo.decompose_objectives(f, w, z, method)[0]
                            for f, w in zip(rows, W)]

                peers.append(suite.Peer(f"pygmo decompose_objectives {gmo}", gmo_loop))
            # both calls name Parallel: a keyword costs the same in each
            yield suite.Case(op, size, partial(fn, F, W, z, Parallel=False),
                             partial(fn, F, W, z, Parallel=True), peers, main=len(F) > 1)
    yield suite.Case("adaptweigh", f"N={N}, M={M}", partial(adaptweigh.adaptweigh, ObjV), None,
                     [suite.Peer("NumPy formula", partial(numpy_adaptive, ObjV), same=True)])
    yield suite.Case("randweigh", f"N={N}, M={M}", partial(randweigh.randweigh, ObjV), None,
                     [suite.Peer("NumPy formula", partial(numpy_random, ObjV, rng))])


if __name__ == "__main__":
    sys.exit(suite.main(["weigh"], ["weigh"] + sys.argv[1:]))
