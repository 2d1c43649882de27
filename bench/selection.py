"""Topic selection: tour, wheelpick and spokepick against NumPy, DEAP and pymoo.

N = Nsel at each size, fitness uniform on [0.01, 1.01). Peers: NumPy with one reused
Generator (a tournament of two from int32 integers and np.where; roulette and universal
sampling by searchsorted on the cumulative sum), DEAP's selections on a list of individuals
made beforehand, pymoo's TournamentSelection returning indices (to_pop=False) with a
vectorised comparison. DEAP's roulette and universal sampling scan the population for every
pick (N * Nsel steps in Python), so they run at the smallest size only. Run alone:
python bench/selection.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_classes, deap_tools, pymoo
from orvalin.core import spokepick, tour, wheelpick

SIZES = [10**3, 10**4, 10**5]
SLOW_PEER_LIMIT = 10**3  # DEAP's O(N * Nsel) selections


def deap_population(fit):
    ind = deap_classes()
    pop = []
    for f in fit.ravel():
        i = ind([0])
        i.fitness.values = (float(f),)
        pop.append(i)
    return pop


def cases():
    rng = np.random.default_rng(0)
    if pymoo:
        from pymoo.core.population import Population
        from pymoo.operators.selection.tournament import TournamentSelection
    for n in SIZES:
        size = f"N={n}"
        fit = rng.random((n, 1)) + 0.01
        f = fit.ravel()
        pop = deap_population(fit) if deap_tools else None

        def numpy_tour():
            a = rng.integers(0, n, (2, n), dtype=np.int32)
            return np.where(f[a[0]] >= f[a[1]], a[0], a[1])

        peers = [suite.Peer("NumPy integers + where", numpy_tour)]
        if deap_tools:
            peers.append(suite.Peer("DEAP selTournament",
                                    partial(deap_tools.selTournament, pop, n, 2)))
        if pymoo:
            def compare(pop, P, **kwargs):
                a, b = P[:, 0], P[:, 1]
                return np.where(f[a] >= f[b], a, b)

            moo_pop = Population.new("F", -fit)
            peers.append(suite.Peer("pymoo TournamentSelection", partial(
                TournamentSelection(func_comp=compare, pressure=2).do, None, moo_pop, n, 1,
                to_pop=False, random_state=rng)))
        yield suite.Case("tour", size, partial(tour.tour, fit, n, 2),
                         partial(tour.tour, fit, n, 2, True), peers, 2 * n)

        def numpy_roulette():
            cum = np.cumsum(f)
            return np.searchsorted(cum, rng.random(n) * cum[-1])

        peers = [suite.Peer("NumPy searchsorted", numpy_roulette)]
        if deap_tools and n <= SLOW_PEER_LIMIT:
            peers.append(suite.Peer("DEAP selRoulette", partial(deap_tools.selRoulette, pop, n)))
        yield suite.Case("wheelpick", size, partial(wheelpick.wheelpick, fit, n),
                         partial(wheelpick.wheelpick, fit, n, None, True), peers, n)

        def numpy_sus():
            cum = np.cumsum(f)
            step = cum[-1] / n
            return np.searchsorted(cum, np.arange(n) * step + rng.random() * step)

        peers = [suite.Peer("NumPy searchsorted", numpy_sus)]
        if deap_tools and n <= SLOW_PEER_LIMIT:
            peers.append(suite.Peer("DEAP selStochasticUniversalSampling",
                                    partial(deap_tools.selStochasticUniversalSampling, pop, n)))
        # one draw per call: no bare rand() loop
        yield suite.Case("spokepick", size, partial(spokepick.spokepick, fit, n),
                         partial(spokepick.spokepick, fit, n, None, True), peers)


if __name__ == "__main__":
    sys.exit(suite.main(["selection"], ["selection"] + sys.argv[1:]))
