"""Timings of the fitness operators: python bench/fitness.py"""
import timeit

import numpy as np

from orvalin.core import ranking


def best_of(fn, number=20, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number


def main():
    rng = np.random.default_rng(0)
    for RM, label in ((1, "non-linear table"), (0, "linear table")):
        print(f"ranking, {label} (RM = {RM}, SP = 2)")
        for n in (1000, 10_000):
            ObjV = rng.normal(size=(n, 1))
            t = best_of(lambda: ranking.ranking(ObjV, None, None, RM, 2))
            s = best_of(lambda: np.argsort(-ObjV.ravel(), kind="stable"))
            print(f"  N = {n:>6}: {t * 1e3:7.3f} ms per call"
                  f"   (one stable numpy.argsort of the column: {s * 1e3:.3f} ms)")


if __name__ == "__main__":
    main()
