"""Topic sorting: frontsorttree, frontsortseq, frontsortcull and elbowroom against moocore,
pymoo, pygmo and DEAP.

N individuals, M objectives, three kinds of input: uniform on [0, 1); duplicate-heavy (every
objective one of four values, so few distinct rows and many ties); one front (rows on the plane
where the objectives sum to 1, none dominating another). Sorts: moocore's pareto_rank, pymoo's
NonDominatedSorting returning ranks, pygmo's fast_non_dominated_sorting and DEAP's
sortLogNondominated on a list of individuals made beforehand (all individuals sorted). pygmo's
sort compares every pair (N^2 steps) and DEAP's runs in Python, so they run up to the sizes
given below, and pymoo up to its own limit on the duplicate-heavy and one-front inputs.
Crowding (uniform input, up to five objectives): the distances of every front of the levels our
sort gives, by pymoo's calc_crowding_distance and DEAP's assignCrowdingDist front by front. A
peer that is not installed is left out. Run alone: python bench/sorting.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_base, deap_creator, deap_tools, pymoo
from orvalin.core import elbowroom, frontsortcull, frontsortseq, frontsorttree

try:
    import moocore
except ImportError:
    moocore = None
try:
    import pygmo
except ImportError:
    pygmo = None

SIZES = [10**3, 10**4, 5 * 10**4]
OBJECTIVES = [2, 3, 5, 8, 10]
CROWDING = [2, 3, 5]       # M: the crowding rows
KINDS = {                  # the other inputs: their objective counts
    "duplicate-heavy": [3, 5, 8, 10],
    "one front": [3, 5, 8, 10],
}
PYGMO_LIMIT = 10**4        # N: pygmo compares every pair
DEAP_LIMIT = 15 * 10**4    # N * M: DEAP sorts in Python
PYMOO_LIMIT = 10**4        # N: pymoo on the duplicate-heavy and one-front inputs


def objectives(kind, n, m, rng):
    if kind == "uniform":
        return rng.random((n, m))
    if kind == "duplicate-heavy":
        return rng.integers(0, 4, (n, m)).astype(float)
    X = rng.random((n, m)) + 0.01
    return X / X.sum(1, keepdims=True)


def deap_population(X):
    M = X.shape[1]
    name = f"SortIndividual{M}"
    if not hasattr(deap_creator, name):
        deap_creator.create(f"SortFitness{M}", deap_base.Fitness, weights=(-1.0,) * M)
        deap_creator.create(name, list, fitness=getattr(deap_creator, f"SortFitness{M}"))
    ind = getattr(deap_creator, name)
    pop = []
    for row in X:
        i = ind(row)
        i.fitness.values = tuple(row)
        pop.append(i)
    return pop


def sort_peers(X, pop, pymoo_too=True):
    n, m = X.shape
    peers = []
    if moocore:
        peers.append(suite.Peer("moocore pareto_rank", partial(moocore.pareto_rank, X)))
    if pymoo and pymoo_too:
        from pymoo.util.nds.non_dominated_sorting import NonDominatedSorting
        peers.append(suite.Peer("pymoo NonDominatedSorting", partial(
            NonDominatedSorting().do, X, return_rank=True)))
    if pygmo and n <= PYGMO_LIMIT:
        peers.append(suite.Peer("pygmo fast_non_dominated_sorting",
                                partial(pygmo.fast_non_dominated_sorting, X)))
    if pop is not None:
        peers.append(suite.Peer("DEAP sortLogNondominated",
                                partial(deap_tools.sortLogNondominated, pop, n)))
    return peers


def crowding_peers(X, levels, pop):
    fronts = [np.flatnonzero(levels == f) for f in np.unique(levels)]
    peers = []
    if pymoo:
        from pymoo.operators.survival.rank_and_crowding.metrics import calc_crowding_distance

        def pymoo_crowding():
            dis = np.empty(len(X))
            for idx in fronts:
                dis[idx] = calc_crowding_distance(X[idx])
            return dis

        peers.append(suite.Peer("pymoo calc_crowding_distance", pymoo_crowding))
    if pop is not None:
        groups = [[pop[i] for i in idx] for idx in fronts]

        def deap_crowding():
            for g in groups:
                deap_tools.emo.assignCrowdingDist(g)

        peers.append(suite.Peer("DEAP assignCrowdingDist", deap_crowding))
    return peers


SORTS = (("frontsorttree", frontsorttree.frontsorttree),
         ("frontsortseq", frontsortseq.frontsortseq),
         ("frontsortcull", frontsortcull.frontsortcull))


def cases():
    rng = np.random.default_rng(0)
    for n in SIZES:
        for m in OBJECTIVES:
            size = f"N={n} M={m}"
            X = objectives("uniform", n, m, rng)
            pop = deap_population(X) if deap_tools and n * m <= DEAP_LIMIT else None
            peers = sort_peers(X, pop)
            for module, fn in SORTS:
                yield suite.Case(module, size, partial(fn, X), None, peers)
            if m in CROWDING:
                levels = frontsorttree.frontsorttree(X)[0]
                yield suite.Case("elbowroom", size, partial(elbowroom.elbowroom, X, levels),
                                 partial(elbowroom.elbowroom, X, levels, False, True),
                                 crowding_peers(X, levels, pop))
    for kind, counts in KINDS.items():
        for n in SIZES:
            for m in counts:
                X = objectives(kind, n, m, rng)
                pop = deap_population(X) if deap_tools and n * m <= DEAP_LIMIT else None
                peers = sort_peers(X, pop, n <= PYMOO_LIMIT)
                for module, fn in SORTS:
                    yield suite.Case(module, f"N={n} M={m} {kind}", partial(fn, X), None, peers)


if __name__ == "__main__":
    sys.exit(suite.main(["sorting"], ["sorting"] + sys.argv[1:]))
