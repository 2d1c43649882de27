"""Parallel calls where the OpenMP team cannot start: in a forked child (the parent's team
threads, this package's or another library's, were not copied), under an address-space limit
that leaves no room for the threads' stacks, under a cap on processes, and with thread stacks
smaller than the kernels use. The call then runs its items on the calling thread and returns
the very result a team gives; it neither hangs nor ends the interpreter.

Each scenario runs in a child process of its own, with a timeout, so that a hang fails the test
instead of blocking the suite.
"""
import os
import shutil
import subprocess
import sys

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


def _lines(code, threads, timeout=240, **env):
    returncode, out, err = run_child(code, timeout=timeout,
                                     env=dict(os.environ, OMP_NUM_THREADS=str(threads), **env))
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


# ---------------------------------------------------------------- threads that cannot start

DIGEST = '''
import hashlib


def digest(array):
    return hashlib.sha256(array.tobytes()).hexdigest() + str(array.dtype) + str(array.shape)
'''

# the process and its threads counted under a cap of four (CAP): as `nobody` where the tests run
# as root (root is not held to RLIMIT_NPROC), as the user itself otherwise
NPROC = SETUP + DIGEST + '''
import os
import resource

np.random.seed(7)  # NumPy's generator set up before the process loses its rights to files
if CAP and os.geteuid() == 0:
    os.setgid(65534)
    os.setuid(65534)
if CAP:
    resource.setrlimit(resource.RLIMIT_NPROC, (4, 4))
print(digest(bitjolt("BG", np.ones((20000, 24), np.int32), None, 0.3, True)))
'''


@pytest.mark.plain_only
def test_thread_cap_runs_the_items_on_the_calling_thread():
    # GNU OpenMP cannot create seven threads under the cap; it used to end the process
    expected = _lines("CAP = False\n" + NPROC, 8, timeout=60)[0]
    assert _lines("CAP = True\n" + NPROC, 8, timeout=60, OPENBLAS_NUM_THREADS="1")[0] == expected


# the smallest stack the run time accepts: the kernels' items need more than a thread gets there
STACK = SETUP + DIGEST + '''
from orvalin.core.spawnmixed import spawnmixed

FIELD_DR = np.array([[0.0] * 30, [10.0] * 30, [0, 1] * 15])
np.random.seed(5)
print(digest(spawnmixed(3000, FIELD_DR, True)))
for name in CALLS:
    print(digest(run(name)))
'''


@pytest.mark.parametrize("size", ["16K", "20K"])
def test_small_thread_stacks_leave_the_interpreter_and_the_result(size):
    # one thread gives the team's result (it does not depend on the thread count)
    expected = _lines(STACK, 1, timeout=60)[:len(NAMES) + 1]
    assert _lines(STACK, 4, timeout=60, OMP_STACKSIZE=size)[:len(NAMES) + 1] == expected


# ---------------------------------------------------------------- forks

# A team started in the parent, then a module loaded only in the forked child: by os.fork (the
# package's fork hook) and by the C library's fork, which runs no Python hook (the modules'
# shared marker). The child's result is compared with the parent's own.
FORK_LATE = DIGEST + '''
import ctypes
import os
import select
import time

import numpy as np
from orvalin.core.bitjolt import bitjolt

bitjolt("BG", np.ones((20000, 24), np.int32), None, 0.3, True)  # the team starts here
X = np.random.RandomState(3).rand(20000, 12)
fork = os.fork if FORK == "os" else ctypes.CDLL(None).fork
read, write = os.pipe()
pid = fork()
if pid == 0:
    from orvalin.core.spreadblend import spreadblend  # first import, in the child
    np.random.seed(9)
    os.write(write, digest(spreadblend(X, 0.9, False, 20, True)).encode())
    os._exit(0)
ready, _, _ = select.select([read], [], [], 20)
if not ready:
    os.kill(pid, 9)
    print("hung")
else:
    from orvalin.core.spreadblend import spreadblend
    np.random.seed(9)
    print("equal" if os.read(read, 200).decode() == digest(spreadblend(X, 0.9, False, 20, True))
          else "differs")
os.waitpid(pid, 0)
'''


@pytest.mark.parametrize("fork", ["os", "libc"])
def test_module_first_loaded_in_a_forked_child(fork):
    assert _lines(f"FORK = {fork!r}\n" + FORK_LATE, 4, timeout=60)[0] == "equal"


# Another library's GNU OpenMP team in the parent, the package imported only in the workers of a
# fork pool; the workers of a spawn pool, and of a forkserver that loaded a module but opened no
# team, have a run time of their own and keep their team.
POOL = DIGEST + '''
import ctypes
import multiprocessing as mp
import sys

import numpy as np



def work(seed):
    from orvalin.core.tour import tour
    np.random.seed(seed)
    picks = tour(np.ones((100000, 1)), 50000, 3, True)
    threads = [int(line.split()[1]) for line in open("/proc/self/status")
               if line.startswith("Threads:")][0]
    return digest(picks), threads


if __name__ == "__main__":
    ctypes.CDLL(sys.argv[1]).start_team()  # in the parent only, not in a worker's main module
    for method in ["fork", "spawn", "forkserver"]:
        context = mp.get_context(method)
        if method == "forkserver":
            context.set_forkserver_preload(["orvalin.core.tour"])  # the server loads a module
        with context.Pool(2) as pool:
            try:
                got = pool.map_async(work, [4, 4]).get(timeout=30)
            except mp.TimeoutError:
                print(method, "hung")
                continue
            print(method, [picks == work(4)[0] for picks, _ in got],
                  [threads > 1 for _, threads in got])
'''

TEAM_LIBRARY = r"""
extern "C" int start_team() {
    int n = 0;
#pragma omp parallel
    {
#pragma omp atomic
        n++;
    }
    return n;
}
"""


@pytest.mark.skipif(shutil.which("g++") is None, reason="needs g++")
def test_fork_pool_after_another_librarys_team(tmp_path):
    source = tmp_path / "team.cpp"
    source.write_text(TEAM_LIBRARY)
    library = tmp_path / "libteam.so"
    subprocess.run(["g++", "-fopenmp", "-shared", "-fPIC", "-O1", str(source), "-o", str(library)],
                   check=True)
    script = tmp_path / "pool.py"
    script.write_text(POOL)
    out = subprocess.run([sys.executable, str(script), str(library)], capture_output=True,
                         timeout=120,
                         env=dict(os.environ, OMP_NUM_THREADS="4", OPENBLAS_NUM_THREADS="1"))
    lines = out.stdout.decode().split("\n")
    assert out.returncode == 0, out.stderr.decode()[-3000:]
    # the picks of the parent's own parallel call in every worker: on the calling thread in the
    # fork pool's, by a team of their own in the spawn and forkserver pools'
    assert lines[:3] == ["fork [True, True] [False, False]",
                         "spawn [True, True] [True, True]",
                         "forkserver [True, True] [True, True]"], lines
