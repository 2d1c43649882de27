"""Selection timings: tour, wheelpick and spokepick against peer libraries.

Run by hand: python bench/selection.py
Prints the time of each operator and of its peers at N = Nsel = 10^3, 10^4, 10^5, and the
ratio peer time / our time (above 1: ours is faster). Peers that are not installed are skipped
(pip install ".[bench]").
"""
import random
import timeit

import numpy as np

from orvalin.core import spokepick, tour, wheelpick

try:
    from deap import base, creator, tools
except ImportError:
    tools = None

try:
    from pymoo.core.population import Population
    from pymoo.operators.selection.tournament import TournamentSelection
except ImportError:
    TournamentSelection = None


# DEAP's roulette and universal sampling scan the population per pick (O(N * Nsel)): at
# N = 10^5 one call takes the better part of an hour, so they stop at 10^4.
SLOW_PEER_LIMIT = 10**4


def best_time(fn, budget=0.5):
    """Best time of one call, repeating within about `budget` seconds."""
    number, elapsed = 1, timeit.timeit(fn, number=1)
    if elapsed > 1.0:  # a slow peer: one call is enough
        return elapsed
    while True:
        elapsed = timeit.timeit(fn, number=number)
        if elapsed > 0.05 or number >= 1 << 16:
            break
        number *= 4
    repeat = max(3, min(20, int(budget / max(elapsed, 1e-9))))
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number


def deap_population(fit):
    if not hasattr(creator, "BenchFitness"):
        creator.create("BenchFitness", base.Fitness, weights=(1.0,))
        creator.create("BenchIndividual", list, fitness=creator.BenchFitness)
    pop = []
    for f in fit.ravel():
        ind = creator.BenchIndividual([0])
        ind.fitness.values = (float(f),)
        pop.append(ind)
    return pop


def pymoo_tournament(fit):
    values = fit.ravel()

    def compare(pop, P, **kwargs):
        a, b = P[:, 0], P[:, 1]
        return np.where(values[a] >= values[b], a, b)

    selection = TournamentSelection(func_comp=compare, pressure=2)
    pop = Population.new("F", -fit)
    return lambda: selection.do(None, pop, len(values), 1)


def numpy_roulette(fit):
    f = fit.ravel()
    n = len(f)

    def run():
        cum = np.cumsum(f)
        return np.searchsorted(cum, np.random.rand(n) * cum[-1])

    return run


def report(name, ours, peers):
    line = f"  {name:<10} {ours * 1e3:10.3f} ms"
    for peer, t in peers:
        line += f" | {peer} {t * 1e3:10.3f} ms  x{t / ours:8.1f}"
    print(line)


def main():
    rng = np.random.RandomState(0)
    random.seed(0)
    for n in (10**3, 10**4, 10**5):
        fit = rng.rand(n, 1) + 0.01
        print(f"N = Nsel = {n}")
        pop = deap_population(fit) if tools else None

        peers = []
        if tools:
            peers.append(("DEAP selTournament", best_time(lambda: tools.selTournament(pop, n, 2))))
        if TournamentSelection:
            peers.append(("pymoo TournamentSelection", best_time(pymoo_tournament(fit))))
        report("tour", best_time(lambda: tour.tour(fit, n, 2)), peers)

        peers = [("NumPy searchsorted", best_time(numpy_roulette(fit)))]
        if tools and n <= SLOW_PEER_LIMIT:
            peers.insert(0, ("DEAP selRoulette", best_time(lambda: tools.selRoulette(pop, n))))
        report("wheelpick", best_time(lambda: wheelpick.wheelpick(fit, n)), peers)

        peers = []
        if tools and n <= SLOW_PEER_LIMIT:
            peers.append(("DEAP selStochasticUniversalSampling",
                          best_time(lambda: tools.selStochasticUniversalSampling(pop, n))))
        peers.append(("NumPy searchsorted", best_time(numpy_roulette(fit))))
        report("spokepick", best_time(lambda: spokepick.spokepick(fit, n)), peers)


if __name__ == "__main__":
    main()
