"""Parallel calls where the OpenMP team cannot start: in a forked child (the parent's team
threads, this package's or another library's, were not copied), under an address-space limit
that leaves no room for the threads' stacks, under a cap on processes (for every calling
thread's team), and with thread stacks smaller than the kernels use (as the run time gave
them). The call then runs its items on the calling thread and returns the very result a team
gives; it neither hangs nor ends the interpreter, and once refused it does not ask again.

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
STACK_CALLS = '''
from orvalin.core.spawnmixed import spawnmixed

FIELD_DR = np.array([[0.0] * 30, [10.0] * 30, [0, 1] * 15])
np.random.seed(5)
print(digest(spawnmixed(3000, FIELD_DR, True)))
for name in CALLS:
    print(digest(run(name)))
'''
STACK = SETUP + DIGEST + STACK_CALLS


@pytest.mark.parametrize("size", ["16K", "20K"])
def test_small_thread_stacks_leave_the_interpreter_and_the_result(size):
    # one thread gives the team's result (it does not depend on the thread count)
    expected = _lines(STACK, 1, timeout=60)[:len(NAMES) + 1]
    assert _lines(STACK, 4, timeout=60, OMP_STACKSIZE=size)[:len(NAMES) + 1] == expected


# The stack the run time's threads really have, whatever the package could read in the
# environment: a setting the run time rejects (GNU OpenMP then reads GOMP_STACKSIZE), a tab
# inside the size, the environment changed after the run time read it (SETUP loads the run time),
# and the settings only LLVM's run time reads or ranks otherwise. Each gives some run time 16K.
@pytest.mark.parametrize("env, later", [
    ({"OMP_STACKSIZE": "1Mx", "GOMP_STACKSIZE": "16K"}, None),
    ({"OMP_STACKSIZE": "1M 2", "GOMP_STACKSIZE": "16K"}, None),
    ({"OMP_STACKSIZE": "16\tK"}, None),
    ({"OMP_STACKSIZE": "16K"}, "1M"),
    ({"KMP_STACKSIZE": "16K"}, None),
    ({"OMP_STACKSIZE": "1M", "GOMP_STACKSIZE": "16K"}, None),
], ids=["rejected", "trailing", "tab", "changed", "kmp", "gomp-first"])
def test_the_stack_the_threads_have_decides(env, later):
    expected = _lines(STACK, 1, timeout=60)[:len(NAMES) + 1]
    change = f"import os\nos.environ['OMP_STACKSIZE'] = {later!r}\n" if later else ""
    assert _lines(SETUP + DIGEST + change + STACK_CALLS, 4, timeout=60,
                  **env)[:len(NAMES) + 1] == expected


# A run time that gives a team fewer threads than the calling thread's setting asks for (a
# thread limit below it, or dynamic adjustment): the check reads only the workers it got.
@pytest.mark.parametrize("env", [{"OMP_THREAD_LIMIT": "2"}, {"OMP_DYNAMIC": "true"}],
                         ids=["thread-limit", "dynamic"])
def test_a_team_smaller_than_asked(stack_calls_expected, env):
    assert _lines(STACK, 4, timeout=60, **env)[:len(NAMES) + 1] == stack_calls_expected


# White space between a stack size's number and its unit, as GNU OpenMP skips it: the workers
# get 1 GiB stacks, which no room under the limit holds, so the calls run on the calling thread.
STACK_LIMIT = SETUP + DIGEST + '''
import resource


def usage(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1]) * 1024


limit = getattr(resource, RESOURCE)
resource.setrlimit(limit, (usage(USAGE) + HEADROOM, resource.getrlimit(limit)[1]))
''' + STACK_CALLS


@pytest.fixture(scope="module")
def stack_calls_expected():
    """What the calls of STACK give on one thread: the team's result."""
    return _lines(STACK, 1, timeout=60)[:len(NAMES) + 1]


@pytest.mark.plain_only
@pytest.mark.parametrize("variable, spelling, resource, headroom", [
    ("OMP_STACKSIZE", "1\nG", "RLIMIT_AS", 300 << 20),
    ("GOMP_STACKSIZE", "1\nG", "RLIMIT_DATA", 1 << 30),
    ("OMP_STACKSIZE", "1\rG", "RLIMIT_DATA", 1 << 30),
    ("GOMP_STACKSIZE", "1\vG", "RLIMIT_AS", 300 << 20),
    ("OMP_STACKSIZE", "1\fG", "RLIMIT_AS", 4 << 30),
    ("GOMP_STACKSIZE", " 1\t\n g \n", "RLIMIT_DATA", 4 << 30),
], ids=["newline-as", "newline-data", "return", "vtab", "formfeed", "mixed"])
def test_white_space_in_a_stack_size_under_a_limit(stack_calls_expected, variable, spelling,
                                                    resource, headroom):
    expected = stack_calls_expected
    usage = "VmSize" if resource == "RLIMIT_AS" else "VmData"
    code = f"RESOURCE = {resource!r}\nUSAGE = {usage!r}\nHEADROOM = {headroom}\n" + STACK_LIMIT
    assert _lines(code, 4, timeout=60, **{variable: spelling})[:len(NAMES) + 1] == expected


# ---------------------------------------------------------------- room for the team

# A process under an address-space limit with a given headroom: the calls alone (serially),
# and the same calls in parallel first, then serially again, each set in a child of its own
# made by a forkserver (which opened no team, so its children may open theirs). Wherever a
# serial call succeeds alone, its parallel twin and the serial call after the team succeed too,
# with the results of an unlimited process; no child ends.
HEADROOM = """
import hashlib
import multiprocessing as mp
import resource
import sys

import numpy as np
from orvalin.core.bitdecode import bitdecode
from orvalin.core.curvejolt import curvejolt
from orvalin.core.spawnreals import spawnreals
from orvalin.core.tour import tour

N = 20000
CHROM = (np.arange(N * 24).reshape(N, 24) * 7 % 3 == 1).astype(np.int32)
FIELD = np.array([[12, 12], [0, -5], [1, 5], [0, 1], [0, 0], [1, 1], [1, 1], [0, 1]], float)
FIELD_DR = np.array([[0.0] * 10, [1.0] * 10, [0.0] * 10])
X = np.random.RandomState(2).rand(N, 10)
FITNESS = np.random.RandomState(3).rand(N, 1)
CALLS = [
    lambda p: bitdecode(CHROM, FIELD, p),
    lambda p: spawnreals(N, FIELD_DR, p),
    lambda p: curvejolt("RI", X, FIELD_DR, 0.2, 20, 1, p),
    lambda p: tour(FITNESS, N, 2, p),
]


def calls(modes):
    # each call three times in each mode: a digest of its result, or its exception's name
    out = []
    for parallel in modes:
        for rep in range(3):
            for call in CALLS:
                try:
                    np.random.seed(rep)
                    out.append(hashlib.sha1(call(parallel).tobytes()).hexdigest()[:16])
                except Exception as e:
                    out.append(type(e).__name__)
    return out


def address_space():
    for line in open("/proc/self/status"):
        if line.startswith("VmSize:"):
            return int(line.split()[1]) * 1024


def limited(headroom, modes, write):
    resource.setrlimit(resource.RLIMIT_AS, (address_space() + (headroom << 20),
                                            resource.RLIM_INFINITY))
    write.send_bytes(" ".join(calls(modes)).encode())


def child(context, headroom, modes):
    read, write = context.Pipe(duplex=False)
    process = context.Process(target=limited, args=(headroom, modes, write))
    process.start()
    write.close()
    try:
        text = read.recv_bytes().decode() if read.poll(120) else ""
    except EOFError:
        text = ""
    process.join(120)
    return process.exitcode, text.split()


if __name__ == "__main__":
    reference = calls([True, False])
    n = len(reference) // 2
    context = mp.get_context("forkserver")
    context.set_forkserver_preload(["__main__"])
    for headroom in map(int, sys.argv[1:]):
        (serial_code, serial), (code, both) = (child(context, headroom, [False]),
                                               child(context, headroom, [True, False]))
        bad = []
        if serial_code != 0 or code != 0 or len(serial) != n or len(both) != 2 * n:
            bad.append(f"exit status {serial_code} and {code}")
        else:
            for i in range(n):
                if serial[i] == reference[n + i]:  # the serial call alone succeeds here
                    if both[i] != reference[i]:
                        bad.append(f"parallel call {i}: {both[i]}")
                    if both[n + i] != reference[n + i]:
                        bad.append(f"serial call {i} after: {both[n + i]}")
        print(headroom, "ok" if not bad else ", ".join(bad[:4]), flush=True)
"""


# Under an address-space limit with room for twice the stacks of 3 workers but not for twice
# their C library arenas (3 x 64 MiB), every parallel call gives the unlimited process's result
# and no new arena appears: a call whose items allocate in the workers stays on the calling
# thread, the others (under GNU OpenMP, whose workers allocate nothing of their own) open the
# team. Each call in a child of its own, made by a forkserver.
ARENAS = """
import ctypes
import hashlib
import multiprocessing as mp
import re
import resource
import sys

import numpy as np
from orvalin.core import (belljolt, bitdecode, coincross, curvejolt, diffjolt, elbowroom,
                          evencross, guidechoose, indicator, mapcross, ordercross, orderjolt,
                          spawnorders, spreadblend, tradejolt)

rng = np.random.default_rng(1)
N, L = 20000, 60
X = rng.random((N, L))
GROUPS = rng.permutation(np.repeat(np.arange(L // 3), 3)).astype(np.int32)
P = np.argsort(rng.random((N, L)), axis=1).astype(np.int32)
B = (rng.random((N, 24)) < 0.5).astype(np.int32)
FIELD = np.array([[12, 12], [0, -5], [1, 5], [0, 1], [0, 0], [1, 1], [1, 1], [0, 1]], float)
FIELD_P = np.array([[0.0] * L, [L - 1.0] * L, [1.0] * L])
FIELD_R = np.array([[-1.0] * L, [2.0] * L, [0.0] * L])


def objectives(n, m):
    a = rng.random((n, m))
    return a / a.sum(1, keepdims=True)


O3, O4, BIG = objectives(3000, 3), objectives(3000, 4), objectives(20000, 3)
LEVELS = rng.integers(1, 6, 20000).astype(float)
POINTS = objectives(91, 3)
# name: (call, whether its items allocate in the workers)
CALLS = {
    "mapcross": (lambda: mapcross.mapcross(P, 1.0, False, 1, True), True),
    "mapcross global": (lambda: mapcross.mapcross(P, 1.0, N, 2, True), True),
    "ordercross": (lambda: ordercross.ordercross(P, 1.0, False, True), True),
    "orderjolt": (lambda: orderjolt.orderjolt("P", P, FIELD_P, 1.0, 3, True), True),
    "spawnorders": (lambda: spawnorders.spawnorders(N, FIELD_P, True), True),
    "diffjolt": (lambda: diffjolt.diffjolt("RI", X, FIELD_R, None, 0.5, 1, None, True), True),
    "elbowroom": (lambda: elbowroom.elbowroom(BIG, LEVELS, False, True), True),
    "elbowroom enhanced": (lambda: elbowroom.elbowroom(np.round(BIG, 2), LEVELS, True, True),
                           True),
    "HV 3 objectives": (lambda: np.array(indicator.HV(O3, None, True)), True),
    "coincross groups": (lambda: coincross.coincross(X, 0.7, False, GROUPS, True), True),
    "evencross groups": (lambda: evencross.evencross(X, 0.7, False, GROUPS, True), True),
    "coincross": (lambda: coincross.coincross(X, 0.7, False, None, True), False),
    "bitdecode": (lambda: bitdecode.bitdecode(B, FIELD, True), False),
    "curvejolt": (lambda: curvejolt.curvejolt("RI", X, FIELD_R, None, 20, 1, True), False),
    "belljolt": (lambda: belljolt.belljolt("RI", X, FIELD_R, None, np.full(L, 0.3), False, 1,
                                           True), False),
    "tradejolt": (lambda: tradejolt.tradejolt("P", P, FIELD_P, 1.0, True), False),
    "IGD": (lambda: np.array(indicator.IGD(BIG, O3, True)), False),
    "HV 4 objectives": (lambda: np.array(indicator.HV(O4, None, True)), False),
    "spreadblend global": (lambda: spreadblend.spreadblend(X, 0.7, N, None, True), False),
    "guidechoose": (lambda: guidechoose.guidechoose(BIG, POINTS, 0.7, None, None, None, True),
                    False),
}
libc = ctypes.CDLL(None)
libc.open_memstream.restype = ctypes.c_void_p


def heaps():
    # the C library's arenas, as malloc_info lists them
    text, size = ctypes.c_char_p(), ctypes.c_size_t()
    stream = ctypes.c_void_p(libc.open_memstream(ctypes.byref(text), ctypes.byref(size)))
    libc.malloc_info(0, stream)
    libc.fclose(stream)
    found = len(re.findall(rb"<heap nr=", ctypes.string_at(text, size.value)))
    libc.free(text)
    return found


def status(key):
    for line in open("/proc/self/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1])


def digest(name):
    np.random.seed(5)
    result = CALLS[name][0]()
    parts = result if isinstance(result, tuple) else (result,)
    return hashlib.sha1(b"".join(np.ascontiguousarray(p).tobytes() for p in parts)).hexdigest()


def limited(name, write):
    resource.setrlimit(resource.RLIMIT_AS, (status("VmSize") * 1024 + (300 << 20),
                                            resource.RLIM_INFINITY))
    before = heaps()
    got = digest(name)
    write.send((got, heaps() - before, status("Threads") > 1))


if __name__ == "__main__":
    llvm = any("libomp" in line for line in open("/proc/self/maps"))
    context = mp.get_context("forkserver")
    context.set_forkserver_preload(["__main__"])
    for name, (_, allocates) in CALLS.items():
        read, write = context.Pipe(duplex=False)
        process = context.Process(target=limited, args=(name, write))
        process.start()
        write.close()
        try:
            got, arenas, team = read.recv() if read.poll(120) else (None, None, None)
        except EOFError:
            got, arenas, team = None, None, None
        process.join(120)
        print(name, process.exitcode, got == digest(name), arenas, team == (not allocates
                                                                           and not llvm))
"""


@pytest.mark.plain_only
def test_workers_that_allocate_are_counted_with_their_arenas(tmp_path):
    script = tmp_path / "arenas.py"
    script.write_text(ARENAS)
    out = subprocess.run([sys.executable, str(script)], capture_output=True, timeout=600,
                         env=dict(os.environ, OMP_NUM_THREADS="4", OPENBLAS_NUM_THREADS="1"))
    assert out.returncode == 0, out.stderr.decode()[-3000:]
    lines = [line for line in out.stdout.decode().split("\n") if line]
    assert len(lines) == 20 and all(line.endswith(" 0 True 0 True") for line in lines), \
        "\n".join(lines)


@pytest.mark.plain_only
@pytest.mark.parametrize("threads", [4, 16])
def test_a_team_leaves_the_room_the_calls_after_it_need(tmp_path, threads):
    script = tmp_path / "headroom.py"
    script.write_text(HEADROOM)
    headrooms = list(range(0, 601, 10))
    out = subprocess.run([sys.executable, str(script), *map(str, headrooms)], capture_output=True,
                         timeout=600, env=dict(os.environ, OMP_NUM_THREADS=str(threads),
                                               OPENBLAS_NUM_THREADS="1"))
    lines = out.stdout.decode().split("\n")[:len(headrooms)]
    assert out.returncode == 0, out.stderr.decode()[-3000:]
    assert lines == [f"{h} ok" for h in headrooms], \
        "\n".join(line for line in lines if not line.endswith(" ok"))


# ---------------------------------------------------------------- calling threads

# Several Python threads make parallel calls under a process cap (under a user id of its own
# where the tests run as root, so that no other process counts against the cap), the main
# thread first; the run time keeps a team for each calling thread, so the cap lets some teams
# open and refuses the others. All threads are alive at once, started before the first team.
THREADS = SETUP + DIGEST + '''
import os
import resource
import threading

np.random.seed(7)  # NumPy's generator set up before the process loses its rights to files
if CAP and os.geteuid() == 0:
    os.setgid(UID)
    os.setuid(UID)
if CAP:
    resource.setrlimit(resource.RLIMIT_NPROC, (CAP, CAP))
lock = threading.Lock()
start, together = threading.Barrier(CALLERS + 1), threading.Barrier(CALLERS)
results = {}


def caller(k):
    start.wait()
    for name in CALLS:
        with lock:
            results[k, name] = digest(run(name, seed=k))
    together.wait()


threads = [threading.Thread(target=caller, args=(k,)) for k in range(CALLERS)]
for t in threads:
    t.start()
caller_0 = [digest(run(name, seed=100)) for name in CALLS]
start.wait()
for t in threads:
    t.join()
print(caller_0)
for k in range(CALLERS):
    print(k, [results[k, name] for name in CALLS])
'''


@pytest.mark.plain_only
@pytest.mark.parametrize("callers, threads, cap", [(2, 4, 10), (8, 8, 24), (8, 8, 40)])
def test_calling_threads_under_a_process_cap(callers, threads, cap):
    code = f"CALLERS = {callers}\nUID = {46000 + cap}\n" + THREADS
    expected = _lines("CAP = 0\n" + code, threads, timeout=120)[:callers + 1]
    got = _lines(f"CAP = {cap}\n" + code, threads, timeout=120, OPENBLAS_NUM_THREADS="1")
    assert got[:callers + 1] == expected


# A refused team is remembered: a parallel call where no team may open costs about what a
# serial one does (a loop without random numbers: the same items in the same order), not a new
# check of the threads on every call.
COST = '''
import os
import resource
import time

import numpy as np
from orvalin.core.bitdecode import bitdecode

# NumPy's generator and the module loaded before the process loses its rights to files (the
# package may lie where only root reads)
np.random.seed(7)
if CAP and os.geteuid() == 0:
    os.setgid(UID)
    os.setuid(UID)
if CAP:
    resource.setrlimit(resource.RLIMIT_NPROC, (CAP, CAP))

CHROM = (np.arange(4000 * 24).reshape(4000, 24) * 7 % 3 == 1).astype(np.int32)
FIELD = np.array([[12, 12], [0, -5], [1, 5], [0, 1], [0, 0], [1, 1], [1, 1], [0, 1]], float)
bitdecode(CHROM, FIELD, True)  # the one check of this thread's team


def best(parallel):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(5):
            bitdecode(CHROM, FIELD, parallel)
        times.append(time.perf_counter() - start)
    return min(times)


print(best(True) / best(False))
'''


@pytest.mark.parametrize("threads, cap, env", [
    # under the sanitizers their run time's own mappings run out before 40 000 threads do
    pytest.param(40000, 0, {}, marks=pytest.mark.plain_only(reason="starts thousands of threads")),
    pytest.param(64, 40, {}, marks=pytest.mark.plain_only(reason="caps processes")),
    (8, 0, {"OMP_STACKSIZE": "16K"}),
], ids=["threads", "cap", "stack"])
def test_a_refused_team_costs_what_a_serial_call_does(threads, cap, env):
    ratio = float(_lines(f"CAP = {cap}\nUID = 46100\n" + COST, threads, timeout=120,
                         OPENBLAS_NUM_THREADS="1", **env)[0])
    assert ratio < 4, ratio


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


@pytest.fixture
def team_library(tmp_path):
    """A tiny library that runs a GNU OpenMP team when asked, as another library would."""
    if shutil.which("g++") is None:
        pytest.skip("needs g++")
    source = tmp_path / "team.cpp"
    source.write_text(TEAM_LIBRARY)
    library = tmp_path / "libteam.so"
    subprocess.run(["g++", "-fopenmp", "-shared", "-fPIC", "-O1", str(source), "-o", str(library)],
                   check=True)
    return str(library)


# Another library's team in the parent, then a fork after the package was imported but before
# any module was: by the C library's fork, which runs no Python hook, or by os.fork with a user's
# hook, registered before the package was imported, that makes the child's parallel call (it
# runs before any hook the package could register). The child's result is compared with the
# parent's own.
FORK_EARLY = DIGEST + '''
import ctypes
import os
import select

import numpy as np

ctypes.CDLL(LIBRARY).start_team()
X = np.random.RandomState(3).rand(20000, 12)


def call():
    from orvalin.core.spreadblend import spreadblend
    np.random.seed(9)
    return digest(spreadblend(X, 0.9, False, 20, True))


read, write = os.pipe()


def child():
    os.write(write, call().encode())
    os._exit(0)


if FORK == "hook":
    os.register_at_fork(after_in_child=child)
import orvalin.core  # noqa: E402

pid = (os.fork if FORK == "hook" else ctypes.CDLL(None).fork)()
if pid == 0:
    child()
ready, _, _ = select.select([read], [], [], 20)
if not ready:
    os.kill(pid, 9)
    print("hung")
else:
    print("equal" if os.read(read, 200).decode() == call() else "differs")
os.waitpid(pid, 0)
'''


@pytest.mark.parametrize("fork", ["libc", "hook"])
def test_fork_after_the_package_alone_after_another_librarys_team(team_library, fork):
    code = f"LIBRARY = {team_library!r}\nFORK = {fork!r}\n" + FORK_EARLY
    assert _lines(code, 4, timeout=60)[0] == "equal"
