"""Topic reference: spawnspread, nichechoose and guidechoose against pymoo.

spawnspread builds the simplex lattice of H divisions (Div mode) beside pymoo's Das-Dennis
reference directions of the same H: the same points (ours floored at 1e-6, in another order).
nichechoose and guidechoose choose survivors of N = 10^3 individuals with M = 3 and 5
objectives uniform on [0, 1), against the lattice of 12 (M = 3) or 6 (M = 5) divisions.
nichechoose takes front levels computed beforehand and keeps N / 2; its peers are pymoo's steps
of the same selection on the same fronts (hyperplane normalisation, association, niche counts,
niching), and pymoo's whole ReferenceDirectionSurvival, which sorts the fronts itself.
guidechoose takes its Gamma from an earlier call, as pymoo's APDSurvival computes its own
once; its peer is APDSurvival's selection at generation 50 of 100 (alpha 2), P_theta the same
M * 0.5^2. Run alone: python bench/reference.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import pymoo
from orvalin.core import guidechoose, nichechoose, spawnspread

N = 10**3
LATTICES = [(3, 12), (5, 6), (8, 4), (10, 5), (3, 100)]
DIVISIONS = {3: 12, 5: 6}


class _Problem:
    def __init__(self, n_obj):
        self.n_obj = n_obj


def fronts_of(F):
    """Front numbers (1, 2, ...) of the rows of F, by pymoo's sorting when it is there."""
    if pymoo:
        from pymoo.util.nds.non_dominated_sorting import NonDominatedSorting
        levels = np.empty(len(F))
        for k, front in enumerate(NonDominatedSorting().do(F)):
            levels[front] = k + 1
        return levels
    # dominance counting by brute force (a bench fallback)
    levels = np.full(len(F), np.inf)
    left = np.arange(len(F))
    k = 1
    while len(left):
        G = F[left]
        dominated = ((G[:, None] >= G[None]).all(2) & (G[:, None] > G[None]).any(2)).any(1)
        levels[left[~dominated]] = k
        left = left[dominated]
        k += 1
    return levels


def pymoo_niching(F, levels, cri, need, ref, rng):
    from pymoo.algorithms.moo.nsga3 import (HyperplaneNormalization, associate_to_niches,
                                            calc_niche_count, niching)
    from pymoo.core.population import Population
    cand = np.where(levels <= cri)[0]
    Fc = F[cand]
    norm = HyperplaneNormalization(F.shape[1])
    norm.update(Fc, nds=np.where(levels[cand] == 1)[0])
    niche, dist, _ = associate_to_niches(Fc, ref, norm.ideal_point, norm.nadir_point)
    before = np.where(levels[cand] < cri)[0]
    last = np.where(levels[cand] == cri)[0]
    count = calc_niche_count(len(ref), niche[before])
    S = niching(Population.new("F", Fc[last]), need - len(before), count, niche[last],
                dist[last], random_state=rng)
    return np.concatenate((cand[before], cand[last[S]]))


def cases():
    rng = np.random.default_rng(0)
    if pymoo:
        from pymoo.util.ref_dirs import get_reference_directions
    for M, H in LATTICES:
        peers = []
        if pymoo:
            peers.append(suite.Peer("pymoo das-dennis", partial(
                get_reference_directions, "das-dennis", M, n_partitions=H)))
        yield suite.Case("spawnspread", f"M={M}, H={H}",
                         partial(spawnspread.spawnspread, M, None, H), None, peers)
    for M, H in DIVISIONS.items():
        size = f"N={N}, M={M}, {spawnspread.spawnspread(M, None, H)[1]} points"
        ref = spawnspread.spawnspread(M, None, H)[0]
        F = rng.random((N, M))
        levels = fronts_of(F)
        need = N // 2
        cri = int(min(k for k in np.unique(levels) if (levels <= k).sum() >= need))
        peers = []
        if pymoo:
            from pymoo.algorithms.moo.nsga3 import ReferenceDirectionSurvival
            from pymoo.algorithms.moo.rvea import APDSurvival
            from pymoo.core.population import Population
            peers.append(suite.Peer("pymoo NSGA-III steps on the fronts",
                                    partial(pymoo_niching, F, levels, cri, need, ref, rng)))
            survival = ReferenceDirectionSurvival(ref)
            peers.append(suite.Peer("pymoo ReferenceDirectionSurvival (sorts too)", partial(
                survival._do, _Problem(M), Population.new("F", F), need, random_state=rng)))
        yield suite.Case("nichechoose", size,
                         partial(nichechoose.nichechoose, F, levels, cri, need, ref),
                         partial(nichechoose.nichechoose, F, levels, cri, need, ref, None, True),
                         peers)
        theta = M * 0.5**2
        _, gamma = guidechoose.guidechoose(F, ref, theta)
        peers = []
        if pymoo:
            apd = APDSurvival(ref, alpha=2.0)
            pop = Population.new("F", F)
            peers.append(suite.Peer("pymoo APDSurvival", partial(
                apd._do, _Problem(M), pop, None, n_gen=50, n_max_gen=100)))
        yield suite.Case("guidechoose", size,
                         partial(guidechoose.guidechoose, F, ref, theta, None, gamma),
                         partial(guidechoose.guidechoose, F, ref, theta, None, gamma, None, True),
                         peers)


if __name__ == "__main__":
    sys.exit(suite.main(["reference"], ["reference"] + sys.argv[1:]))
