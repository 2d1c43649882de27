"""Topic blend: the real-valued recombinations against DEAP and pymoo.

N = 10^4 rows of L = 30 genes uniform on [-5, 5], every pair recombined (rate 1). Peers:
pymoo's SBX (its _do on the two halves of the population as parents, prob_var 0.5 like our
per-gene choice, eta 20); DEAP's cxSimulatedBinaryBounded (eta 20, bounds [-5, 5]) and
cxBlend (alpha 0.25, the factor range of intermediate recombination) over the pairs of a
fresh copy of the population as lists (they change their arguments); NumPy's one-shot
intermediate and line recombination with one reused Generator. Run alone:
python bench/blend.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_tools, pymoo
from orvalin.core import bellblend, midblend, rayblend, spreadblend

SIZES = [(10**4, 30)]


def deap_pairs(rows, cx, *args):
    """cx over the pairs (i, i + N/2) of fresh list copies of the rows."""
    pop = [list(r) for r in rows]
    half = len(pop) // 2
    for a, b in zip(pop[:half], pop[half:]):
        cx(a, b, *args)
    return pop


def cases():
    rng = np.random.default_rng(2)
    if pymoo:
        from pymoo.core.problem import Problem
        from pymoo.operators.crossover.sbx import SBX
    for n, L in SIZES:
        size = f"{n}x{L}"
        X = rng.uniform(-5.0, 5.0, (n, L))
        rows = X.tolist()
        half = n // 2
        pairs_draws = half * (1 + 2 * L)  # coin, then about two numbers per gene

        peers = []
        if pymoo:
            problem = Problem(n_var=L, xl=np.full(L, -5.0), xu=np.full(L, 5.0))
            parents = np.stack([X[:half], X[half:]])
            peers.append(suite.Peer("pymoo SBX", partial(
                SBX(prob_var=0.5, eta=20)._do, problem, parents, random_state=rng)))
        if deap_tools:
            peers.append(suite.Peer("DEAP cxSimulatedBinaryBounded", partial(
                deap_pairs, rows, deap_tools.cxSimulatedBinaryBounded, 20.0, -5.0, 5.0)))
        yield suite.Case("spreadblend", size, partial(spreadblend.spreadblend, X, 1.0),
                         partial(spreadblend.spreadblend, X, 1.0, False, 20, True), peers,
                         pairs_draws)

        peers = []
        if deap_tools:
            peers.append(suite.Peer("DEAP cxBlend", partial(
                deap_pairs, rows, deap_tools.cxBlend, 0.25)))
        yield suite.Case("bellblend", size, partial(bellblend.bellblend, X, 1.0),
                         partial(bellblend.bellblend, X, 1.0, False, None, True), peers,
                         pairs_draws)

        def numpy_intermediate():
            p1, p2 = X[:half], X[half:]
            a = rng.random((2, half, L)) * 1.5 - 0.25
            return np.vstack([a[0] * (p2 - p1) + p1, a[1] * (p2 - p1) + p1])

        peers = [suite.Peer("NumPy random", numpy_intermediate)]
        if deap_tools:
            peers.append(suite.Peer("DEAP cxBlend", partial(
                deap_pairs, rows, deap_tools.cxBlend, 0.25)))
        yield suite.Case("midblend", size, partial(midblend.midblend, X, 1.0),
                         partial(midblend.midblend, X, 1.0, False, None, True), peers,
                         half * (1 + 2 * L))

        def numpy_line():
            p1, p2 = X[:half], X[half:]
            a = rng.random((2, half, 1)) * 1.5 - 0.25
            return np.vstack([a[0] * (p2 - p1) + p1, a[1] * (p2 - p1) + p1])

        yield suite.Case("rayblend", size, partial(rayblend.rayblend, X, 1.0),
                         partial(rayblend.rayblend, X, 1.0, False, None, True),
                         [suite.Peer("NumPy random", numpy_line)], half * 3)


if __name__ == "__main__":
    sys.exit(suite.main(["blend"], ["blend"] + sys.argv[1:]))
