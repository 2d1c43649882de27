"""Permutation crossovers (mapcross, ordercross): children recomputed from randDelta and the C
library's rand by plain list implementations, draw accounting, messages and their order, and the
permutation check through a header probe."""
import numpy as np
import pytest

from orvalin.core.mapcross import mapcross
from orvalin.core.ordercross import ordercross

import ctypes

from helpers import (PARALLEL_TEXT, delta_for, error_message, header_probe, not_arrays,
                      outcome, raises_message, run_child)

INT_MIN, INT_MAX = -2**31, 2**31 - 1


# ---- reference implementations over lists ----

class Draws:
    """The numbers behind a call: one stream from randDelta (serial), or a stream per item
    seeded with randDelta + i (parallel)."""

    def __init__(self, crand, delta, parallel):
        self.crand, self.delta, self.parallel = crand, delta, parallel

    def item(self, i):
        if self.parallel:
            self.crand.srand(self.delta + i)
        elif i == 0:
            self.crand.srand(self.delta)

    def rand(self):
        return self.crand.rand()

    def coin(self, pc):
        return pc > self.rand() * 2.0**-31

    def distinct(self, n):
        """A draw below n and a second one that differs from it."""
        a = self.rand() % n
        return a, (a + 1 + self.rand() % (n - 1)) % n


def exchange(c1, c2, j):
    """The two children swap their values at j; each moves the value it gave away to where the
    value it received stood."""
    a, b = c1[j], c2[j]
    t = c1.index(b) if b in c1 else None
    u = c2.index(a) if a in c2 else None
    c1[j], c2[j] = b, a
    if t is not None:
        c1[t] = a
    if u is not None:
        c2[u] = b


def pmx_pair(d, A, B, method, pc, every=False):
    c1, c2 = list(A), list(B)
    L = len(A)
    if method == 1:
        lo, hi = sorted(d.distinct(L))
        for j in range(lo, hi + 1):
            exchange(c1, c2, j)
    else:
        for j in range(L):
            if every or d.coin(pc):
                exchange(c1, c2, j)
    return c1, c2


def ref_mapcross(P, pc, half_n, method, delta, parallel, crand):
    P = [list(r) for r in P]
    N, L = len(P), len(P[0])
    d = Draws(crand, delta, parallel)
    if not isinstance(half_n, bool):
        out = []
        for k in range(min(half_n, N)):
            d.item(k)
            p1, p2 = d.distinct(N)
            if L == 1:
                out.append([P[p2][0]])
            else:
                out.append(pmx_pair(d, P[p1], P[p2], method, pc, every=True)[0])
        return out
    X = N // 2
    out = [list(r) for r in P]
    for i in range(X):
        d.item(i)
        A, B = P[i], P[i + X]
        if method == 1 and not d.coin(pc):
            continue
        if L == 1:
            out[i], out[i + X] = list(B), list(A)
        else:
            out[i], out[i + X] = pmx_pair(d, A, B, method, pc)
    return out[:X] if half_n else out


def ox_child(A, B, lo, hi):
    seg = list(A[lo:hi + 1])
    rest = [v for v in B if v not in seg]
    return rest[:lo] + seg + rest[lo:lo + len(A) - hi - 1]


def ref_ordercross(P, pc, half_n, delta, parallel, crand):
    P = [list(r) for r in P]
    N, L = len(P), len(P[0])
    d = Draws(crand, delta, parallel)
    if not isinstance(half_n, bool):
        out = []
        if not parallel:
            d.item(0)
            d.rand()  # discarded
        for k in range(min(half_n, N)):
            if parallel:
                d.item(k)
            p1, p2 = d.distinct(N)
            if L == 1:
                out.append([P[p1][0]])
            else:
                lo, hi = sorted(d.distinct(L))
                out.append(ox_child(P[p1], P[p2], lo, hi))
        return out
    X = N // 2
    out = [list(r) for r in P]
    for i in range(X):
        d.item(i)
        A, B = P[i], P[i + X]
        if not d.coin(pc):
            continue
        if L == 1:
            out[i], out[i + X] = list(B), list(A)
        else:
            lo, hi = sorted(d.distinct(L))
            out[i], out[i + X] = ox_child(A, B, lo, hi), ox_child(B, A, lo, hi)
    return out[:X] if half_n else out


def population(n, L, lo=-5, hi=25, seed=0):
    """n rows of L distinct values of [lo, hi), each row its own value set."""
    rng = np.random.default_rng(seed)
    return np.array([rng.choice(np.arange(lo, hi), L, replace=False) for _ in range(n)],
                    dtype=np.int32)


def distinct_rows(a):
    return all(len(set(r)) == len(r) for r in np.asarray(a).tolist())


# ---- results against the reference ----

OPERATORS = {
    "pmx-segment": (lambda P, pc, h, par: mapcross(P, pc, h, 1, par),
                    lambda P, pc, h, d, par, c: ref_mapcross(P, pc, h, 1, d, par, c)),
    "pmx-position": (lambda P, pc, h, par: mapcross(P, pc, h, 2, par),
                     lambda P, pc, h, d, par, c: ref_mapcross(P, pc, h, 2, d, par, c)),
    "order": (lambda P, pc, h, par: ordercross(P, pc, h, par),
              lambda P, pc, h, d, par, c: ref_ordercross(P, pc, h, d, par, c)),
}


# one gene with both children is an early return (below)
MODES = [(shape, half_n) for shape in [(9, 8), (6, 2), (4, 1)]
         for half_n in [False, True, 1, 4, 100] if shape[1] > 1 or half_n is not False]


@pytest.mark.parametrize("op", OPERATORS)
@pytest.mark.parametrize("shape, half_n", MODES)
@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("pc", [0.6, 0.0, 1.0])
def test_children_match_reference(op, shape, half_n, parallel, pc, crand, seeded):
    call, ref = OPERATORS[op]
    P = population(*shape, seed=shape[0])
    delta = seeded(11)
    got = call(P, pc, half_n, parallel)
    assert got.dtype == np.int32 and got.flags.c_contiguous
    assert got.tolist() == ref(P, pc, half_n, delta, parallel, crand)
    assert distinct_rows(got)


@pytest.mark.parametrize("op", OPERATORS)
def test_wide_and_extreme_values(op, crand, seeded):
    """Rows at the bottom of the int32 range (Lb = INT_MIN) and rows spanning more than 2^29
    values: the tables span them in 64-bit sizes."""
    call, ref = OPERATORS[op]
    low = population(6, 5, INT_MIN, INT_MIN + 12, seed=1)
    wide = np.array([[0, 7, 600_000_000, 3], [3, 600_000_000, 0, 7],
                     [7, 0, 3, 600_000_000], [600_000_000, 3, 7, 0]], dtype=np.int32)
    for P in (low, wide):
        for half_n in (False, True, 3):
            for parallel in (False, True):
                delta = seeded(5)
                got = call(P, 1.0, half_n, parallel)
                assert got.tolist() == ref(P, 1.0, half_n, delta, parallel, crand)


# ---- worked examples: the draws searched for the cuts or parents they name ----

def seed_for(crand, count, wanted):
    """A NumPy seed whose randDelta starts a stream of `count` numbers that `wanted` accepts."""
    for seed in range(100000):
        if wanted(crand.seq(delta_for(seed), count)):
            return seed
    raise AssertionError("no seed found")


def cuts_are(L, lo, hi):
    """The stream of a crossed pair (coin first) cuts at lo and hi."""
    return lambda r: sorted([r[1] % L, (r[1] % L + 1 + r[2] % (L - 1)) % L]) == [lo, hi]


def first_parent_is_row0(r):
    return r[0] % 2 == 0


EXAMPLES = [
    # segment method: the classic partially matched crossover, then rows of different sets
    ("mapcross", [1, 2, 3, 4, 5, 6], [3, 6, 5, 1, 2, 4], (1, 3),
     [[4, 6, 5, 1, 3, 2], [5, 2, 3, 4, 6, 1]]),
    ("mapcross", [1, 2, 3], [4, 5, 6], (0, 1), [[4, 5, 3], [1, 2, 6]]),
    ("mapcross", [1, 2, 3], [3, 5, 6], (0, 2), [[3, 5, 6], [6, 2, 1]]),
    ("ordercross", [1, 2, 3, 4, 5, 6, 7], [7, 6, 5, 4, 3, 2, 1], (2, 4),
     [[7, 6, 3, 4, 5, 2, 1], [1, 2, 5, 4, 3, 6, 7]]),
    ("ordercross", [0, 1, 2], [3, 4, 5], (0, 1), [[0, 1, 3], [3, 4, 0]]),
]


@pytest.mark.parametrize("name, A, B, cut, expected", EXAMPLES)
@pytest.mark.parametrize("parallel", [False, True])
def test_worked_examples(name, A, B, cut, expected, parallel, crand):
    seed = seed_for(crand, 3, cuts_are(len(A), *cut))
    P = np.array([A, B], dtype=np.int32)
    np.random.seed(seed)
    fn = {"mapcross": lambda: mapcross(P, 1, False, 1, parallel),
          "ordercross": lambda: ordercross(P, 1, False, parallel)}[name]
    assert fn().tolist() == expected


@pytest.mark.parametrize("A, B, child", [
    ([1, 2, 3], [2, 3, 1], [1, 3, 2]),
    ([1, 2, 3, 4, 5], [5, 4, 3, 2, 1], [1, 2, 3, 4, 5]),
    ([1, 2, 3, 4], [3, 4, 1, 2], [1, 2, 3, 4]),
])
@pytest.mark.parametrize("parallel", [False, True])
def test_global_position_wise_examples(A, B, child, parallel, crand):
    seed = seed_for(crand, 2, first_parent_is_row0)
    np.random.seed(seed)
    got = mapcross(np.array([A, B], dtype=np.int32), 0.7, 1, 2, parallel)
    assert got.tolist() == [child]


# ---- early returns and draw accounting ----

def numpy_state():
    s = np.random.get_state()
    return s[1].tobytes(), s[2]


P1 = np.array([[3, 1, 2]], dtype=np.int32)
P_COL = np.array([[4], [2], [9]], dtype=np.int32)

EARLY = {
    # one row, in every mode, XOVR never examined
    "map-1row-half": (lambda P: mapcross(P, 5, True), P1),
    "map-1row-global": (lambda P: mapcross(P, 5, 3, 2, True), P1),
    "map-1row-pairs": (lambda P: mapcross(P, float("nan")), P1),
    "order-1row-half": (lambda P: ordercross(P, 5, True, True), P1),
    "order-1row-global": (lambda P: ordercross(P, float("nan"), 7), P1),
    # one gene, both children
    "map-1gene": (lambda P: mapcross(P, 5, None), P_COL),
    "order-1gene": (lambda P: ordercross(P, -1, False), P_COL),
}


@pytest.mark.parametrize("case", EARLY)
def test_early_return_is_the_working_array(case):
    call, P = EARLY[case]
    before = numpy_state()
    assert call(P) is P
    strided = np.repeat(P, 2, axis=1)[:, ::2]
    for other in (P.astype(np.float64) + 0.5, P.astype(np.int64), strided, P.astype(">i4")):
        out = call(other)
        assert out is not other and out.dtype == np.int32 and out.flags.c_contiguous
        assert out.tolist() == P.tolist()
    assert numpy_state() == before


# Serial calls: how many numbers the kernel draws after srand(randDelta); the C generator is
# left right behind them.
N5 = population(5, 4, seed=3)    # 2 pairs, 4 genes
G1 = population(5, 1, seed=4)    # one gene
DRAWS = {
    "map-segment-pc0": (lambda: mapcross(N5, 0), 2),
    "map-segment-pc1": (lambda: mapcross(N5, 1, True), 2 * 3),
    "map-position-pc0": (lambda: mapcross(N5, 0, False, 2), 2 * 4),
    "map-position-1gene": (lambda: mapcross(G1, 1, True, 2), 0),
    "map-segment-1gene": (lambda: mapcross(G1, 1, True, 1), 2),
    "map-segment-global": (lambda: mapcross(N5, 0, 3, 1), 3 * 4),
    "map-position-global": (lambda: mapcross(N5, 0, 3, 2), 3 * 2),
    "map-global-1gene": (lambda: mapcross(G1, 0, 3, 1), 3 * 2),
    "order-pc0": (lambda: ordercross(N5, 0), 2),
    "order-nan": (lambda: ordercross(N5, float("nan"), True), 2),
    "order-pc1": (lambda: ordercross(N5, 1), 2 * 3),
    "order-1gene": (lambda: ordercross(G1, 1, True), 2),
    "order-global": (lambda: ordercross(N5, 0, 3), 1 + 3 * 4),
    "order-global-1gene": (lambda: ordercross(G1, 0, 9), 1 + 5 * 2),
}


@pytest.mark.parametrize("case", DRAWS)
def test_draw_accounting(case, crand, seeded):
    call, count = DRAWS[case]
    delta = seeded(21)
    call()
    after, following = numpy_state(), crand.rand()
    assert after == numpy_state_after_one_draw(21)
    assert following == crand.seq(delta, count + 1)[-1]


def numpy_state_after_one_draw(seed):
    np.random.seed(seed)
    np.random.randint(2, 2147483647)
    return numpy_state()


# ---- messages, in check order ----

def msg(module, key):
    return error_message(module, {
        "parallel": PARALLEL_TEXT,
        "method": "Method must be 1 or 2. (传入参数Method必须是1或者2。)",
        "ndim": "OldChrom must be a matrix with 2 dimensions. "
                "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
        "chromosome": "Chromosome error. (染色体不满足排列编码规则。)",
        "half_n": "Half_N error. (传入参数Half_N有误，详见API文档。)",
        "xovr": "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)",
    }[key])


GOOD = np.array([[1, 2, 3], [3, 1, 2], [2, 3, 1], [1, 3, 2]], dtype=np.int32)
REPEAT = np.array([[1, 2, 3], [3, 3, 1]], dtype=np.int32)
CUBE = np.zeros((2, 2, 2), dtype=np.int32)
NP2 = np.int64(2)

# (module, arguments, key of the message): each row also spoils every later check
REJECTIONS = [
    ("mapcross", (REPEAT, 5, 0, 3, 1), "parallel"),
    ("mapcross", (REPEAT, 5, 0, 3, np.bool_(True)), "parallel"),
    ("mapcross", (CUBE, 5, 0, 3), "method"),
    ("mapcross", (CUBE, 5, 0, "1"), "method"),
    ("mapcross", (CUBE, 5, 0, 1), "ndim"),
    ("mapcross", (REPEAT, 5, -1, 2), "chromosome"),
    ("mapcross", (REPEAT[1:], 5, True), "chromosome"),
    ("mapcross", (GOOD, 5, 0), "half_n"),
    ("mapcross", (GOOD, 5, -3), "half_n"),
    ("mapcross", (GOOD, 5, 2.0), "half_n"),
    ("mapcross", (GOOD, 5, NP2), "half_n"),
    ("mapcross", (GOOD[:1], 5, 0), "half_n"),
    ("mapcross", (GOOD, -0.1), "xovr"),
    ("mapcross", (GOOD, 1.5, 2, 2, True), "xovr"),
    ("mapcross", (GOOD, np.float32(1.5), True), "xovr"),
    ("ordercross", (REPEAT, 5, 0, 1), "parallel"),
    ("ordercross", (CUBE, 5, 0, None), "ndim"),
    ("ordercross", (REPEAT, 5, 0), "chromosome"),
    ("ordercross", (REPEAT[1:], 5, 0), "chromosome"),
    ("ordercross", (GOOD, 5, 0), "half_n"),
    ("ordercross", (GOOD[:1], 5, -1), "half_n"),
    ("ordercross", (GOOD, 5, NP2), "half_n"),
    ("ordercross", (GOOD, 5, 2.0), "half_n"),
    ("ordercross", (GOOD, -0.1, 2), "xovr"),
    ("ordercross", (GOOD, 1.5, True, True), "xovr"),
]

FUNCTIONS = {"mapcross": mapcross, "ordercross": ordercross}


@pytest.mark.parametrize("module, args, key", REJECTIONS)
def test_rejections_in_check_order(module, args, key):
    raises_message(FUNCTIONS[module], *args, message=msg(module, key))


PERMUTATIONS = np.array([np.random.default_rng(k).permutation(6) + 1 for k in range(8)],
                        dtype=np.int32)
NOT_ARRAYS = not_arrays(PERMUTATIONS, PERMUTATIONS.astype(np.float64))


@pytest.mark.parametrize("case", list(NOT_ARRAYS))
def test_mapcross_population_that_is_not_an_ndarray(case):
    # its bounds come from NumPy's min and max of it; then its flags and dtype are read
    # (ascontiguousarray and astype called where they say so), before the seed: a memoryview
    # fails at the flags and is never crossed
    obj, (what, *rest) = NOT_ARRAYS[case]
    if case == "shape only":
        # NumPy's minimum of a bare object is that object, which int() refuses
        what, rest = "raises", [TypeError, "int() argument must be a string, a bytes-like "
                                           "object or a real number, not 'Shaped'"]
    if what == "raises":
        raises_message(mapcross, obj, 0.7, False, kind=rest[0], message=rest[1])
    else:
        np.random.seed(3)
        got = outcome(mapcross, obj, 0.7, False)
        np.random.seed(3)
        assert got[0] == "returned" and got == outcome(mapcross, rest[0], 0.7, False)


@pytest.mark.parametrize("fn", FUNCTIONS.values())
@pytest.mark.parametrize("OldChrom, kind", [
    (np.arange(3, dtype=np.int32), IndexError),         # fewer than two dimensions
    (np.array(4, dtype=np.int32), IndexError),
    ([[1, 2], [2, 1]], AttributeError),                   # no shape
    (np.zeros((0, 3), dtype=np.int32), ValueError),       # no minimum
    (np.array([[0.5, np.nan], [1, 2]]), ValueError),      # int(nan)
    (np.array([[0, 2**31], [1, 2]]), OverflowError),      # beyond a C int
])
def test_host_errors(fn, OldChrom, kind):
    before = numpy_state()
    with pytest.raises(kind):
        fn(OldChrom, 0.5, True)
    assert numpy_state() == before


def test_argument_forms(seeded):
    """Method by equality, Half_N's modes and sizes, XOVR's defaults, params4 ignored."""
    P = population(5, 6, seed=9)

    def same(a, b):
        seeded(3)
        x = a()
        seeded(3)
        return x.tolist() == b().tolist()

    assert same(lambda: mapcross(P, 0.5, False, 1.0), lambda: mapcross(P, 0.5))
    assert same(lambda: mapcross(P, 0.5, False, True), lambda: mapcross(P, 0.5, False, None))
    assert same(lambda: mapcross(P, 0.5, False, 2.0), lambda: mapcross(P, 0.5, False, 2))
    assert same(lambda: mapcross(P, float("nan")), lambda: mapcross(P, 0.7))
    assert same(lambda: mapcross(P, None, None), lambda: mapcross(P, 0.7, False))
    assert same(lambda: ordercross(P, None, None, None, "x"), lambda: ordercross(P, 0.7))
    assert same(lambda: ordercross(P, float("nan"), True), lambda: P[:2])
    assert same(lambda: mapcross(P, 0, False, 2), lambda: P)
    assert same(lambda: mapcross(OldChrom=P, XOVR=0.5, Half_N=True, Method=2, Parallel=True),
                lambda: mapcross(P, 0.5, True, 2, True))
    for fn in (lambda h: mapcross(P, 0.5, h), lambda h: ordercross(P, 0.5, h)):
        assert [len(fn(h)) for h in (True, False, None, 3, 1, 100, 2**70)] == \
            [2, 5, 5, 3, 1, 5, 5]


def test_identical_rows_and_two_genes(seeded):
    same = np.tile(np.array([[5, 9, 7, 6]], dtype=np.int32), (6, 1))
    two = population(7, 2, seed=2)
    for call in (lambda P: mapcross(P, 1, False), lambda P: mapcross(P, 1, 4, 2),
                 lambda P: ordercross(P, 1, True), lambda P: ordercross(P, 1, 5)):
        assert (call(same) == same[0]).all()
    # two genes: the order crossover keeps the first parent whole
    assert ordercross(two, 1).tolist() == two.tolist()
    assert ordercross(two, 1, True).tolist() == two[:3].tolist()


# ---- threads ----

THREADS_CODE = """
import sys
import numpy as np
from orvalin.core.mapcross import mapcross
from orvalin.core.ordercross import ordercross
rng = np.random.default_rng(7)
P = np.array([rng.permutation(60)[:40] + 100 for _ in range(301)], dtype=np.int32)
out = []
for call in (lambda: mapcross(P, 0.6, False, 1, True), lambda: mapcross(P, 0.6, True, 2, True),
             lambda: mapcross(P, 0.6, 500, 1, True), lambda: mapcross(P, 0.6, 77, 2, True),
             lambda: ordercross(P, 0.6, False, True), lambda: ordercross(P, 0.6, True, True),
             lambda: ordercross(P, 0.6, 299, True)):
    np.random.seed(1)
    out.append(call().tobytes())
sys.stdout.buffer.write(b"".join(out))
"""


def test_thread_count_does_not_change_results(run_threads):
    outs = [run_threads(THREADS_CODE, n) for n in (1, 2, 3, 8)]
    assert all(o == outs[0] for o in outs)


# ---- the caller's array changed after the check ----

class Meddling(float):
    """A rate whose comparison first runs `act`."""

    def __new__(cls, v, act):
        x = super().__new__(cls, v)
        x.act = act
        return x

    def __lt__(self, other):
        self.act()
        return float(self) < other


@pytest.mark.parametrize("fn", [lambda P, r: mapcross(P, r, False, 2),
                                lambda P, r: ordercross(P, r, 3, True)], ids=["map", "order"])
def test_array_changed_after_the_check(fn):
    P = population(6, 5, seed=8)

    def poke():
        P[:, 1] = 10**6   # outside the bounds the check ran with, in every row

    with pytest.raises(RuntimeError, match="Chromosome error"):
        fn(P, Meddling(1.0, poke))

    Q = population(6, 5, seed=8)
    out = fn(Q, Meddling(1.0, lambda: Q.resize((300, 5), refcheck=False)))
    assert out.dtype == np.int32 and out.shape[1] == 5


@pytest.mark.plain_only
def test_span_beyond_memory_fails_cleanly():
    code = """
import resource
import numpy as np
from orvalin.core.mapcross import mapcross
from orvalin.core.ordercross import ordercross
resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
P = np.array([[-2**31, 2**31 - 1, 0], [0, -2**31, 2**31 - 1]], dtype=np.int32)
for call in (lambda: mapcross(P, 1.0), lambda: ordercross(P, 1.0, 1, True)):
    try:
        call()
    except MemoryError as e:
        print("MemoryError", e)
"""
    rc, out, err = run_child(code)
    assert rc == 0, err
    lines = out.splitlines()
    assert len(lines) == 2 and all(l.startswith("MemoryError Unable to allocate") for l in lines)


# ---- the permutation check itself ----

CHECK_PROBE = """
#include "_check_permutation.hpp"
extern "C" int check(const int32_t* c, long long n, long long l, int lb, int ub, int par) {
    orv::Status status;
    const int r = check_permutation::_check_permutation(
        c, n, l, lb, ub, par ? orv::Mode::parallel : orv::Mode::serial, status);
    return status.failed() ? -1 : r;
}
"""


@pytest.fixture(scope="module")
def check(tmp_path_factory):
    fn = header_probe(tmp_path_factory.mktemp("check"), CHECK_PROBE, "_check_permutation.hpp").check
    fn.argtypes = [ctypes.c_void_p, ctypes.c_longlong, ctypes.c_longlong, ctypes.c_int,
                   ctypes.c_int, ctypes.c_int]

    def run(rows, lb, ub, par):
        a = np.ascontiguousarray(np.array(rows, dtype=np.int32).reshape(len(rows), -1)) \
            if len(rows) else np.zeros((0, 3), dtype=np.int32)
        return fn(a.ctypes.data, a.shape[0], a.shape[1], lb, ub, par)

    return run


BIG = population(500, 30, 0, 40, seed=6)
BIG_REPEAT = BIG.copy()
BIG_REPEAT[377, 29] = BIG_REPEAT[377, 3]


@pytest.mark.parametrize("rows, lb, ub, expected", [
    ([[3, 1, 2], [2, 2, 1]], 1, 3, 0),            # the second row repeats 2
    ([[1, 1, 1]], 1, 1, 0),                       # three times
    ([[0, 1, 2], [5, 6, 7]], 0, 7, 1),            # different sets
    ([[4, 9]], 4, 9, 1),                          # gaps
    ([], 0, 5, 1),                                # no rows
    ([[], []], 0, 5, 1),                          # no genes
    ([[0, 5]], 0, 3, 0),                          # a gene outside the bounds
    ([[2, 1]], 2, 1, 0),                          # bounds the wrong way round
    ([[INT_MIN, INT_MIN + 1], [INT_MIN + 1, INT_MIN]], INT_MIN, INT_MIN + 1, 1),
    ([[INT_MAX, INT_MAX - 1, INT_MAX - 1]], INT_MAX - 1, INT_MAX, 0),
    (BIG, 0, 39, 1),
    (BIG_REPEAT, 0, 39, 0),
])
@pytest.mark.parametrize("par", [0, 1])
def test_permutation_check(check, rows, lb, ub, expected, par):
    assert check(rows, lb, ub, par) == expected
