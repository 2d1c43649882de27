"""Topic fitness: ranking against NumPy.

The linear table (RM 0) is compared with the same ranking built in NumPy on the default
argsort (ties share the value of their group's first position), whose result must equal ours;
both tables also beside one stable argsort of the column, the sort that any ranking needs.
Neither DEAP nor pymoo assigns fitness by rank. Run alone: python bench/fitness.py
"""
import sys
from functools import partial

import numpy as np

import suite
from orvalin.core import ranking

SIZES = [1000, 10_000, 100_000]


def numpy_linear_ranking(ObjV, SP=2.0):
    """Linear ranking: the worst row gets 2 - SP, the best SP, equal values the smallest value
    of their group."""
    n = ObjV.shape[0]
    neg = -ObjV.ravel()
    order = np.argsort(neg)
    s = neg[order]
    start = np.empty(n, bool)
    start[:1] = True
    np.not_equal(s[1:], s[:-1], out=start[1:])
    first = np.maximum.accumulate(np.where(start, np.arange(n), 0))
    table = (2 - SP) + (2 * (SP - 1) * np.arange(n)) / (n - 1)
    FitnV = np.empty(n)
    FitnV[order] = table[first]
    return FitnV.reshape(n, 1)


def cases():
    rng = np.random.default_rng(0)
    for n in SIZES:
        ObjV = np.round(rng.normal(size=(n, 1)), 3)  # with ties
        stable = suite.Peer("NumPy stable argsort alone",
                            partial(np.argsort, -ObjV.ravel(), kind="stable"))
        yield suite.Case("ranking RM=0", f"N={n}", partial(ranking.ranking, ObjV, None, None, 0, 2),
                         None, [suite.Peer("NumPy ranking on argsort",
                                           partial(numpy_linear_ranking, ObjV), same=True),
                                stable])
        yield suite.Case("ranking RM=1", f"N={n}", partial(ranking.ranking, ObjV, None, None, 1, 2),
                         None, [stable])


if __name__ == "__main__":
    sys.exit(suite.main(["fitness"], ["fitness"] + sys.argv[1:]))
