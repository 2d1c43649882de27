"""Topic mutation: the mutation operators against NumPy and pymoo.

diffjolt: differential-evolution mutation of an N x L real population on [-5, 5], every vector
drawn from the population (rand/1: Xr0 + 0.5 * (Xr1 - Xr2); rand/2 adds 0.5 * (Xr3 - Xr4)),
truncation repair. Peers: a vectorised NumPy mutation with one reused Generator (each vector a
row other than the target's, the vectors not kept distinct from one another, then a clip);
pymoo's DE mating (Variant rand/1/bin with fixed F and CR, on a Population made beforehand: its
distinct draws, the differential, its random repair, then binomial crossover and its
polynomial mutation) and, for the comparable share of it, its donor step alone
(fast_fill_random, de_differential, repair_random_init).

curvejolt and belljolt: polynomial (index 20) and Gaussian (sigma a sixth of the range)
mutation of an N x L real population on [-5, 5], each gene with probability 1/L, truncation
repair. Peers: pymoo's PM (its _do on the matrix, the same per-gene probability and index);
DEAP's mutPolynomialBounded and mutGaussian over the rows as lists (they change their
argument in place: no copies); a vectorised NumPy Gaussian mutation and clip with one reused
Generator.

flatjolt and breedjolt: uniform and breeder mutation, same population and probability. Peer:
a vectorised NumPy mutation that resets each hit gene uniformly within its bounds (the
cheapest per-gene mutation NumPy can do). Run alone: python bench/mutation.py
"""
import sys
import types
from functools import partial

import numpy as np

import suite
from peers import deap_tools, pymoo
from orvalin.core import belljolt, breedjolt, curvejolt, diffjolt, flatjolt

SIZES = [(1000, 30), (10000, 30)]


def numpy_de(rng, X, lb, ub, pairs):
    """Xr0 + 0.5 * sum of the pairs' differences, each vector a row other than the target's."""
    n = len(X)
    target = np.arange(n)

    def other():
        r = rng.integers(0, n - 1, n)
        return r + (r >= target)

    V = X[other()]
    for _ in range(pairs):
        V += 0.5 * (X[other()] - X[other()])
    return np.clip(V, lb, ub, out=V)


def cases():
    yield from de_cases()
    yield from real_cases()


def de_cases():
    rng = np.random.default_rng(2)
    if pymoo:
        from pymoo.algorithms.soo.nonconvex.de import Variant, de_differential
        from pymoo.core.population import Population
        from pymoo.core.problem import Problem
        from pymoo.operators.control import NoParameterControl
        from pymoo.operators.repair.bounds_repair import repair_random_init
        from pymoo.operators.selection.rnd import fast_fill_random
    for n, L in SIZES:
        size = f"{n}x{L}"
        lb, ub = np.full(L, -5.0), np.full(L, 5.0)
        X = rng.uniform(-5, 5, (n, L))
        FieldDR = np.vstack([lb, ub, np.zeros(L)])

        peers = [suite.Peer("NumPy rand/1 + clip", partial(numpy_de, rng, X, lb, ub, 1))]
        if pymoo:
            problem = Problem(n_var=L, xl=lb, xu=ub)
            pop = Population.new("X", X)
            algorithm = types.SimpleNamespace(random_state=np.random.default_rng(3))
            variant = Variant(selection="rand", n_diffs=1, F=0.5, crossover="bin", CR=0.9,
                              control=NoParameterControl)
            peers.append(suite.Peer("pymoo DE mating (rand/1/bin)",
                                    partial(variant.do, problem, pop, n, algorithm=algorithm)))

            def pymoo_donor():
                P = np.full((n, 3), -1)
                fast_fill_random(P, n, columns=range(3), Xp=np.arange(n)[:, None],
                                 random_state=algorithm.random_state)
                XX = np.swapaxes(X[P], 0, 1)
                Xp = de_differential(XX, np.full(n, 0.5), np.zeros(n, bool),
                                     random_state=algorithm.random_state)
                return repair_random_init(Xp, XX[0], lb, ub, random_state=algorithm.random_state)

            peers.append(suite.Peer("pymoo DE donor step", pymoo_donor))
        yield suite.Case("diffjolt rand/1", size,
                         partial(diffjolt.diffjolt, "RI", X, FieldDR, None, 0.5, 1),
                         partial(diffjolt.diffjolt, "RI", X, FieldDR, None, 0.5, 1, None, True),
                         peers, 3 * n)

        peers = [suite.Peer("NumPy rand/2 + clip", partial(numpy_de, rng, X, lb, ub, 2))]
        yield suite.Case("diffjolt rand/2", size,
                         partial(diffjolt.diffjolt, "RI", X, FieldDR, [None] * 5, 0.5, 1),
                         partial(diffjolt.diffjolt, "RI", X, FieldDR, [None] * 5, 0.5, 1, None,
                                 True),
                         peers, 5 * n)


def deap_rows(rows, mut, *args):
    """mut over every row (a list it changes in place)."""
    for r in rows:
        mut(r, *args)
    return rows


def numpy_gauss(rng, X, lb, ub, pm, sigma):
    """Each gene with probability pm moved by a normal deviate of sigma, then clipped."""
    hit = rng.random(X.shape) < pm
    V = X + hit * rng.normal(0.0, sigma, X.shape)
    return np.clip(V, lb, ub, out=V)


def numpy_reset(rng, X, lb, ub, pm):
    """Each gene with probability pm drawn anew, uniformly within its bounds."""
    hit = rng.random(X.shape) < pm
    return np.where(hit, rng.uniform(lb, ub, X.shape), X)


def real_cases():
    rng = np.random.default_rng(4)
    if pymoo:
        from pymoo.core.problem import Problem
        from pymoo.operators.mutation.pm import PM
    n, L = 10**4, 30
    size = f"{n}x{L}"
    lb, ub = np.full(L, -5.0), np.full(L, 5.0)
    X = rng.uniform(-5, 5, (n, L))
    FieldDR = np.vstack([lb, ub, np.zeros(L)])
    pm, sigma = 1.0 / L, 10.0 / 6
    draws = n * (L + 1)  # a coin per gene, about one more number per mutated gene

    peers = []
    if pymoo:
        problem = Problem(n_var=L, xl=lb, xu=ub)
        peers.append(suite.Peer("pymoo PM", partial(PM(prob_var=pm, eta=20)._do, problem, X,
                                                    random_state=rng)))
    if deap_tools:
        peers.append(suite.Peer("DEAP mutPolynomialBounded", partial(
            deap_rows, X.tolist(), deap_tools.mutPolynomialBounded, 20.0, -5.0, 5.0, pm)))
    yield suite.Case("curvejolt", size, partial(curvejolt.curvejolt, "RI", X, FieldDR),
                     partial(curvejolt.curvejolt, "RI", X, FieldDR, None, 20, 1, True), peers,
                     draws)

    peers = [suite.Peer("NumPy normal + clip", partial(numpy_gauss, rng, X, lb, ub, pm, sigma))]
    if deap_tools:
        peers.append(suite.Peer("DEAP mutGaussian", partial(
            deap_rows, X.tolist(), deap_tools.mutGaussian, 0.0, sigma, pm)))
    yield suite.Case("belljolt", size, partial(belljolt.belljolt, "RI", X, FieldDR),
                     partial(belljolt.belljolt, "RI", X, FieldDR, None, False, False, 1, True),
                     peers, draws)

    peers = [suite.Peer("NumPy uniform reset", partial(numpy_reset, rng, X, lb, ub, pm))]
    yield suite.Case("flatjolt", size, partial(flatjolt.flatjolt, "RI", X, FieldDR),
                     partial(flatjolt.flatjolt, "RI", X, FieldDR, None, False, False, 1, True),
                     peers, draws)
    yield suite.Case("breedjolt", size, partial(breedjolt.breedjolt, "RI", X, FieldDR),
                     partial(breedjolt.breedjolt, "RI", X, FieldDR, None, None, None, 1, True),
                     peers, draws)


if __name__ == "__main__":
    sys.exit(suite.main(["mutation"], ["mutation"] + sys.argv[1:]))
