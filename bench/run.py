"""Timings of orvalin.core's operators against NumPy, DEAP and pymoo.

    pip install ".[bench]"
    python bench/run.py [topic ...] [--repeat N] [--markdown] [--readme README.md]

Runs every topic (or the ones named) and prints one table; see suite.py for how it times.
OMP_NUM_THREADS sets the team of the parallel calls.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import suite  # noqa: E402

# The topics, in the order they run: each is a module of bench/ with a function cases().
TOPICS = [
    "creation", "decoding", "fitness", "selection", "crossover", "permcross", "blend", "mutation",
    "rearrange", "sorting", "weigh", "reference", "ideal", "quality", "migration", "chart",
    "loops", "overhead",
]

if __name__ == "__main__":
    sys.exit(suite.main(TOPICS))
