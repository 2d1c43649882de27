"""Topic crossover: the crossover family in pairing mode against pymoo and DEAP.

N = 10^4 individuals of L = 100 genes, float64 and int32, every pair crossed (XOVR 1; 0.7 for
exponential and binomial crossover, 0.5 for uniform crossover and discrete recombination).
Peers: pymoo's single-point, two-point, exponential, binomial and uniform crossovers through
their _do on the (2, N/2, L) parent array; DEAP's cxOnePoint/cxTwoPoint/cxUniform on each pair
of list individuals in turn (in place). Run alone:
python bench/crossover.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_tools, pymoo
from orvalin.core import (coincross, evencross, mixcutcross, mixstreakcross, onecutcross,
                          pickblend, streakcross, twocutcross)

N, L = 10**4, 100


def deap_pairs(fn, pop, *args):
    def run():
        half = len(pop) // 2
        for i in range(half):
            fn(pop[i], pop[i + half], *args)
    return run


def cases():
    rng = np.random.default_rng(2)
    if pymoo:
        from pymoo.core.problem import Problem
        from pymoo.operators.crossover.binx import BinomialCrossover
        from pymoo.operators.crossover.expx import ExponentialCrossover
        from pymoo.operators.crossover.ux import UniformCrossover
        from pymoo.operators.crossover.pntx import SinglePointCrossover, TwoPointCrossover
        problem = Problem(n_var=L, xl=0, xu=1)
    for dtype in (np.float64, np.int32):
        X = (rng.random((N, L)) * 1000).astype(dtype)
        size = f"N={N} L={L} {np.dtype(dtype).name}"
        parents = np.stack([X[: N // 2], X[N // 2:]])
        pop = X.tolist()
        table = [
            (onecutcross.onecutcross, 1.0, 2, "SinglePointCrossover", "cxOnePoint"),
            (twocutcross.twocutcross, 1.0, 3, "TwoPointCrossover", "cxTwoPoint"),
            (mixcutcross.mixcutcross, 1.0, 2 + L, None, None),
            (streakcross.streakcross, 0.7, 2, "ExponentialCrossover", None),
            (mixstreakcross.mixstreakcross, 0.7, 2 + L, None, None),
            (coincross.coincross, 0.7, L, "BinomialCrossover", None),
            (evencross.evencross, 0.5, L, "UniformCrossover", "cxUniform"),
            (pickblend.pickblend, 0.5, 2 * L, None, None),
        ]
        for fn, rate, draws, moo, deap in table:
            peers = []
            if pymoo and moo:
                op = {"SinglePointCrossover": SinglePointCrossover(),
                      "TwoPointCrossover": TwoPointCrossover(),
                      "ExponentialCrossover": ExponentialCrossover(prob_exp=rate),
                      "BinomialCrossover": BinomialCrossover(bias=rate),
                      "UniformCrossover": UniformCrossover()}[moo]
                peers.append(suite.Peer(f"pymoo {moo}", partial(op._do, problem, parents,
                                                                random_state=rng)))
            if deap_tools and deap:
                args = (rate,) if deap == "cxUniform" else ()
                peers.append(suite.Peer(f"DEAP {deap}",
                                        deap_pairs(getattr(deap_tools, deap), pop, *args)))
            yield suite.Case(fn.__name__, size, partial(fn, X, rate),
                             partial(fn, X, rate, False, None, True), peers, draws * (N // 2))


if __name__ == "__main__":
    sys.exit(suite.main(["crossover"], ["crossover"] + sys.argv[1:]))
