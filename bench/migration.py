"""Topic migration: migrate beside the same migration written with NumPy.

10 sub-populations of 10^4 individuals, rate 0.2 (2000 emigrants each). The peer makes the
same draws from NumPy's global generator in the same order and returns the same lists (checked
once under one seed before timing): np.random.choice for the emigrants and the random stayers,
np.delete, fancy indexing, tolist/list and hstack for the index lists. Three forms: the complete
net with random emigrants (local lists), the neighbours with the fittest emigrants and stayers by
fitness (global lists), the ring with random stayers (local lists). Run alone:
python bench/migration.py
"""
import sys
from functools import partial

import numpy as np

import suite
from orvalin.core import migrate

SUBPOP, N, RATE = 10, 10**4, 0.2


def numpy_migrate(PopSizes, MIGR, Structure, Select, Replacement, FitnVs, Separate):
    rate = np.float32(MIGR)
    sizes = np.array(PopSizes).astype(np.int32)
    SUBPOP = len(PopSizes)
    rank = None
    if Select == 1 or Replacement == 2:
        rank = [np.argsort(-FitnVs[k].T[0]).astype(np.int32) for k in range(SUBPOP)]
    r0 = np.arange(SUBPOP)
    if Structure == 0:
        fp = (r0 + np.random.randint(SUBPOP)).astype(np.int32) % SUBPOP
    elif Structure == 1:
        fp = (r0 + np.random.choice([-1, 1], size=SUBPOP)).astype(np.int32) % SUBPOP
    else:
        fp = (r0 - 1).astype(np.int32) % SUBPOP
    stay_lists, emigrants = [], []
    every = np.arange(np.sum(sizes)).astype(np.int32)
    offset = 0
    for k in range(SUBPOP):
        n = int(sizes[k])
        indices = np.arange(n).astype(np.int32) if Separate else every[offset:offset + n]
        offset += n
        m = max(int(np.float32(n) * rate), 1)
        if Select == 0:
            out = np.random.choice(n, m, replace=False).astype(np.int32)
        else:
            out = rank[k][:m]
        emigrants.append(list(indices[out]))
        if Replacement == 0:
            stay = np.delete(indices, out)
        elif Replacement == 1:
            stay = indices[np.random.choice(n - m + 1, n - m, replace=False)]
        else:
            stay = indices[rank[k][m:]]
        stay_lists.append(stay.tolist() if Separate else list(stay))
    if Separate:
        return stay_lists, [emigrants[f] for f in fp], fp
    return [np.hstack([emigrants[fp[k]], stay_lists[k]]).astype(np.int32).tolist()
            for k in range(SUBPOP)]


def same_output(args):
    np.random.seed(7)
    ours = migrate.migrate(*args)
    np.random.seed(7)
    theirs = numpy_migrate(*args)
    if isinstance(ours, tuple):
        return ours[0] == theirs[0] and ours[1] == theirs[1] and np.array_equal(ours[2], theirs[2])
    return ours == theirs


def cases():
    rng = np.random.default_rng(0)
    sizes = [N] * SUBPOP
    fits = [rng.random((N, 1)) for _ in range(SUBPOP)]
    forms = [
        ("net, random, local", (sizes, RATE, 0, 0, 0, None, True)),
        ("neighbours, fittest, global", (sizes, RATE, 1, 1, 2, fits, False)),
        ("ring, random stayers, local", (sizes, RATE, 2, 0, 1, None, True)),
    ]
    for name, args in forms:
        assert same_output(args), f"migrate and its NumPy peer differ: {name}"
        peers = [suite.Peer("NumPy, same draws", partial(numpy_migrate, *args))]
        yield suite.Case("migrate", f"{SUBPOP}x{N} {name}", partial(migrate.migrate, *args),
                         None, peers)


if __name__ == "__main__":
    sys.exit(suite.main(["migration"], ["migration"] + sys.argv[1:]))
