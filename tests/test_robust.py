"""No input crashes the interpreter.

Two tables, each run in child processes:

- Regression rows: malformed inputs that once crashed the interpreter. Each row runs in its own
  child, which must end normally: the call either raises a Python exception or returns a
  correct result. A signal, an abort or a hang fails that row only.

  A row is `case(id, code)`: `code` runs after PRELUDE and reports each call it makes with
  `report(call, check)`, which prints one line, "raised <type> <message>", "returned
  <summary>", or "wrong <summary>" when `check` refuses the result. By default each printed
  line must be "raised ..." or "returned ..."; `expect` (a regular expression every line must
  match), `timeout` (seconds) and `marks` change that for one row.

- The fuzz table (tests/fuzz/): every function of every module, its valid calls (serial and
  parallel) and the same calls with an argument, or a pair, replaced by malformed values. Each
  case must end in a result or a Python exception, leave its arguments as they were and return
  nothing that shares their memory; a signal, a sanitizer's report or a hang fails it, named
  by its id and a one-line reproducer. A module joins the table with one line in
  tests/fuzz/calls.py.
"""
import fnmatch
import os
import pkgutil
import re
import shutil
import signal
import subprocess
import sys
import textwrap

import pytest

from helpers import SANITIZER, installed_modules, run_child
from fuzz import calls  # noqa: F401 - fills the table
from fuzz.cases import MODULES, cases_of, split_name
from fuzz.runner import _batches, run_cases

PRELUDE = '''
import numpy as np


def summary(result):
    if isinstance(result, np.ndarray):
        return f"{result.dtype} {result.shape}"
    return f"{type(result).__name__} of {len(result)}"


def report(call, check=None):
    try:
        result = call()
    except Exception as e:
        print("raised", type(e).__name__, " ".join(str(e).split())[:300])
        return
    print("returned" if check is None or check(result) else "wrong", summary(result))


def indices_below(n, count):
    """A check for a selection: `count` picks, each a row of the first n."""
    return lambda r: r.shape == (count,) and bool(((r >= 0) & (r < n)).all())


def all_equal(value):
    """A check for an array: every entry is value."""
    return lambda r: bool((r == value).all())


class Shrinker:
    """An element whose conversion to a number resizes `target` (freeing its rows) first."""

    def __init__(self, target, shape, value):
        self.target, self.shape, self.value = target, shape, value

    def _shrink(self):
        self.target.resize(self.shape, refcheck=False)

    def __int__(self):
        self._shrink()
        return int(self.value)

    __index__ = __int__

    def __float__(self):
        self._shrink()
        return float(self.value)
'''

CLEAN = r"(raised \w+|returned)\b"
# a MemoryError that says how much it could not get
MEMORY = r"raised MemoryError \S.*\d.*\b(GiB|MiB|KiB|bytes)\b"


def case(id, code, expect=CLEAN, timeout=120, marks=()):
    return pytest.param(textwrap.dedent(code), expect, timeout, id=id, marks=marks)


def shrinking_tour(call):
    """A tournament size whose __int__ frees all but one of the fitness rows."""
    name = call.split("(")[0]
    return case(name, f"""
        from orvalin.core.{name} import {name}
        F = np.ones((10**7, 1))
        class T:
            def __int__(self):
                F.resize((1, 1), refcheck=False)
                return 3
        report(lambda: {call}, indices_below(10**7, 1000))
        """)


def shrinking_fieldd(name):
    """A decoding matrix of one 7-gene binary variable on [0, 1] whose first entry shrinks
    Chrom; all genes are 1, so every decoded value is 1."""
    return case(name, f"""
        from orvalin.core.{name} import {name}
        C = np.ones((10**7, 7), np.int32)
        FieldD = np.array([[7], [0], [1], [0], [0], [1], [1], [0]], dtype=object)
        FieldD[0, 0] = Shrinker(C, (1, 7), 7)
        report(lambda: {name}(C, FieldD), all_equal(1))
        """)


# Not an ndarray: shape (3, L), flags, and rows whose astype gives a Python list of bools. The
# bounds are all True (1.0), so every gene of a correct result is 1.
FIELD_LIKE = '''
L = 8


class Row:
    def __init__(self, values):
        self.values = values

    def astype(self, dtype):
        return list(self.values)


class FieldLike:
    shape = (3, L)
    flags = {"C_CONTIGUOUS": True}

    def __len__(self):
        return 3

    def __getitem__(self, i):
        if not 0 <= i < 3:
            raise IndexError(i)
        return Row([True] * L if i < 2 else [k % 2 == 1 for k in range(L)])
'''


def field_like(name):
    return case(name, FIELD_LIKE + f"""
from orvalin.core.{name} import {name}
for parallel in (False, True):
    report(lambda: {name}(50, FieldLike(), parallel),
           lambda r: r.shape == (50, L) and bool((r == 1).all()))
""")


def out_of_memory(id, code):
    """`call`, set up by `code`, needs a working table that does not fit in 4 GiB of address
    space."""
    limit = "import resource\nresource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))\n"
    return case(id, textwrap.dedent(code) + limit + "report(call)\n", expect=MEMORY,
                marks=pytest.mark.plain_only)


CASES = [
    # a conversion of one argument that resizes another, after its buffer was taken
    shrinking_tour("tour(F, 1000, T(), False)"),
    shrinking_tour("eliteduel(F, 1000, T(), False)"),
    shrinking_tour("selecting('tour', F, 1000, T(), False)"),
    shrinking_fieldd("bitdecode"),
    shrinking_fieldd("bitfloats"),
    shrinking_fieldd("bitwholes"),
    case("bitencode", """
        from orvalin.core.bitencode import bitencode
        Phen = np.ones((10**7, 1))
        FieldD = np.array([[7], [0], [1], [0], [0], [1], [1], [0]], dtype=object)
        FieldD[0, 0] = Shrinker(Phen, (1, 1), 7)
        report(lambda: bitencode(Phen, FieldD), all_equal(1))
        """),
    case("edgemend", """
        from orvalin.core.edgemend import edgemend
        X = np.ones((10**7, 3))
        FieldDR = np.array([[0, 0, 0], [1, 1, 1], [0, 0, 0]], dtype=object)
        FieldDR[0, 1] = Shrinker(X, (1, 3), 0)
        report(lambda: edgemend("RI", X, FieldDR, 1, False), all_equal(1))
        """),
    case("scaling", """
        from orvalin.core.scaling import scaling
        O = np.ones((10**7, 1))
        maxormins = np.empty(1, dtype=object)
        maxormins[0] = Shrinker(O, (1, 1), 1)
        report(lambda: scaling(O, None, maxormins), all_equal(1))
        """),
    # a derived array shorter than the column it stands for
    *[case(f"ranking-{kind}", f"""
        from orvalin.core.ranking import ranking
        class Short(np.ndarray):
            def __mul__(self, other):
                return np.ones((1, 1))
            __rmul__ = __mul__
        obj = np.arange(2 * 10**6, dtype=float).reshape(-1, 1)
        cv = {cv}
        mm = np.ones(1).view(Short)
        # the product is the 1 x 1 column its __mul__ made: a result ranks that column
        report(lambda: ranking(obj, cv, mm), lambda r: np.array_equal(r, ranking(np.ones((1, 1)))))
        """) for kind, cv in [("no-cv", "None"), ("cv", "np.zeros((2 * 10**6, 1))")]],
    # a list emptied while it is read
    case("poolchoose", """
        from orvalin.core.poolchoose import poolchoose
        class Clearing(np.ndarray):
            @property
            def shape(self):
                FitnVs.clear()
                return np.ndarray.shape.__get__(self)
        FitnVs = [np.ones((5, 1)), np.ones((4, 1)).view(Clearing), np.ones((3, 1))]
        sizes = [5, 4, 3]
        report(lambda: poolchoose("tour", FitnVs),
               lambda r: all(0 <= i < n for picks, n in zip(r, sizes) for i in picks))
        """),
    # a list argument changed by a collection (a gc callback), from the k-th collection on, for
    # every k up to past the call: the call reads each list as it is when the call starts, so a
    # change before the call is seen and one during it is not (up to CPython 3.11 a collection
    # runs inside the allocation that triggers it, the copy of a list among them; from 3.12 on
    # it waits for the interpreter's next check, which NumPy's conversions make)
    *[case(f"spawnfield-gc-{kind}-{target}", f"""
        import contextlib, gc, io, sys
        from orvalin.core.spawnfield import spawnfield
        N = 300
        ranges = np.array([[0.0] * N, [1.0] * N])
        def arguments():
            return {{"varTypes": [float(j % 2) for j in range(N)],
                     "codes": [float(j % 3 == 0) for j in range(N)], "scales": [0.0] * N}}
        def spawn(A):
            return spawnfield("BG", A["varTypes"], ranges, None, None, A["codes"], A["scales"])
        A = arguments()
        L = A[{target!r}]
        A[{target!r}] = {after}
        expected = spawn(A)
        keep, out, changed_in_call = [], io.StringIO(), []
        for k in range(1, 1 + {ks}):
            A = arguments()
            L = A[{target!r}]
            count, inside = [0], [False]
            def on_gc(phase, info):
                if info["generation"] == 0:
                    count[0] += phase == "start"
                    if count[0] >= k:
                        was = list(L)
                        {action}
                        if inside[0] and L != was:
                            changed_in_call.append(k)
            def call():
                inside[0] = True
                try:
                    return spawn(A)
                finally:
                    inside[0] = False
            gc.callbacks.append(on_gc)
            gc.collect()
            gc.set_threshold(1, 10**9, 10**9)
            with contextlib.redirect_stdout(out):
                report(call, lambda r: np.array_equal(r, expected))
            gc.set_threshold(700, 10, 10)
            gc.callbacks.remove(on_gc)
        print(out.getvalue(), end="")
        outcomes = out.getvalue().splitlines()
        assert not {in_call} or any(outcomes[k - 1].startswith("returned")
                                    for k in changed_in_call), "no change during the call"
        assert {at_copy!r} in out.getvalue() or sys.version_info >= (3, 12), "none at the copy"
        """, expect=expect)
      for target, before in [
          ("varTypes", "RuntimeError error in spawnfield: VarTypes and ranges disagree"),
          ("codes", "ValueError all the input array dimensions"),
          ("scales", "ValueError all the input array dimensions")]
      for kind, action, after, ks, in_call, at_copy, expect in [
        # emptied, the freed storage then reused: before the call, a list of another length
        ("cleared", "phase == 'start' and L and (L.clear(), keep.append(b'x' * 2367))",
         "L", 12, True, "", rf"raised {before}|returned"),
        # a list that grows at every collection: each try of the copy runs one and sees
        # another size, so the copy is refused
        ("growing", "phase == 'stop' and (L.append(0.0), keep.append([lambda: 0, lambda: 1]))",
         "L", 12, True, "list changed size during copy",
         rf"raised ({before}|RuntimeError list changed size during copy)|returned"),
        # the same size, other items, before the call: the items as they are then
        ("replaced", "L[:] = [1.0] * N", "[1.0] * N", 1, False, "", "returned"),
        # nothing that changes the list: the result of the call without the callback
        ("harmless", "keep.append([sum(L), lambda: 0])", "L", 1, False, "", "returned"),
    ]],
    # rows that are not float64 arrays of the reported length
    field_like("spawnreals"),
    field_like("spawnints"),
    field_like("spawnmixed"),
    # a table that cannot be had is a MemoryError that says how much
    out_of_memory("permpick", """
        from orvalin.core.permpick import permpick
        call = lambda: permpick(2**30, 3)
        """),
    out_of_memory("spawnorders", """
        from orvalin.core.spawnorders import spawnorders
        F = np.array([[0, 0], [2**30 - 1, 2**30 - 1], [1, 1]])
        call = lambda: spawnorders(3, F)
        """),
    # gene labels whose conversion changes the population under the crossover
    *[case(f"onecutcross-{kind}", f"""
        from orvalin.core.onecutcross import onecutcross
        X = np.arange(4 * 10**5, dtype=float).reshape(-1, 4)
        class Label:
            def __init__(self, v):
                self.v = v
            def __int__(self):
                {change}
                return self.v
            __index__ = __int__
        g = np.array([Label(1), Label(0), Label(1), Label(2)], dtype=object)
        report(lambda: onecutcross(X, 1.0, 3, g))
        """) for kind, change in [("resized", "X.resize((2, 4), refcheck=False)"),
                                  ("retyped", "X.dtype = np.int16")]],
    # an array retyped by the caller's code after its view was taken: refused, not misread
    case("peakweigh-retyped", """
        from orvalin.core.peakweigh import peakweigh
        X = np.arange(12.0).reshape(4, 3)
        class Retyping(np.ndarray):
            @property
            def ndim(self):
                X.dtype = np.int64
                return 2
        report(lambda: peakweigh(X, np.ones((4, 3)), None, np.zeros((4, 1)).view(Retyping)))
        """, expect=r"raised RuntimeError an array argument changed its type during the call"),
    # the population resized inside NumPy's randint, which draws the seed: Pm 0 copies the
    # population as it is when the flips run
    *[case(f"{name}-resized-at-seed-{rows}", f"""
        import numpy.random as npr
        from orvalin.core.{name} import {name}
        Chrom = np.ones((20000, 256), np.int32)
        original = npr.randint
        def randint(*a, **k):
            Chrom.resize(({rows}, 256), refcheck=False)
            return original(*a, **k)
        npr.randint = randint
        report(lambda: {call}, lambda r: np.array_equal(r, Chrom) and r is not Chrom)
        """) for name, call in [("bitjolt", "bitjolt('BG', Chrom, None, 0.0)"),
                                ("mutate", "mutate('bitjolt', 'BG', Chrom, None, 0.0)")]
      for rows in (0, 30000)],
    # the capsule of the package's native part (_team) replaced or removed before a module's
    # first import: that import raises, the interpreter goes on
    *[case(f"team-api-{id}", f"""
        import orvalin.core._team as part
        {change}
        report(lambda: __import__("orvalin.core.tour", fromlist=["tour"]))
        """, expect=r"raised (ValueError|AttributeError)\b")
      for id, change in [("none", "part.api = None"),
                         ("other-capsule", "part.api = __import__('datetime').datetime_CAPI"),
                         ("removed", "del part.api")]],
    # no work to do is quick
    case("spawnreals-no-columns", """
        from orvalin.core.spawnreals import spawnreals
        report(lambda: spawnreals(2**31 - 1, np.zeros((3, 0)), True),
               lambda r: r.shape == (2**31 - 1, 0) and r.dtype == np.float64)
        """, timeout=20),
]


@pytest.mark.parametrize("code, expect, timeout", CASES)
def test_child_ends_cleanly(code, expect, timeout):
    returncode, out, err = run_child(PRELUDE + code, timeout=timeout)
    assert returncode == 0, f"child exited with {returncode}\n{err[-3000:]}"
    lines = out.splitlines()
    assert lines, f"child reported nothing\n{err[-3000:]}"
    unexpected = [line for line in lines if not re.match(expect, line)]
    assert not unexpected, f"expected lines matching {expect!r}\n{err[-3000:]}"


# ---------------------------------------------------------------- the fuzz table

# The address space of a child of the plain build: a huge request fails there at once.
LIMIT = 4 << 30
# Seconds one case may take (the sanitizers run several times slower).
TIMEOUT = 60 if SANITIZER else 10
# Children side by side: the cores, shared with the other pytest-xdist workers.
JOBS = max(1, min(4, len(os.sched_getaffinity(0))
                  // int(os.environ.get("PYTEST_XDIST_WORKER_COUNT", "1"))))

# Faults the table finds that the modules still have, kept out of the passing set until fixed:
# a pattern of case ids (fnmatch) -> (the fault, "any" or "sanitizer" for where it shows). The
# cases of each pattern run as one test expected to fail (strictly: once they all pass, the
# entry must go).
KNOWN_FAULTS = {}


def _known(pattern):
    return KNOWN_FAULTS[pattern][1] == "any" or SANITIZER


def _known_here(case_id):
    return any(fnmatch.fnmatchcase(case_id, p) and _known(p) for p in KNOWN_FAULTS)


def _cases(module, huge):
    return [c for c in cases_of(module) if c.huge == huge and not _known_here(c.id)]


def _check(cases, limit, first_failure=False):
    failures, _ = run_cases(cases, limit=limit, timeout=TIMEOUT, jobs=JOBS,
                            first_failure=first_failure)
    cases = list(cases)
    shown = "\n".join(failures[:25])
    more = f"\n... and {len(failures) - 25} more" if len(failures) > 25 else ""
    assert not failures, f"{len(failures)} of {len(cases)} cases failed:\n{shown}{more}"


@pytest.mark.parametrize("module", sorted(MODULES))
def test_fuzz_table(module):
    _check(_cases(module, huge=False), 0 if SANITIZER else LIMIT)


@pytest.mark.plain_only
@pytest.mark.parametrize("module", sorted(m for m in MODULES if _cases(m, huge=True)))
def test_fuzz_table_huge_sizes(module):
    # sizes of 2^31 and beyond: allocations fail under the address-space limit (never run
    # without it: the sanitizers cannot run under one, and would reserve what was asked)
    _check(_cases(module, huge=True), LIMIT)


@pytest.mark.parametrize("pattern", [
    pytest.param(p, marks=[pytest.mark.xfail(strict=True, reason=reason)]
                 + ([] if _known(p) else [pytest.mark.skip(reason="shows under the sanitizers")]))
    for p, (reason, where) in KNOWN_FAULTS.items()] or [
    pytest.param(None, id="none", marks=pytest.mark.skip(reason="no known fault: KNOWN_FAULTS "
                                                         "is empty"))])
def test_fuzz_known_fault(pattern):
    """Each known fault still shows (strict xfail); skipped while the table of faults is empty."""
    cases = [c for c in cases_of(pattern.split(":")[0]) if fnmatch.fnmatchcase(c.id, pattern)]
    huge = any(c.huge for c in cases)
    _check(cases, LIMIT if huge or not SANITIZER else 0, first_failure=True)


def test_fuzz_table_covers_every_function():
    built = installed_modules()  # the package's native part _team publishes no function
    tabled = {}
    for entry in MODULES:
        module, function = split_name(entry)
        tabled.setdefault(module, set()).add(function)
    assert sorted(tabled) == built, "every module of orvalin.core has valid calls in the table"
    for name in built:
        mod = __import__(f"orvalin.core.{name}", fromlist=[name])
        # its own functions (the dispatchers also hold the operators they call)
        functions = {n for n in dir(mod) if callable(getattr(mod, n))
                     and getattr(getattr(mod, n), "__self__", None) is mod}
        assert functions == tabled[name], \
            f"{name}: functions not in the table: {sorted(functions - tabled[name])}"


def test_fuzz_known_faults_name_cases():
    for pattern in KNOWN_FAULTS:
        assert any(fnmatch.fnmatchcase(c.id, pattern) for c in cases_of(pattern.split(":")[0])), \
            f"no case matches {pattern}"


@pytest.mark.parametrize("n, jobs, batch, sizes", [
    (10, 2, 2000, [5, 5]),
    (7, 2, 2000, [4, 3]),
    (3599, 2, 2000, [1800, 1799]),
    (3599, 1, 2000, [1800, 1799]),       # no batch above the cap, even for one job
    (5000, 2, 2000, [1667, 1667, 1666]),
    (1, 4, 2000, [1]),                   # no empty batch
    (4000, 1, 2000, [2000, 2000]),
    (0, 2, 2000, [0]),
])
def test_fuzz_batches_split_the_cases_evenly(n, jobs, batch, sizes):
    cases = list(range(n))
    batches = _batches(cases, jobs, batch)
    assert [len(b) for b in batches] == sizes
    assert [c for b in batches for c in b] == cases  # every case once, in order


def test_fuzz_table_is_fixed():
    # the same cases, in the same order, on every run
    first = [(c.id, c.args, c.late) for m in sorted(MODULES) for c in cases_of(m)]
    again = [(c.id, c.args, c.late) for m in sorted(MODULES) for c in cases_of.__wrapped__(m)]
    assert first == again and len(set(i for i, _, _ in first)) == len(first)


# ---------------------------------------------------------------- the sanitizer stage

OVERRUN = r"""
#include <stdlib.h>
int overrun(void) {
    volatile char* p = malloc(8);
    p[8] = 1; /* one past the end */
    int r = p[0];
    free((void*)p);
    return r;
}
"""


@pytest.mark.sanitizer_only
def test_sanitizer_stage_catches_a_heap_overrun(tmp_path):
    """The sanitizer stage would report a fault: skipped outside it, where nothing is
    instrumented."""
    # a child loading a library with a one-past-the-end heap write dies with the report; the
    # library is built by the stage's compiler (CC), against the run time preloaded
    cc = shutil.which(os.environ.get("CC", "gcc")) or shutil.which("cc")
    assert cc, "needs a C compiler"
    (tmp_path / "overrun.c").write_text(OVERRUN)
    lib = tmp_path / "liboverrun.so"
    shared = ["-shared-libasan"] if "clang" in os.path.basename(cc) else []
    subprocess.run([cc, "-fsanitize=address", *shared, "-fno-omit-frame-pointer", "-g", "-O1",
                    "-shared", "-fPIC", "-o", str(lib), str(tmp_path / "overrun.c")], check=True)
    code = f"import ctypes; ctypes.CDLL({str(lib)!r}).overrun(); print('survived')"
    # unsymbolized: clang's symbolizer process can outlive the aborted child, holding its pipes
    options = os.environ.get("ASAN_OPTIONS", "") + ":symbolize=0"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=120,
                         env=dict(os.environ, ASAN_OPTIONS=options.lstrip(":")))
    err = out.stderr.decode(errors="replace")
    assert out.returncode == -signal.SIGABRT, (out.returncode, err[-3000:])
    assert "ERROR: AddressSanitizer: heap-buffer-overflow" in err, err[-3000:]
    assert "WRITE of size 1" in err and b"survived" not in out.stdout


@pytest.mark.sanitizer_only
def test_sanitizer_stage_tests_instrumented_modules():
    """The sanitizer stage runs the suite on instrumented modules: skipped outside it, where
    the modules are the plain build."""
    import orvalin.core

    for m in pkgutil.iter_modules(orvalin.core.__path__):
        path = __import__(f"orvalin.core.{m.name}", fromlist=[m.name]).__file__
        with open(path, "rb") as f:
            data = f.read()
        # the sanitizers' entry points, whichever compiler built it
        assert b"__asan_report" in data and b"__ubsan_handle" in data, \
            f"{path} is not instrumented"
