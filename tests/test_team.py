"""Parallel calls where the OpenMP team cannot start: in a child forked from a process that
started it (the threads were not copied), and under an address-space limit that leaves no room
for the threads' stacks. The call then runs its items on the calling thread and returns the
very result a team gives; it neither hangs nor ends the interpreter.

Each scenario runs in a child process of its own, with a timeout, so that a hang fails the test
instead of blocking the suite.
"""
import os

import pytest

from helpers import run_child

# One call for each kind of parallel region: items with their own generators (bitjolt), rows
# without random numbers (bitdecode), items with scratch memory and the permutation check
# (mapcross), items seeded by a product (coincross on float64 genes).
SETUP = '''
import numpy as np
from orvalin.core.bitjolt import bitjolt
from orvalin.core.bitdecode import bitdecode
from orvalin.core.mapcross import mapcross
from orvalin.core.coincross import coincross

N = 20000
CHROM = (np.arange(N * 24).reshape(N, 24) * 7 % 3 == 1).astype(np.int32)
FIELD = np.array([[12, 12], [0, -5], [1, 5], [0, 1], [0, 0], [1, 1], [1, 1], [0, 1]], float)
PERM = np.argsort(np.random.RandomState(1).rand(N, 12), axis=1).astype(np.int32)
REAL = np.random.RandomState(2).rand(N, 12)
CALLS = {
    "bitjolt": lambda: bitjolt("BG", CHROM, None, 0.3, True),
    "bitdecode": lambda: bitdecode(CHROM, FIELD, True),
    "mapcross": lambda: mapcross(PERM, 0.7, False, 1, True),
    "coincross": lambda: coincross(REAL, 0.7, False, None, True),
}


def run(name, seed=11):
    np.random.seed(seed)
    return CALLS[name]()


def threads():
    for line in open("/proc/self/status"):
        if line.startswith("Threads:"):
            return int(line.split()[1])
'''

FORK = SETUP + '''
import multiprocessing as mp

# the parent starts the team first: its threads exist here, not in a forked child
expected = {name: run(name) for name in CALLS}
assert threads() >= 4, threads()
with mp.get_context("fork").Pool(1) as pool:
    for name in CALLS:
        try:
            got = pool.apply_async(run, (name,)).get(timeout=60)
        except mp.TimeoutError:
            print(name, "hung")
            break
        print(name, "equal" if np.array_equal(got, expected[name]) else "differs")
'''

LIMIT = SETUP + '''
import resource


def address_space():
    for line in open("/proc/self/status"):
        if line.startswith("VmSize:"):
            return int(line.split()[1]) * 1024


# room for the calls' own arrays, none for seven more threads' stacks
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (address_space() + (24 << 20), hard))
limited = {name: run(name) for name in CALLS}
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
for name in CALLS:
    print(name, "equal" if np.array_equal(limited[name], run(name)) else "differs")
print("team", threads() >= 8)
'''

NAMES = ["bitjolt", "bitdecode", "mapcross", "coincross"]


def _lines(code, threads):
    returncode, out, err = run_child(code, timeout=240,
                                     env=dict(os.environ, OMP_NUM_THREADS=str(threads)))
    assert returncode == 0, f"child exited with {returncode}\n{err[-3000:]}"
    return out.split("\n")


def test_forked_child_runs_parallel_calls_to_the_same_result():
    lines = _lines(FORK, 4)
    assert [f"{name} equal" for name in NAMES] == lines[:len(NAMES)], "\n".join(lines)


@pytest.mark.plain_only
def test_address_space_limit_leaves_the_interpreter_and_the_result():
    # without room for the threads the items run on the calling thread; once the limit is
    # lifted the team starts and gives the same arrays
    lines = _lines(LIMIT, 8)
    assert [f"{name} equal" for name in NAMES] + ["team True"] == lines[:len(NAMES) + 1], \
        "\n".join(lines)
