"""Topic loops: the README's two examples end to end against loops built from the same
operators in pymoo and DEAP, at the same population size and budget.

1. A genetic algorithm on a binary encoding (Rastrigin in 10 variables, 20 bits each, 60
   individuals): tournament selection, two-point crossover (0.9), bit-flip mutation (1/200 per
   bit), the best parent kept. pymoo: GA with binary sampling, TwoPointCrossover and
   BitflipMutation; DEAP: selTournament, cxTwoPoint, mutFlipBit over list individuals.
2. NSGA-II on ZDT1 (30 variables, 60 individuals): simulated binary crossover (0.9, index 20),
   polynomial mutation (1/30, index 20). pymoo: NSGA2 with SBX and PM; DEAP: selNSGA2 with
   cxSimulatedBinaryBounded and mutPolynomialBounded.

The loops are not identical, and the table says how each peer's differs from ours:
- GA: pymoo's survival keeps the best N of parents and children together (ours and DEAP's
  replace the parents by the children, the best parent taking the worst child's place).
- NSGA-II: ours picks parents by a tournament on front number, then crowding, crosses by plain
  SBX and clips the children to the bounds; pymoo and DEAP pick by a tournament on dominance,
  then crowding, and cross by the bounded SBX; pymoo mutates 90% of the children (ours and
  DEAP's every child, each gene with probability 1/30) and replaces duplicate children.

Each case times a run of GENS generations with a fixed seed; beside each loop's time the table
gives the final quality of that run and the median over the seeds SEEDS (best: the smallest
Rastrigin value, 0 at the optimum; HV: hypervolume against the true front). Run alone:
python bench/loops.py
"""
import random
import sys
from functools import partial

import numpy as np

import suite
from peers import deap_base, deap_classes, deap_creator, deap_tools, pymoo
from orvalin.core import (bitdecode, curvejolt, edgemend, elbowroom, frontsorttree, indicator,
                          mutate, ranking, selecting, spawnfield, spawnpop, spreadblend,
                          twocutcross)

GENS, N = 50, 60
SEEDS = range(1, 6)  # the seeds of the median quality
L, BITS = 10, 20
D = 30
f1 = np.linspace(0, 1, 500)
PF = np.ascontiguousarray(np.column_stack([f1, 1 - np.sqrt(f1)]))
WEIGHTS = 2.0 ** -np.arange(1, BITS + 1)


def rastrigin(X):
    return (10 * L + (X**2 - 10 * np.cos(2 * np.pi * X)).sum(1)).reshape(-1, 1)


def zdt1(X):
    g = 1 + 9 * X[:, 1:].mean(1)
    return np.ascontiguousarray(np.column_stack([X[:, 0], g * (1 - np.sqrt(X[:, 0] / g))]))


def decode_bits(B):
    """Standard binary decoding of L variables of BITS bits onto [-5.12, 5.12]."""
    B = np.asarray(B, dtype=float).reshape(len(B), L, BITS)
    return -5.12 + 10.24 * (B @ WEIGHTS) / (1 - 2.0**-BITS)


# ---------------------------------------------------------------- the README's loops

def ours_ga(seed=1):
    np.random.seed(seed)
    FieldD = spawnfield.spawnfield("BG", [0] * L, np.array([[-5.12] * L, [5.12] * L]), None,
                                   [5] * L)
    Chrom = spawnpop.spawnpop("BG", N, FieldD)
    ObjV = rastrigin(bitdecode.bitdecode(Chrom, FieldD))
    for _ in range(GENS):
        FitnV = ranking.ranking(ObjV)
        mates = Chrom[selecting.selecting("tour", FitnV, N)]
        kids = twocutcross.twocutcross(mates, 0.9)
        kids = mutate.mutate("bitjolt", "BG", kids, None, 1 / Chrom.shape[1])
        kidObjV = rastrigin(bitdecode.bitdecode(kids, FieldD))
        best, worst = np.argmin(ObjV), np.argmax(kidObjV)
        kids[worst], kidObjV[worst] = Chrom[best], ObjV[best]
        Chrom, ObjV = kids, kidObjV
    return float(ObjV.min())


def ours_nsga(seed=2):
    np.random.seed(seed)
    FieldDR = spawnfield.spawnfield("RI", [0] * D, np.array([[0.0] * D, [1.0] * D]))

    def fitness(ObjV):
        levels, _ = frontsorttree.frontsorttree(ObjV)
        crowd = elbowroom.elbowroom(ObjV, levels)
        rank = np.lexsort((-crowd, levels)).argsort()
        return (len(ObjV) - rank).reshape(-1, 1).astype(float)

    Chrom = spawnpop.spawnpop("RI", N, FieldDR)
    ObjV = zdt1(Chrom)
    for _ in range(GENS):
        mates = Chrom[selecting.selecting("tour", fitness(ObjV), N)]
        kids = spreadblend.spreadblend(mates, 0.9, False, 20)
        kids = edgemend.edgemend("RI", kids, FieldDR, 1)
        kids = curvejolt.curvejolt("RI", kids, FieldDR, 1 / D, 20, 1)
        both, bothObjV = np.vstack([Chrom, kids]), np.vstack([ObjV, zdt1(kids)])
        keep = np.argsort(-fitness(bothObjV).ravel())[:N]
        Chrom, ObjV = both[keep], np.ascontiguousarray(bothObjV[keep])
    return indicator.HV(ObjV, PF)


# ---------------------------------------------------------------- pymoo

def pymoo_ga(seed=1):
    from pymoo.algorithms.soo.nonconvex.ga import GA
    from pymoo.core.problem import Problem
    from pymoo.operators.crossover.pntx import TwoPointCrossover
    from pymoo.operators.mutation.bitflip import BitflipMutation
    from pymoo.operators.sampling.rnd import BinaryRandomSampling
    from pymoo.optimize import minimize

    class Bits(Problem):
        def __init__(self):
            super().__init__(n_var=L * BITS, n_obj=1, xl=0, xu=1, vtype=bool)

        def _evaluate(self, X, out, *args, **kwargs):
            out["F"] = rastrigin(decode_bits(X))

    algorithm = GA(pop_size=N, sampling=BinaryRandomSampling(), crossover=TwoPointCrossover(prob=0.9),
                   mutation=BitflipMutation(prob=1.0, prob_var=1 / (L * BITS)),
                   eliminate_duplicates=False)
    res = minimize(Bits(), algorithm, ("n_gen", GENS), seed=seed, verbose=False)
    return float(np.min(res.F))


def pymoo_nsga(seed=2):
    from pymoo.algorithms.moo.nsga2 import NSGA2
    from pymoo.operators.crossover.sbx import SBX
    from pymoo.operators.mutation.pm import PM
    from pymoo.optimize import minimize
    from pymoo.problems import get_problem

    algorithm = NSGA2(pop_size=N, crossover=SBX(prob=0.9, eta=20), mutation=PM(eta=20))
    res = minimize(get_problem("zdt1", n_var=D), algorithm, ("n_gen", GENS), seed=seed,
                   verbose=False)
    return indicator.HV(np.ascontiguousarray(res.F, dtype=float), PF)


# ---------------------------------------------------------------- DEAP

def deap_ga(seed=1):
    random.seed(seed)
    ind = deap_classes()  # maximisation: fitness is minus the objective
    pop = [ind([random.randint(0, 1) for _ in range(L * BITS)]) for _ in range(N)]

    def evaluate(pop):
        F = rastrigin(decode_bits([list(p) for p in pop])).ravel()
        for p, f in zip(pop, F):
            p.fitness.values = (-f,)

    evaluate(pop)
    for _ in range(GENS):
        best = deap_tools.selBest(pop, 1)[0]
        kids = [ind(p) for p in deap_tools.selTournament(pop, N, 2)]
        for a, b in zip(kids[::2], kids[1::2]):
            if random.random() < 0.9:
                deap_tools.cxTwoPoint(a, b)
        for k in kids:
            deap_tools.mutFlipBit(k, 1 / (L * BITS))
        evaluate(kids)
        worst = min(range(N), key=lambda i: kids[i].fitness.values[0])
        kids[worst] = best
        pop = kids
    return -max(p.fitness.values[0] for p in pop)


def deap_nsga(seed=2):
    random.seed(seed)
    if not hasattr(deap_creator, "BenchMin2"):
        deap_creator.create("BenchMin2", deap_base.Fitness, weights=(-1.0, -1.0))
        deap_creator.create("BenchIndividual2", list, fitness=deap_creator.BenchMin2)
    ind = deap_creator.BenchIndividual2
    pop = [ind([random.random() for _ in range(D)]) for _ in range(N)]

    def evaluate(pop):
        F = zdt1(np.array([list(p) for p in pop]))
        for p, f in zip(pop, F):
            p.fitness.values = tuple(f)

    evaluate(pop)
    pop = deap_tools.selNSGA2(pop, N)
    for _ in range(GENS):
        kids = [ind(p) for p in deap_tools.selTournamentDCD(pop, N)]
        for a, b in zip(kids[::2], kids[1::2]):
            if random.random() < 0.9:
                deap_tools.cxSimulatedBinaryBounded(a, b, 20.0, 0.0, 1.0)
            deap_tools.mutPolynomialBounded(a, 20.0, 0.0, 1.0, 1 / D)
            deap_tools.mutPolynomialBounded(b, 20.0, 0.0, 1.0, 1 / D)
        evaluate(kids)
        pop = deap_tools.selNSGA2(pop + kids, N)
    return indicator.HV(np.ascontiguousarray([p.fitness.values for p in pop], dtype=float), PF)


# name, the quality's format and the seed of the timed run, our loop and what it does; each
# peer's label says how its loop differs from ours
LOOPS = [
    ("GA", "best {:.2f}", 1, ours_ga, "best parent kept", [
        ("pymoo GA, best N of parents and children kept", pymoo_ga, pymoo),
        ("DEAP, the same steps and replacement", deap_ga, deap_tools)]),
    ("NSGA-II", "HV {:.4f}", 2, ours_nsga, "front-rank tournament, SBX then clipped", [
        ("pymoo NSGA2, dominance tournament, bounded SBX, 90% mutated, no duplicates",
         pymoo_nsga, pymoo),
        ("DEAP, dominance tournament (selTournamentDCD), bounded SBX", deap_nsga,
         deap_tools)]),
]

NOTE = (f"loops: quality of the timed run (a fixed seed), then the median over seeds "
        f"{SEEDS[0]}-{SEEDS[-1]}; best: the smallest Rastrigin value (0 at the optimum); HV: "
        f"hypervolume against the true front ({indicator.HV(PF, PF):.4f} at most); each peer's "
        f"label says how its loop differs from ours (see bench/loops.py)")


def quality(form, run, seed):
    """The final quality of the timed run, then the median over SEEDS."""
    values = {s: run(s) for s in SEEDS}
    median = form.split()[-1].format(float(np.median(list(values.values()))))
    return f"{form.format(values[seed])}, median {median}"


def cases():
    for name, form, seed, ours, what, peers in LOOPS:
        listed = [suite.Peer(f"{peer}; {quality(form, run, seed)}", partial(run, seed))
                  for peer, run, available in peers if available]
        yield suite.Case(name, f"N={N} {GENS} generations, {what}; {quality(form, ours, seed)}",
                         partial(ours, seed), None, listed)


if __name__ == "__main__":
    sys.exit(suite.main(["loops"], ["loops"] + sys.argv[1:]))
