"""Topic creation: the population creators against NumPy's Generator, DEAP and pymoo.

Every creator makes an Nind x Lind population on the bounds [-5, 5] (spawnmixed: even columns
real, odd columns integer; spawnorders: permutations of 0..Lind-1). The peers build the same
kind of population: NumPy with one reused Generator, DEAP with its initialisers and Python's
random (smallest size only: it runs one Python call per gene), pymoo with its samplings' _do
(the array, without a Population). Run alone: python bench/creation.py
"""
import random
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_classes, deap_tools, pymoo
from orvalin.core import spawnbits, spawnints, spawnmixed, spawnorders, spawnreals

SIZES = [(100, 100), (1000, 1000)]
DEAP_LIMIT = 10**4  # genes


def deap_population(attrs, nind):
    """DEAP's idiom: an individual cycles through one initialiser per gene."""
    ind = deap_classes()
    return lambda: deap_tools.initRepeat(list, partial(deap_tools.initCycle, ind, attrs), nind)


def cases():
    rng = np.random.default_rng(1)
    if pymoo:
        from pymoo.core.problem import Problem
        from pymoo.operators.sampling.rnd import (BinaryRandomSampling, FloatRandomSampling,
                                                  IntegerRandomSampling,
                                                  PermutationRandomSampling)
    for nind, lind in SIZES:
        size = f"{nind}x{lind}"
        genes = nind * lind
        lb, ub = np.full(lind, -5.0), np.full(lind, 5.0)
        kinds = np.arange(lind) % 2
        FieldDR = np.vstack([lb, ub, kinds])
        real = np.vstack([lb, ub, np.zeros(lind)])
        ints = np.vstack([lb, ub, np.ones(lind)])
        perm = np.vstack([np.zeros(lind), np.full(lind, lind - 1.0), np.ones(lind)])
        with_deap = deap_tools is not None and genes <= DEAP_LIMIT
        problem = Problem(n_var=lind, xl=lb, xu=ub) if pymoo else None

        # spawnmixed: integer genes uniform over the widened range, then rounded
        lo = lb - 0.499999 * kinds
        span = ub - lb + 0.999998 * kinds
        is_int = kinds == 1

        def numpy_mixed():
            x = lo + span * rng.random((nind, lind))
            return np.where(is_int, np.round(x), x)

        peers = [suite.Peer("NumPy random + round", numpy_mixed)]
        if with_deap:
            attrs = [partial(random.uniform, -5.0, 5.0) if k == 0 else
                     partial(random.randint, -5, 5) for k in kinds]
            peers.append(suite.Peer("DEAP initCycle", deap_population(attrs, nind)))
        yield suite.Case("spawnmixed", size, partial(spawnmixed.spawnmixed, nind, FieldDR),
                         partial(spawnmixed.spawnmixed, nind, FieldDR, True), peers, genes)

        peers = [suite.Peer("NumPy random", lambda: lb + (ub - lb) * rng.random((nind, lind)))]
        if with_deap:
            attrs = [partial(random.uniform, -5.0, 5.0)] * lind
            peers.append(suite.Peer("DEAP initCycle", deap_population(attrs, nind)))
        if pymoo:
            peers.append(suite.Peer("pymoo FloatRandomSampling", partial(
                FloatRandomSampling()._do, problem, nind, random_state=rng)))
        yield suite.Case("spawnreals", size, partial(spawnreals.spawnreals, nind, real),
                         partial(spawnreals.spawnreals, nind, real, True), peers, genes)

        lo_i, hi_i = lb.astype(np.int32), ub.astype(np.int32) + 1
        peers = [suite.Peer("NumPy integers",
                            lambda: rng.integers(lo_i, hi_i, (nind, lind), dtype=np.int32))]
        if with_deap:
            attrs = [partial(random.randint, -5, 5)] * lind
            peers.append(suite.Peer("DEAP initCycle", deap_population(attrs, nind)))
        if pymoo:
            peers.append(suite.Peer("pymoo IntegerRandomSampling", partial(
                IntegerRandomSampling()._do, problem, nind, random_state=rng)))
        yield suite.Case("spawnints", size, partial(spawnints.spawnints, nind, ints),
                         partial(spawnints.spawnints, nind, ints, True), peers, genes)

        rows = np.tile(np.arange(lind, dtype=np.int32), (nind, 1))
        peers = [suite.Peer("NumPy permuted", lambda: rng.permuted(rows, axis=1))]
        if with_deap:
            ind = deap_classes()
            sample = partial(random.sample, range(lind), lind)
            peers.append(suite.Peer("DEAP initIterate", partial(
                deap_tools.initRepeat, list, partial(deap_tools.initIterate, ind, sample), nind)))
        if pymoo:
            peers.append(suite.Peer("pymoo PermutationRandomSampling", partial(
                PermutationRandomSampling()._do, problem, nind, random_state=rng)))
        yield suite.Case("spawnorders", size, partial(spawnorders.spawnorders, nind, perm),
                         partial(spawnorders.spawnorders, nind, perm, True), peers, genes)

        peers = [suite.Peer("NumPy integers", lambda: rng.integers(0, 2, (nind, lind)))]
        if with_deap:
            attrs = [partial(random.randint, 0, 1)] * lind
            peers.append(suite.Peer("DEAP initCycle", deap_population(attrs, nind)))
        if pymoo:
            peers.append(suite.Peer("pymoo BinaryRandomSampling", partial(
                BinaryRandomSampling()._do, problem, nind, random_state=rng)))
        # NumPy's global generator draws the genes: no bare rand() loop
        yield suite.Case("spawnbits", size, partial(spawnbits.spawnbits, nind, lind), None,
                         peers)


if __name__ == "__main__":
    sys.exit(suite.main(["creation"], ["creation"] + sys.argv[1:]))
