"""The first parallel calls of a fresh process: what opening the first team costs.

    python bench/coldstart.py [--runs N]

Each run is a new interpreter that imports two modules and calls each once serially (what a
module's first call costs beside the team), then times the first parallel call of `tour`
(100000 rows: the first team of the process opens, after the checks of the package's native
part `_team`), the first parallel call of `spawnreals` (1000x100: a second module on the same
team) and a second parallel call of each. The table gives the median over the runs, in microseconds. Not a topic of run.py: its calls cannot
be repeated within one process. OMP_NUM_THREADS sets the team.
"""
import argparse
import statistics
import subprocess
import sys

CHILD = r"""
import time

import numpy as np
from orvalin.core.spawnreals import spawnreals
from orvalin.core.tour import tour

F = np.ones((100000, 1))
FIELD = np.array([[0.0] * 100, [1.0] * 100, [0.0] * 100])
tour(F, 100000, 2, False)  # each module's first call, serial: what is not the team's
spawnreals(1000, FIELD, False)
times = []
for call in [lambda: tour(F, 100000, 2, True), lambda: spawnreals(1000, FIELD, True)] * 2:
    start = time.perf_counter()
    call()
    times.append(time.perf_counter() - start)
print(*(t * 1e6 for t in times))
"""

LABELS = ["tour, first parallel call", "spawnreals, first parallel call",
          "tour, second call", "spawnreals, second call"]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=21, help="fresh processes (default 21)")
    args = ap.parse_args(argv)
    columns = [[] for _ in LABELS]
    for _ in range(args.runs):
        out = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True,
                             check=True)
        for column, value in zip(columns, out.stdout.split()):
            column.append(float(value))
    width = max(map(len, LABELS))
    print(f"{'call':<{width}}  median µs ({args.runs} processes)")
    for label, column in zip(LABELS, columns):
        print(f"{label:<{width}}  {statistics.median(column):10.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
