"""The machinery of the benchmark suite: cases, interleaved timing, the bare rand() loop, tables.

A topic is a module of bench/ whose function `cases()` yields `Case`s (and whose string `NOTE`,
if it has one, is printed under the full table); run.py lists the topics.
Every callable of a case (our serial and parallel call, each peer, the bare rand() loop) is timed
in turn within each repetition, and each keeps the minimum over the repetitions. Peers marked
`same` compute the same function as ours: their output is compared with ours before timing.

Two tables come out of one run: the full one (every case, every peer) and the short one, one
line per operator at its main size (the case marked `main`, else its last case) with its fastest
peer.
"""
import ctypes
import datetime
import gc
import hashlib
import importlib
import os
import platform
import subprocess
import sys
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

import numpy as np

MIN_REPEAT = 5
BATCH = 2e-3  # a timed batch of calls lasts at least this long (seconds)

BARE_LOOP = r"""
#include <stdlib.h>
#include <time.h>

/* n draws of rand() after srand(seed), stored as doubles; returns the seconds it took. */
double bare(double* out, long long n, unsigned seed) {
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    srand(seed);
    for (long long i = 0; i < n; ++i) out[i] = rand();
    clock_gettime(CLOCK_MONOTONIC, &b);
    return (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) * 1e-9;
}
"""


@dataclass
class Peer:
    name: str
    call: Callable
    same: bool = False  # the same function as ours: outputs compared for equality


@dataclass
class Case:
    op: str
    size: str
    serial: Callable
    parallel: Optional[Callable] = None
    peers: list = field(default_factory=list)
    draws: Optional[int] = None  # rand() draws of one call, for the bare loop; None: none
    main: Optional[bool] = None  # the operator's line in the short table (False: never)


@dataclass
class Row:
    case: Case
    serial: float
    parallel: Optional[float]
    rand_loop: Optional[float]
    peers: list  # (Peer, seconds, equal: True, False or None when not compared)


# ---------------------------------------------------------------------------------------------
# the bare rand() loop: as many draws as a call makes, compiled once into a cache directory

def _cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "orvalin-bench")


_bare = None


def bare_loop():
    """The C function bare(out, n, seed), built with the system C compiler at first use."""
    global _bare
    if _bare is None:
        cc = os.environ.get("CC", "cc")
        tag = hashlib.sha256((cc + BARE_LOOP).encode()).hexdigest()[:16]
        d = _cache_dir()
        lib = os.path.join(d, f"bare-{tag}.so")
        if not os.path.exists(lib):
            os.makedirs(d, exist_ok=True)
            src = os.path.join(d, f"bare-{tag}.c")
            with open(src, "w") as f:
                f.write(BARE_LOOP)
            tmp = f"{lib}.{os.getpid()}"
            subprocess.run([cc, "-O2", "-shared", "-fPIC", src, "-o", tmp], check=True)
            os.replace(tmp, lib)
        fn = ctypes.CDLL(lib).bare
        fn.restype = ctypes.c_double
        fn.argtypes = [ctypes.c_void_p, ctypes.c_longlong, ctypes.c_uint]
        _bare = fn
    return _bare


class RandLoop:
    """n draws of the bare loop; it times itself, without the cost of calling it."""

    def __init__(self, n):
        self.n = n
        self.buf = np.empty(n)
        self.fn = bare_loop()

    def batch(self, number):
        return sum(self.fn(self.buf.ctypes.data, self.n, 12345 + k) for k in range(number))


# ---------------------------------------------------------------------------------------------
# timing

class Timed:
    def __init__(self, call, wake=False):
        self.call = call
        self.wake = wake  # a parallel call: wake the OpenMP team first, untimed
        self.number = 1
        self.best = float("inf")

    def batch(self, number):
        call = self.call
        if self.wake:
            call()
        t = time.perf_counter()
        for _ in range(number):
            call()
        return time.perf_counter() - t

    def calibrate(self):
        self.batch(1)  # first call: imports, caches, page faults
        number = 1
        while True:
            t = self.batch(number)
            if t >= BATCH or number >= 1 << 20:
                break
            number = min(number * max(2, int(BATCH / max(t, 1e-7) * 1.2)), 1 << 20)
        self.number = number


class TimedRandLoop(Timed):
    def __init__(self, loop):
        super().__init__(None)
        self.batch = loop.batch


def measure(case, repeat):
    items = [Timed(case.serial)]
    if case.parallel is not None:
        # the team's threads sleep between batches; a batch times calls made while it is awake
        items.append(Timed(case.parallel, wake=True))
    items += [Timed(p.call) for p in case.peers]
    rand_loop = TimedRandLoop(RandLoop(case.draws)) if case.draws else None
    if rand_loop:
        items.append(rand_loop)
    for it in items:
        it.calibrate()
    gc_was = gc.isenabled()
    gc.disable()
    try:
        for r in range(repeat):
            k = r % len(items)  # each repetition starts with another item
            for it in items[k:] + items[:k]:
                it.best = min(it.best, it.batch(it.number) / it.number)
    finally:
        if gc_was:
            gc.enable()
    times = iter(it.best for it in items)
    serial = next(times)
    parallel = next(times) if case.parallel is not None else None
    peers = [(p, next(times)) for p in case.peers]
    return serial, parallel, peers, rand_loop.best if rand_loop else None


def equal(ours, theirs):
    a, b = np.asarray(ours), np.asarray(theirs)
    return a.size == b.size and np.array_equal(a.reshape(-1), b.reshape(-1))


def run_case(case, repeat):
    checks = {}
    if any(p.same for p in case.peers):
        ours = case.serial()
        for p in case.peers:
            if p.same:
                checks[p.name] = equal(ours, p.call())
    serial, parallel, peers, rand_loop = measure(case, repeat)
    return Row(case, serial, parallel, rand_loop,
               [(p, t, checks.get(p.name)) for p, t in peers])


def warm_team():
    """Start the OpenMP team before anything is timed, so that every measurement (the bare
    loop's too) runs beside it."""
    from orvalin.core import spawnreals
    spawnreals.spawnreals(256, np.zeros((3, 64)), True)


# ---------------------------------------------------------------------------------------------
# the table

def fmt_time(t):
    if t is None:
        return "-"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if t >= scale:
            return f"{t / scale:.3g} {unit}"
    return f"{t / 1e-9:.3g} ns"


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    r = a / b
    return f"{r:.3g}" if r < 1000 else f"{r:.0f}"


COLUMNS = ("operator", "size", "serial", "parallel", "serial/rand() loop", "peer", "peer time",
           "peer/serial", "peer/parallel", "same")
RIGHT = {2, 3, 4, 6, 7, 8}


def table_rows(rows):
    out = []
    for row in rows:
        c = row.case
        ours = [c.op, c.size, fmt_time(row.serial), fmt_time(row.parallel),
                fmt_ratio(row.serial, row.rand_loop)]
        if not row.peers:
            out.append(ours + ["-", "-", "-", "-", ""])
        for i, (p, t, eq) in enumerate(row.peers):
            mark = {True: "=", False: "DIFFERS", None: ""}[eq]
            out.append((ours if i == 0 else [""] * 5) +
                       [p.name, fmt_time(t), fmt_ratio(t, row.serial),
                        fmt_ratio(t, row.parallel), mark])
    return out


SHORT_COLUMNS = ("operator", "size", "serial", "parallel", "fastest peer", "peer time",
                 "peer/serial")
SHORT_RIGHT = {2, 3, 5, 6}


def main_rows(rows):
    """One row per operator, in the order of their first rows: the one marked `main`, else
    the operator's last row; rows marked main=False are left out."""
    chosen = {}
    for row in rows:
        c = row.case
        if c.main is False or chosen.get(c.op) is not None and chosen[c.op].case.main:
            continue
        chosen[c.op] = row
    return list(chosen.values())


def short_rows(rows):
    out = []
    for row in main_rows(rows):
        c = row.case
        peer = min(row.peers, key=lambda x: x[1], default=None)
        out.append([c.op, c.size, fmt_time(row.serial), fmt_time(row.parallel)] +
                   ([peer[0].name, fmt_time(peer[1]), fmt_ratio(peer[1], row.serial)]
                    if peer else ["-", "-", "-"]))
    return out


def text_table(body, columns=COLUMNS, right=RIGHT):
    widths = [max(len(h), *(len(r[i]) for r in body)) if body else len(h)
              for i, h in enumerate(columns)]

    def line(cells):
        return "  ".join(c.rjust(w) if i in right else c.ljust(w)
                         for i, (c, w) in enumerate(zip(cells, widths))).rstrip()

    return "\n".join([line(columns), line(["-" * w for w in widths])] + [line(r) for r in body])


def markdown_table(body, columns=COLUMNS, right=RIGHT):
    lines = ["| " + " | ".join(columns) + " |",
             "|" + "|".join(" ---: " if i in right else " --- " for i in range(len(columns)))
             + "|"]
    for r in body:
        lines.append("| " + " | ".join(x.replace("|", "\\|") for x in r) + " |")
    return "\n".join(lines)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def version(name):
    try:
        return importlib.import_module(name).__version__
    except Exception:
        return None


PEERS = ("deap", "pymoo", "moocore", "pygmo", "scipy")  # the peer libraries whose versions count


def machine():
    threads = os.environ.get("OMP_NUM_THREADS", "default")
    peers = ", ".join(f"{n} {v}" for n in PEERS if (v := version(n)))
    load = ", ".join(f"{x:.1f}" for x in os.getloadavg())
    return (f"{datetime.date.today().isoformat()}, {cpu_model()}, "
            f"nproc {len(os.sched_getaffinity(0))}, load average {load}, "
            f"OMP_NUM_THREADS {threads}; Python {platform.python_version()}, "
            f"NumPy {np.__version__}" + (f", {peers}" if peers else ""))


NOTES = ("times: minimum per call over interleaved repetitions (parallel calls with the "
         "OpenMP team awake); ratios are peer time / our "
         "time (above 1: ours is faster); serial/rand() loop: our serial time over a bare C "
         "loop making as many rand() draws, a yardstick and no lower bound (ours draws from a "
         "private copy of the generator, which is faster; \"-\": the operator draws fewer than "
         "one number per item); same \"=\": the peer's output equals ours")
SHORT_NOTES = ("one line per operator at its main size; fastest peer: the quickest of its "
               "peers there; peer/serial above 1: ours is faster")

BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"


def update_block(path, table, argv):
    """Write `table`, headed by this machine and the command, into the marked block of `path`."""
    with open(path) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"{path}: no {BEGIN} ... {END} section to replace")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    block = (f"{BEGIN}\n{machine()}; `python bench/run.py{''.join(' ' + a for a in argv)}`\n\n"
             f"{table}\n{END}")
    with open(path, "w") as f:
        f.write(head + block + tail)


# ---------------------------------------------------------------------------------------------

def main(topics, argv=None):
    """Run the given topics (modules of bench/ with cases()) and print the full and the short
    table."""
    import argparse
    ap = argparse.ArgumentParser(description="Timings of orvalin.core against its peers.")
    ap.add_argument("topic", nargs="*", help=f"topics to run (default: all): {', '.join(topics)}")
    ap.add_argument("--repeat", type=int, default=7,
                    help=f"interleaved repetitions (at least {MIN_REPEAT}; default 7)")
    ap.add_argument("--markdown", action="store_true", help="print Markdown tables")
    ap.add_argument("--readme", metavar="PATH",
                    help="also write the short table into the marked section of this README")
    ap.add_argument("--full", metavar="PATH",
                    help="also write the full table into the marked section of this file "
                         "(bench/README.md)")
    args = ap.parse_args(argv)
    chosen = args.topic or list(topics)
    unknown = [t for t in chosen if t not in topics]
    if unknown:
        ap.error(f"unknown topic {', '.join(unknown)}; choose from {', '.join(topics)}")
    repeat = max(MIN_REPEAT, args.repeat)

    warm_team()
    bare_loop()
    rows, notes = [], []
    for name in chosen:
        module = importlib.import_module(name)
        if getattr(module, "NOTE", None):
            notes.append(module.NOTE)  # what a topic's own cells mean
        for case in module.cases():
            print(f"  {name}: {case.op} {case.size} ...", file=sys.stderr, flush=True)
            rows.append(run_case(case, repeat))

    table = markdown_table if args.markdown else text_table
    short = table(short_rows(rows), SHORT_COLUMNS, SHORT_RIGHT)
    full = table(table_rows(rows))
    print(machine())
    print(full)
    print(NOTES)
    for note in notes:
        print(note)
    print()
    print(short)
    print(SHORT_NOTES)
    named = chosen if args.topic else []
    if args.readme:
        update_block(args.readme, markdown_table(short_rows(rows), SHORT_COLUMNS, SHORT_RIGHT),
                     named)
    if args.full:
        update_block(args.full, markdown_table(table_rows(rows)), named)
    if any(eq is False for r in rows for _, _, eq in r.peers):
        print("a peer that computes the same function gave another result (DIFFERS above)",
              file=sys.stderr)
        return 1
    return 0
