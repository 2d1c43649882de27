"""Topic overhead: the smallest valid call of every module (two individuals, one variable).

What a call costs beyond its work: argument checks, conversions, the seed drawn from NumPy's
global generator, the result array. The peer is NumPy's add on two elements, about the least
that any call into NumPy costs. Run alone: python bench/overhead.py
"""
import importlib
import sys
from functools import partial

import numpy as np

import suite

F = np.array([[1.0], [2.0]])
FieldDR = np.array([[0.0], [1.0], [0.0]])
PermDR = np.array([[0.0], [1.0], [1.0]])
Phen = np.array([[0.25], [0.75]])
FieldD = np.array([[4.0], [0.0], [1.0], [0.0], [0.0], [1.0], [1.0], [0.0]])
Chrom = np.array([[0, 1, 0, 1], [1, 0, 1, 0]], dtype=np.int32)

# module: (arguments, whether it takes Parallel as its last argument)
CALLS = {
    "spawnfield": (("RI", [0], np.array([[0.0], [1.0]])), False),
    "spawnmixed": ((2, FieldDR), True),
    "spawnints": ((2, FieldDR), True),
    "spawnreals": ((2, FieldDR), True),
    "spawnorders": ((2, PermDR), True),
    "spawnbits": ((2, 1), False),
    "spawnpop": (("RI", 2, FieldDR), True),
    "bitencode": ((Phen, FieldD), True),
    "bitdecode": ((Chrom, FieldD), True),
    "bitfloats": ((Chrom, FieldD), True),
    "bitwholes": ((Chrom, FieldD), True),
    "edgemend": (("RI", Phen, FieldDR, 1), True),
    "ranking": ((F,), False),
    "scaling": ((F,), False),
    "exponfit": ((F,), False),
    "joinbreach": ((F,), False),
    "wheelpick": ((F, 2, None), True),
    "spokepick": ((F, 2, None), True),
    "tour": ((F, 2, 2), True),
    "eliteduel": ((F, 2, 2), True),
    "rankclone": ((F, 2), False),
    "pairsurvive": ((F, 2, None), True),
    "fillpick": ((F, None, None), True),
    "permpick": ((F, 2), False),
    "bestclone": ((F, 2), False),
    "blindpick": ((F, 2), False),
    "selecting": (("tour", F, 2), False),
    "poolchoose": (("tour", [F, F], 2), False),
    "mutate": (("bitjolt", "BG", Chrom), False),
}


def cases():
    a = np.ones(2)
    add = suite.Peer("NumPy add, 2 elements", partial(np.add, a, a))
    for name, (args, parallel) in CALLS.items():
        fn = getattr(importlib.import_module(f"orvalin.core.{name}"), name)
        yield suite.Case(name, "N=2", partial(fn, *args),
                         partial(fn, *args, True) if parallel else None, [add], main=False)


if __name__ == "__main__":
    sys.exit(suite.main(["overhead"], ["overhead"] + sys.argv[1:]))
