"""Plain helpers of the test files: the C library generator through ctypes, seeds,
exact-message checks and the shared message texts, column builders, child-process runs, the
sanitizer stage's skip rule, and the header probe compiler. The fixtures are in conftest.py.

Test files import what they use: `from helpers import ...`."""
import ctypes
import inspect
import math
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys

import numpy as np
import pytest

_libc = ctypes.CDLL(None)
_libc.rand.restype = ctypes.c_int
_libc.srand.argtypes = [ctypes.c_uint]


class CRand:
    """The process-wide C library generator, for recomputing a call's draws."""

    SCALE = 2.0 ** -31

    @staticmethod
    def srand(seed):
        _libc.srand(seed % 2**32)

    @staticmethod
    def rand():
        return _libc.rand()

    def seq(self, seed, n):
        """The first n numbers of rand() after srand(seed)."""
        self.srand(seed)
        return [_libc.rand() for _ in range(n)]

    def uniform(self):
        return _libc.rand() * self.SCALE


def delta_for(seed):
    """The randDelta a call draws right after numpy.random.seed(seed)."""
    np.random.seed(seed)
    return int(np.random.randint(2, 2147483647))


# ---------------------------------------------------------------- exact messages

def raises_message(fn, *args, message, kind=RuntimeError, draws_nothing=True, **kwargs):
    """fn(*args, **kwargs) raises `kind` whose text is exactly `message`; unless draws_nothing
    is False, the rejected call has drawn nothing from NumPy's global generator."""
    before = np.random.get_state()
    with pytest.raises(kind) as info:
        fn(*args, **kwargs)
    assert str(info.value) == message
    if draws_nothing:
        after = np.random.get_state()
        assert after[2] == before[2] and np.array_equal(after[1], before[1])
    return info.value


def error_message(module, text):
    return f"error in {module}: {text}"


PARALLEL_TEXT = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"

# The texts every selection operator (and the dispatchers) share, by key.
SELECTION_TEXT = {
    "parallel": PARALLEL_TEXT,
    "int": "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. "
           "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)",
    "shape": "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. "
             "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)",
    "type": "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. "
            "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)",
    "nsel": "Nsel must be an integer and be or bigger than 1. "
            "(要选择的个体数Nsel必须是int类型而且要不小于1。)",
    "empty": "FitnV_N must have at least one row. (输入参数FitnV_N至少要有一行。)",
    "divide": "Nsel must be exactly divisible by the number of individuals. "
              "(要选择的个体数Nsel必须能够被种群的个体数整除。)",
}


def selection_messages(module):
    """The shared selection messages as `module` words them, by key."""
    return {key: error_message(module, text) for key, text in SELECTION_TEXT.items()}


def outcome(fn, *args):
    """What fn(*args) did, to compare two calls: the exception raised or the array returned."""
    try:
        got = fn(*args)
    except Exception as e:  # noqa: BLE001 - compared as a whole
        return ("raised", type(e), str(e))
    return ("returned", got.dtype, got.tolist())


# ---------------------------------------------------------------- models of shared routines

def round_half_away(v):
    """v rounded to a whole number with halves away from zero, as a float that keeps v's sign
    (-0.3 gives -0.0); infinities and NaN are their own rounding."""
    if not math.isfinite(v):
        return v
    t = math.trunc(v)
    f = v - t
    return math.copysign(float(t + (f >= 0.5) - (f <= -0.5)), v)


def repair(x, lb, ub, span, code, rand):
    """A gene x outside [lb, ub] mended by FixType `code`: 1 set to the bound it passed, 2 moved
    in from the other bound by its distance beyond (mod span), 3 reflected back from the bound
    it passed, 4 drawn anew as lb + rand() * span / 2^31; inside, it stays."""
    if code == 1:
        return lb if x < lb else ub if ub < x else x
    if code == 2:
        return lb + math.fmod(x - ub, span) if x > ub else \
            ub - math.fmod(lb - x, span) if x < lb else x
    if code == 3:
        return ub - math.fmod(x - ub, span) if x > ub else \
            lb + math.fmod(lb - x, span) if x < lb else x
    if code == 4 and (x > ub or x < lb):
        return lb + rand() * span * CRand.SCALE
    return x


# ---------------------------------------------------------------- arrays

def col(*values, dtype=float):
    """An n x 1 column of the given values."""
    return np.array(values, dtype=dtype).reshape(-1, 1)


def strided(values):
    """An n x 1 float column that is not C-contiguous."""
    wide = np.zeros((len(values), 2))
    wide[:, 1] = values
    return wide[:, 1:]


def not_arrays(X, other):
    """Populations that are not ndarrays, each with what a module that prepares its population
    by its attributes (flags, then dtype, then its buffer) must do with it, by id:
    ("raises", type, text), or ("as", array): the same as for that ndarray. X has the dtype
    the module works in, `other` (the same values) one it converts by astype."""

    class Shaped:
        """A shape and nothing else."""
        shape = X.shape

    class Described:
        """A population known by its flags and dtype; NumPy reads it through __array__."""

        def __init__(self, data, contiguous, astype=True):
            self.shape, self.data = data.shape, data
            self.flags = {"C_CONTIGUOUS": contiguous}
            self.dtype = data.dtype
            if astype:
                self.astype = data.astype

        def __array__(self, dtype=None, copy=None):
            return self.data

    return {
        "memoryview": (memoryview(X), ("raises", AttributeError,
                                       "'memoryview' object has no attribute 'flags'")),
        "shape only": (Shaped(), ("raises", AttributeError,
                                  "'Shaped' object has no attribute 'flags'")),
        # not C-contiguous by its flags: numpy.ascontiguousarray of it
        "non-contiguous": (Described(X, False), ("as", X)),
        # contiguous, of another dtype: its own astype
        "other dtype": (Described(other, True), ("as", other)),
        # contiguous and of the working dtype: no ndarray whose buffer a kernel could read
        "no buffer": (Described(X, True, astype=False), ("raises", TypeError,
                                                         "an ndarray is required, not 'Described'")),
    }


# ---------------------------------------------------------------- child processes

def tail_text(data, limit=3000):
    """The end of a child's output as text."""
    text = data.decode(errors="replace") if isinstance(data, bytes) else (data or "")
    return text[-limit:]


def run_python(code, timeout, env):
    """`python -c code` in a child; a signal or a hang fails the calling test."""
    cmd = [sys.executable, "-X", "faulthandler", "-c", code]
    try:
        out = subprocess.run(cmd, capture_output=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired as e:
        pytest.fail(f"child still running after {timeout} s (killed)\n--- stdout ---\n"
                    f"{tail_text(e.stdout)}\n--- stderr ---\n{tail_text(e.stderr)}", pytrace=False)
    if out.returncode < 0:
        try:
            name = signal.Signals(-out.returncode).name
        except ValueError:
            name = f"signal {-out.returncode}"
        pytest.fail(f"child died by {name}\n--- stdout ---\n{tail_text(out.stdout)}\n"
                    f"--- stderr ---\n{tail_text(out.stderr)}", pytrace=False)
    return out


def run_child(code, timeout=120, env=None):
    """Runs `python -c code` in a child process and returns (returncode, stdout, stderr) as text.

    A child killed by a signal (a crash or an abort) or still running after `timeout` seconds
    fails the calling test, naming the signal or the time, with the end of its output."""
    out = run_python(code, timeout, env)
    return out.returncode, out.stdout.decode(errors="replace"), out.stderr.decode(errors="replace")


# ---------------------------------------------------------------- sanitizer builds

# Set by the sanitizer stage of .ci/run, which runs the suite on a build with AddressSanitizer
# and UndefinedBehaviorSanitizer, their run times preloaded (LD_PRELOAD), children inheriting.
SANITIZER = bool(os.environ.get("ORVALIN_SANITIZER"))


def plain_only(item):
    """Whether a test cannot run under the sanitizers: marked plain_only, or its code caps the
    address space (ASan reserves terabytes of it) or hands a child an environment of its own
    (which drops the preloaded run times)."""
    if item.get_closest_marker("plain_only"):
        return True
    fn = getattr(item, "function", None)
    try:
        source = inspect.getsource(fn) if fn is not None else ""
    except (OSError, TypeError):
        return False
    return "RLIMIT_AS" in source or re.search(r"\benv=\{(?!\s*\*\*os\.environ)", source)


CORE = pathlib.Path(__file__).resolve().parent.parent / "core"


def source_modules(core=CORE):
    """The modules by their sources, core/<module>.cpp, sorted; a source whose name starts with
    an underscore is a native part of the package, not a module."""
    return sorted(p.stem for p in pathlib.Path(core).glob("*.cpp") if not p.stem.startswith("_"))


def installed_modules():
    """The modules of the installed package, sorted (names with an underscore left out)."""
    import pkgutil

    import orvalin.core

    return sorted(m.name for m in pkgutil.iter_modules(orvalin.core.__path__)
                  if not m.name.startswith("_"))


# A generator for header probes that returns scripted numbers: v[0], ..., v[n - 1], then 0; k
# counts the draws taken, past the script too.
SCRIPTED_RAND = """
struct Script {
    const int* v;
    int n;
    int k;
    int operator()() noexcept { return k < n ? v[k++] : (++k, 0); }
};
"""


def assert_no_team_beside_numpy(run_threads, code):
    """`code`, run on three OpenMP threads, prints three thread counts: before the calls under
    test, after them, and after a threaded kernel that does open a team. The calls under test
    must start no team (none left spinning beside NumPy's own threads)."""
    if not os.path.isdir("/proc/self/task"):
        pytest.skip("counts threads in /proc")
    before, tested, other = map(int, run_threads(code, 3).split())
    if other == before:
        pytest.skip("NumPy runs on the same OpenMP team")
    assert tested == before


def header_probe(directory, source, header):
    """A small shared library built from `source` (C++ over the headers of core/, `header`
    among them) with the flags of the modules, loaded through ctypes. The suite runs from the
    source tree whose compiler built the modules."""
    cxx = shutil.which("c++") or shutil.which("g++")
    assert (CORE / header).exists() and cxx, "the header probe needs core/ and c++"
    directory = pathlib.Path(directory)
    (directory / "probe.cpp").write_text(source)
    subprocess.run([cxx, "-std=c++17", "-O2", "-fopenmp", "-ffp-contract=off", "-shared", "-fPIC",
                    "-I", str(CORE), "-o", str(directory / "probe.so"),
                    str(directory / "probe.cpp")], check=True)
    return ctypes.CDLL(str(directory / "probe.so"))
