"""Topic ideal: spawnideal against NumPy's column minimum, spawngrid against NumPy's meshgrid.

spawnideal: N = 10^5 individuals of M = 5 objectives, normal deviates. Alone, it is timed
against NumPy's min(axis=0) of the same matrix; with constraint violations (two columns, about
a tenth of the rows infeasible), two objectives maximised and an earlier ideal point, against
the same steps in NumPy (the signs, the feasibility rule, the minimum, the merge). Both peers'
outputs must equal ours. spawngrid: Dim 3 with NUM 10^6 (99^3 points) against NumPy's linspace,
meshgrid and one hstack of the flattened axes (the same points). No peer library computes an
ideal point or this grid. Run alone: python bench/ideal.py
"""
import sys
from functools import partial

import numpy as np

import suite
from orvalin.core import spawngrid, spawnideal

N, M = 10**5, 5


def numpy_ideal(ObjV, CV, maxormins, old):
    F = maxormins.astype(np.int32) * ObjV
    s = np.where(CV > 0, CV, 0).sum(axis=1)
    bad = s > 0
    F[bad] = F.max(axis=0) + s[bad, None]
    zm = F.min(axis=0)
    return np.where(old <= zm, old, zm)


def numpy_grid(Dim, NUM):
    n = int(NUM ** (1 / Dim))
    X = np.meshgrid(*[np.linspace(0, 1, n)] * Dim)
    return np.hstack([x.reshape(-1, 1) for x in X])


def cases():
    rng = np.random.default_rng(0)
    ObjV = rng.normal(size=(N, M))
    CV = rng.normal(size=(N, 2)) - 1.6
    maxormins = np.array([1, -1, 1, -1, 1])
    old = rng.normal(size=M) - 3.0
    yield suite.Case("spawnideal", f"N={N}, M={M}", partial(spawnideal.spawnideal, ObjV), None,
                     [suite.Peer("NumPy min(axis=0)", partial(np.min, ObjV, axis=0), same=True)])
    yield suite.Case("spawnideal CV, maxormins, old", f"N={N}, M={M}",
                     partial(spawnideal.spawnideal, ObjV, CV, maxormins, old), None,
                     [suite.Peer("NumPy steps", partial(numpy_ideal, ObjV, CV, maxormins, old),
                                 same=True)])
    yield suite.Case("spawngrid", "Dim=3, NUM=10^6",
                     lambda: spawngrid.spawngrid(3, 10**6)[0], None,
                     [suite.Peer("NumPy meshgrid, hstack", partial(numpy_grid, 3, 10**6),
                                 same=True)])


if __name__ == "__main__":
    sys.exit(suite.main(["ideal"], ["ideal"] + sys.argv[1:]))
