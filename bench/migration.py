"""Topic migration: migrate beside the same migration written with NumPy.

10 sub-populations of 10^4 individuals, rate 0.2 (2000 emigrants each). The peer is the tests'
model of migrate (tests/migration_model.py): it makes the same draws from NumPy's global
generator in the same order and returns the same lists (checked once under one seed before
timing), with np.random.choice for the emigrants and the random stayers, np.delete, fancy
indexing, tolist/list and hstack for the index lists. Three forms: the complete net with random
emigrants (local lists), the neighbours with the fittest emigrants and stayers by fitness
(global lists), the ring with random stayers (local lists). Run alone:
python bench/migration.py
"""
import os
import sys
from functools import partial

import numpy as np

import suite
from orvalin.core import migrate

# the peer is the tests' model of migrate
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from migration_model import model as numpy_migrate  # noqa: E402

SUBPOP, N, RATE = 10, 10**4, 0.2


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
