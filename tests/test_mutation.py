"""Real-valued mutation (flatjolt, breedjolt, belljolt, curvejolt): results recomputed from
randDelta and the C library's rand, the per-gene Pm rule, messages and their order."""
import ctypes
import math

import numpy as np
import pytest

from orvalin.core.belljolt import belljolt
from orvalin.core.breedjolt import breedjolt
from orvalin.core.curvejolt import curvejolt
from orvalin.core.flatjolt import flatjolt

from helpers import (CRand, SCRIPTED_RAND, error_message, not_arrays, outcome, raises_message,
                     repair, round_half_away)

SCALE = 2.0 ** -31
NAN = float("nan")
WIDEN = 0.499999
FUNCS = {"flatjolt": flatjolt, "breedjolt": breedjolt, "belljolt": belljolt,
         "curvejolt": curvejolt}


# ---------------------------------------------------------------- the reference computation

class Normal:
    """The two-phase normal deviates over a generator (a first draw of 0 stands for 2^-32)."""

    def __init__(self):
        self.phase, self.U, self.V = 0, 0.0, 0.0

    def __call__(self, rand):
        if self.phase == 0:
            self.U, self.V = rand() * SCALE, rand() * SCALE
            self.U = self.U or 2.0 ** -32
            z = math.sqrt(-2 * math.log(self.U)) * math.sin(6.28318531 * self.V)
        else:
            z = math.sqrt(-2 * math.log(self.U)) * math.cos(6.28318531 * self.V)
        self.phase = 1 - self.phase
        return z


def vector(value, L, none):
    if value is None:
        return np.full(L, none)
    if isinstance(value, np.ndarray):
        return value.astype(float)
    return np.full(L, float(value))


class Reference:
    """One call recomputed gene by gene, from the C generator, as the kernels draw."""

    def __init__(self, name, X, FDR, args, delta, parallel):
        X = np.asarray(X, dtype=float)
        self.N, self.L = X.shape
        self.kinds = FDR[2].astype(np.int32)
        int1 = self.kinds == 1
        self.lbs = np.where(int1, FDR[0] - WIDEN, FDR[0].astype(float))
        self.ubs = np.where(int1, FDR[1] + WIDEN, FDR[1].astype(float))
        self.span = np.abs(self.ubs - self.lbs)
        Pm = args[0] if args else None
        self.pm = vector(Pm, self.L, 1 / self.L if self.L else 0.0)
        self.args = list(args) + [None] * (4 - len(args))
        self.fix = self.args[3] if self.args[3] is not None else 1
        self.crand = CRand()
        self.X, self.delta, self.parallel = X, delta, parallel
        self.gene = getattr(self, name)

    def u(self):
        return self.crand.rand() * SCALE

    def result(self):
        out = np.empty((self.N, self.L))
        one_d = self.gene == self.curvejolt and self.N == 1
        self.crand.srand(self.delta)
        self.normal = Normal()
        for i in range(self.N):
            if self.parallel and not one_d:
                self.crand.srand(self.delta + i)
                self.normal = Normal()
            for j in range(self.L):
                if self.parallel and one_d:
                    self.crand.srand(self.delta + j)
                out[i, j] = self.gene(j, self.X[i, j])
        return out.astype(np.int32) if (self.kinds != 0).all() else out

    def write_back(self, j, cand, span=None):
        span = self.span if span is None else span
        if span[j] <= 1e-15:
            v = self.lbs[j]
        else:
            v = repair(cand(), self.lbs[j], self.ubs[j], span[j], self.fix, self.crand.rand)
        return round_half_away(v) if self.kinds[j] == 1 else v

    def flatjolt(self, j, x):
        Alpha, Middle = self.args[1], self.args[2]
        lb, ub = self.lbs[j], self.ubs[j]

        def cand():
            if not self.pm[j] > self.u():
                return x
            if Alpha is None or isinstance(Alpha, bool):
                up, down = abs(ub - x), abs(x - lb)
                a = (up if up < down else down) if Alpha else 0.5 * (ub - lb)
            elif isinstance(Alpha, np.ndarray):
                a = float(Alpha[j]) + (0.5 if self.kinds[j] == 1 else 0.0)
            else:
                with np.errstate(over="ignore"):  # the nearest float: inf beyond its range
                    a = float(np.float32(Alpha)) + (0.5 if self.kinds[j] == 1 else 0.0)
            c = 0.5 * (ub - lb) if Middle else x
            r = self.crand.rand()
            with np.errstate(invalid="ignore"):  # an infinite radius: inf - inf
                return (c - a) + (2.0 * a * r) / 2147483648.0

        return self.write_back(j, cand)

    def breedjolt(self, j, x):
        shrink = vector(self.args[1], self.L, 0.5)
        G = self.args[2]
        G = 20 if G is None else int(G) if not isinstance(G, np.ndarray) else int(G.astype(np.int32)[j])
        S = self.span * shrink

        def cand():
            if not self.pm[j] > self.u():
                return x
            Delta = 0.0
            for k in range(G):
                if 1.0 / G > self.u():
                    Delta += 0.5 ** k
            Delta = max(Delta, 0.5 ** (G - 1))
            if 0.5 > self.u():
                Delta = -Delta
            return x + Delta * S[j]

        return self.write_back(j, cand, S)

    def belljolt(self, j, x):
        Sigma3, Middle = self.args[1], self.args[2]
        lb, ub = self.lbs[j], self.ubs[j]
        Middle = int(Middle * 1) if Middle is not None else 0

        def cand():
            if not self.pm[j] > self.u():
                return x
            c = 0.5 * (ub - lb) if Middle == 1 else x
            if Sigma3 is None or isinstance(Sigma3, bool):
                up, down = abs(ub - x), abs(x - lb)
                sd = (up if up < down else down) / 3 if Sigma3 else (ub - lb) / 6
            else:
                s = float(Sigma3[j]) if isinstance(Sigma3, np.ndarray) else float(Sigma3)
                sd = (s + WIDEN) / 3 if self.kinds[j] == 1 else s / 3
                if not sd > 1e-15:
                    return c
            return c + sd * self.normal(self.crand.rand)

        return self.write_back(j, cand)

    def curvejolt(self, j, x):
        disI = vector(self.args[1], self.L, 20.0)
        lb, ub, s = self.lbs[j], self.ubs[j], self.span[j]
        if s <= 1e-15:
            v = lb
        else:
            v = repair(x, lb, ub, s, self.fix, self.crand.rand)
            if self.pm[j] > self.u():
                miu = self.u()
                e, r = disI[j] + 1, 1 / (disI[j] + 1)
                if miu <= 0.5:
                    m = 2 * miu
                    d = (v - lb) / s
                    w = (1 - m) * math.pow(1 - d, e) + m
                    v += (math.pow(w, r) - 1) * s
                else:
                    m = 2 * miu - 1
                    d = (ub - v) / s
                    w = (1 - m) + m * math.pow(1 - d, e)
                    v += (1 - math.pow(w, r)) * s
        return round_half_away(v) if self.kinds[j] == 1 else v


def field():
    """Reals on [0, 5] and [-1, 1], integers on [0, 6] and [-3, 3], a real with lb = ub, an
    integer with lb = ub."""
    return np.array([[0, -1, 0, -3, 2, 7], [5, 1, 6, 3, 2, 7], [0, 0, 1, 1, 0, 1]], dtype=float)


def population(n, L=6, seed=3):
    """Genes around the bounds of field(), several outside them; integer columns whole."""
    X = np.random.default_rng(seed).uniform(-2, 8, (n, L))
    X[:, 2:4] = np.round(X[:, 2:4])
    X[::3, 0] = 0.0  # on a bound
    X[1::3, 1] = 1.0
    return X


# ---------------------------------------------------------------- results replayed

# module: {scenario: the arguments after FieldDR (Pm and the module's own, FixType)}
SCENARIOS = {
    "flatjolt": {
        "defaults": (),
        "nearer bound, cyclic": (1.0, True, False, 2),
        "single-precision radius, middle, random repair": (0.7, 0.1, True, 4),
        "radius per gene, reflection": (np.linspace(0.2, 1, 6), np.array([0, 1, 2, 0, 3, 1]),
                                        False, 3),
        "no mutation: repair only": (0, 1.5, None, 4),
        "int radius": (1, 1, None, 1),
        # the radius rounded to the nearest float: FLT_MAX below 2**128 - 2**103, infinity from
        # there on (then every mutated gene is NaN before its repair)
        "radius rounded to the largest float": (1.0, 3.4028235e38, None, 4),
        "radius beyond the float range": (1.0, 1e300, True, 3),
    },
    "breedjolt": {
        "defaults": (),
        "one term, cyclic": (1.0, 1, 1, 2),
        "shrink and terms per gene, random repair": (0.8, np.array([0.5, 0, 1, 0.25, 1, 0.5]),
                                                     np.array([3, 20, 2.9, 1, 4, 7]), 4),
        "no term: twice the width, reflection": (1, None, 0, 3),
        "probabilities per gene": (np.linspace(0, 1, 6), 0.3, 5, 4),
    },
    "belljolt": {
        "defaults": (),
        "nearer bound, cyclic": (1.0, True, None, 2),
        "scalar, middle, random repair": (0.9, 1.5, True, 4),
        "per gene, reflection": (1, np.array([0, 2, 0.1, 0, np.nan, 3]), False, 3),
        "scalar 0": (1, 0, None, 1),
        "middle 2 acts as False": (1, 2.5, 2, 4),
        "middle 1.5 acts as True": (1, 2, 1.5, 2),
    },
    "curvejolt": {
        "defaults": (),
        "index 0, cyclic": (1.0, 0, 2),
        "index per gene, random repair": (0.6, np.array([0, 1, 5, 20, 0.5, 100]), 4),
        "reflection": (1, 5.5, 3),
        "no mutation: repair only": (0.0, None, 4),
    },
}

CASES = [(m, s) for m in SCENARIOS for s in SCENARIOS[m]]

# The parameters between FieldDR and Parallel.
SLOTS = {"flatjolt": 4, "breedjolt": 4, "belljolt": 4, "curvejolt": 3}


def padded(name, args):
    return list(args) + [None] * (SLOTS[name] - len(args))


def run(name, X, FDR, args, parallel=False):
    return FUNCS[name]("RI", X, FDR, *padded(name, args), parallel)


def expected(name, X, FDR, args, delta, parallel=False):
    """The reference, its arguments as (Pm, own, own, FixType)."""
    args = padded(name, args)
    if name == "curvejolt":
        args = args[:2] + [None] + args[2:]
    return Reference(name, X, FDR, args, delta, parallel).result()


def only(name, Pm, FixType):
    """Pm and FixType, the module's own parameters left out."""
    return [Pm] + [None] * (SLOTS[name] - 2) + [FixType]


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("name, scenario", CASES, ids=[f"{m}-{s}" for m, s in CASES])
def test_results_replayed(name, scenario, parallel, seeded):
    args = SCENARIOS[name][scenario]
    X, FDR = population(9), field()
    for seed in (5, 6):
        delta = seeded(seed)
        got = run(name, X, FDR, args, parallel)
        want = expected(name, X, FDR, args, delta, parallel)
        assert got.dtype == want.dtype and got.shape == want.shape
        np.testing.assert_array_equal(got, want)


@pytest.mark.parametrize("rows", [9, 1, 0])
@pytest.mark.parametrize("name, scenario", CASES, ids=[f"{m}-{s}" for m, s in CASES])
def test_serial_generator_left_where_the_draws_end(name, scenario, rows, seeded, crand):
    # serially the kernel seeds the C generator with randDelta once and leaves it after the
    # call's last draw (also with no rows): the caller's next rand() continues that sequence
    args = SCENARIOS[name][scenario]
    X, FDR = population(rows), field()
    delta = seeded(13)
    expected(name, X, FDR, args, delta)
    after = [crand.rand() for _ in range(4)]
    crand.srand(987654)  # the caller's generator elsewhere before the call
    np.random.seed(13)
    run(name, X, FDR, args)
    assert [crand.rand() for _ in range(4)] == after


# randDelta for the long loops below: drawn, or fixed near 2^31 by a patched randint, so that
# the items' seeds run up to and past 2^31 - 2, where the blocks of 16 seeds stop.
DELTAS = [None, 2147483646, 2147483646 - 40, 2147483646 - 1000]


def fix_delta(monkeypatch, seeded, value, seed=17):
    if value is None:
        return seeded(seed)
    monkeypatch.setattr(np.random, "randint", lambda *args, **kwargs: value)
    return value


@pytest.mark.parametrize("parallel", [True, False], ids=["parallel", "serial"])
@pytest.mark.parametrize("randDelta", DELTAS)
@pytest.mark.parametrize("name, args", [
    ("flatjolt", (0.5, None, None, 1)),   # one or two numbers a row
    ("flatjolt", (1.0, 0.3, True, 2)),    # two
    ("curvejolt", (0.5, 3.0, 3)),         # one or two
    ("belljolt", (0.0, None, None, 1)),   # one
], ids=["flat-mixed", "flat-two", "curve-mixed", "bell-one"])
def test_long_loops_of_short_items_replayed(name, args, randDelta, parallel, seeded,
                                            monkeypatch):
    # 1200 rows of one gene: in parallel each row draws its one or two numbers from its own
    # seed, which long loops take from blocks of 16 consecutive seeds
    X, FDR = population(1200)[:, :1].copy(), field()[:, :1].copy()
    delta = fix_delta(monkeypatch, seeded, randDelta)
    got = run(name, X, FDR, args, parallel)
    np.testing.assert_array_equal(got, expected(name, X, FDR, args, delta, parallel))


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("name", FUNCS)
def test_integer_results_replayed(name, parallel, seeded):
    # every kind 1: an int32 result, every gene a whole number within its bounds
    FDR = np.array([[0, -3, 5, 1], [6, 3, 5, 40], [1, 1, 1, 1]], dtype=float)
    X = np.round(np.random.default_rng(1).uniform(-5, 45, (12, 4)))
    for fix in (1, 2, 3, 4):
        delta = seeded(fix)
        got = run(name, X, FDR, only(name, 1.0, fix), parallel)
        assert got.dtype == np.int32
        np.testing.assert_array_equal(got, expected(name, X, FDR, only(name, 1.0, fix), delta,
                                                    parallel))
        assert ((got >= FDR[0]) & (got <= FDR[1])).all()


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
def test_one_row_polynomial(parallel, seeded):
    # one row: serially the population kernel's draws, in parallel gene j seeded randDelta + j
    X, FDR = population(3), field()
    delta = seeded(9)
    one = curvejolt("RI", X[:1], FDR, 1.0, 3.0, 4, parallel)
    np.testing.assert_array_equal(one, expected("curvejolt", X[:1], FDR, (1.0, 3.0, 4), delta,
                                                parallel))
    np.random.seed(9)
    rows = curvejolt("RI", X[:2], FDR, 1.0, 3.0, 4, parallel)
    assert np.array_equal(one[0], rows[0]) == (not parallel)


def test_normal_state_runs_across_rows_serially(seeded, crand):
    # one gene, Pm 1, sigma 1: serially row 0 takes the sine deviate of a pair and row 1 the
    # cosine of the same pair; in parallel each row draws a pair of its own, its sine
    X, FDR = np.array([[0.0], [0.0]]), np.array([[-100.0], [100.0], [0.0]])

    def deviates(seed):
        _, U, V = crand.seq(seed, 3)
        r = math.sqrt(-2 * math.log(U * SCALE))
        return r * math.sin(6.28318531 * V * SCALE), r * math.cos(6.28318531 * V * SCALE)

    delta = seeded(4)
    assert belljolt("RI", X, FDR, 1.0, 3.0)[:, 0].tolist() == list(deviates(delta))
    np.random.seed(4)
    got = belljolt("RI", X, FDR, 1.0, 3.0, None, 1, True)[:, 0].tolist()
    assert got == [deviates(delta)[0], deviates(delta + 1)[0]]


THREAD_CODE = """
import numpy as np
from orvalin.core.flatjolt import flatjolt
from orvalin.core.breedjolt import breedjolt
from orvalin.core.belljolt import belljolt
from orvalin.core.curvejolt import curvejolt
rng = np.random.default_rng(0)
X = rng.uniform(-3, 8, (1001, 6))
F = np.array([[0, -1, 0, -3, 2, 7], [5, 1, 6, 3, 2, 7], [0, 0, 1, 1, 0, 1]], dtype=float)
for f, args in [(flatjolt, (0.5, True, False, 4)), (flatjolt, (0.5, np.ones(6), True, 2)),
                (breedjolt, (0.5, None, None, 4)), (belljolt, (0.5, 1.0, None, 4)),
                (belljolt, (0.5, True, None, 3)), (curvejolt, (0.5, None, 4))]:
    np.random.seed(3)
    print(f("RI", X, F, *args, True).tolist())
np.random.seed(3)
print(curvejolt("RI", rng.uniform(-3, 8, (1, 2000)), np.tile(F, 334)[:, :2000], 0.5, None, 4,
                True).tolist())
"""


def test_parallel_results_do_not_depend_on_threads(run_threads):
    outs = {run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1


# ---------------------------------------------------------------- behaviours

def test_no_mutation_still_draws_and_repairs(seeded):
    # Pm 0: out-of-range genes repaired, integers rounded, lb = ub reals at their bound, genes
    # in range unchanged; the generator still advances one draw per gene with a span (the
    # random repair's draws show it)
    X, FDR = population(6), field()
    inside = (X >= FDR[0]) & (X <= FDR[1])
    inside[:, 2:] = False
    for name in FUNCS:
        delta = seeded(2)
        got = run(name, X, FDR, only(name, 0, 4))
        np.testing.assert_array_equal(got, expected(name, X, FDR, only(name, 0, 4), delta))
        assert (got[inside] == X[inside]).all()
        assert (got[:, 4] == 2).all() and (got[:, 5] == 7).all()


@pytest.mark.parametrize("name", FUNCS)
def test_degenerate_spans_draw_nothing(name):
    # a real with lb = ub takes its bound and no draw: the next gene takes that gene's draws
    FDR = np.array([[0.0, 0], [10, 10], [0, 0]])
    X = np.array([[3.0, 4.0], [7.0, 1.0]])
    np.random.seed(1)
    alone = FUNCS[name]("RI", X[:, 1:], FDR[:, 1:], 1.0)
    FDR[1, 0] = 0.0
    np.random.seed(1)
    got = FUNCS[name]("RI", X, FDR, 1.0)
    assert (got[:, 0] == 0).all()
    np.testing.assert_array_equal(got[:, 1:], alone)


def test_breeder_shrunk_width_is_the_step_and_the_guard():
    # MutShrink 0: the lower bound (rounded for an integer), no draw; Gradient 1: a step of
    # exactly +-S (3 + 5 or 3 - 5, truncated to 0); a number Gradient of 0: +-2S
    X = np.full((40, 3), 3.0)
    FDR = np.array([[0.0, 0, 0], [10, 10, 10], [0, 1, 0]])
    got = breedjolt("RI", X, FDR, 1.0, np.array([0, 0, 0.5]), np.array([1, 1, 1]))
    assert (got[:, :2] == 0).all() and set(got[:, 2]) == {8.0, 0.0}
    got = breedjolt("RI", X, FDR, 1.0, np.array([0.5, 0.5, 0.5]), 0)
    assert set(got[:, 0]) == {10.0, 0.0}
    # array elements are truncated toward zero, then must be at least 1
    got = breedjolt("RI", X, FDR, 1.0, 0.5, np.array([1.9, 1.0, 1.5]))
    assert set(got[:, 0]) == {8.0, 0.0}


def test_breeder_repair_by_the_shrunk_width():
    # x = 16 on [0, 10], S = 5: truncation 10, cyclic 1, reflection 9, random in [0, 5)
    X = np.array([[16.0, 5.0]])
    FDR = np.array([[0.0, 0], [10, 10], [0, 0]])
    assert [breedjolt("RI", X, FDR, 0, 0.5, None, fix)[0, 0] for fix in (1, 2, 3)] == [10, 1, 9]
    for s in range(20):
        np.random.seed(s)
        assert 0 <= breedjolt("RI", X, FDR, 0, 0.5, None, 4)[0, 0] < 5


@pytest.mark.parametrize("name", FUNCS)
def test_kinds_other_than_0_and_1(name):
    # kind 2 is neither widened nor rounded, but counts as integer: the result is int32 and
    # such genes are truncated; a kind of 0.9 reads as 0, 1.9 as 1
    X = np.array([[2.7, 4.6, 1.2]])
    FDR = np.array([[0.0, 0, 0], [5, 5, 5], [2, 1.9, 2]])
    got = FUNCS[name]("RI", X, FDR, 0.0)
    assert got.dtype == np.int32 and got.tolist() == [[2, 5, 1]]
    FDR[2, 0] = 0.9
    got = FUNCS[name]("RI", X, FDR, 0.0)
    assert got.dtype == np.float64 and got.tolist() == [[2.7, 5, 1.2]]


@pytest.mark.parametrize("name", FUNCS)
def test_empty_populations(name):
    fn = FUNCS[name]
    out = fn("RI", np.zeros((0, 6)), field())
    assert out.shape == (0, 6) and out.dtype == np.float64
    out = fn("RI", np.zeros((4, 0)), np.zeros((3, 0)), 0.5)
    assert out.shape == (4, 0) and out.dtype == np.int32
    with pytest.raises(ZeroDivisionError):
        fn("RI", np.zeros((4, 0)), np.zeros((3, 0)))


@pytest.mark.parametrize("name", FUNCS)
@pytest.mark.parametrize("Pm", [(), (None,)], ids=["omitted", "None"])
def test_default_pm_without_genes_is_float_division(name, Pm):
    # the default Pm is 1 / Lind: no genes give the host's ZeroDivisionError in the words
    # bitjolt and orderjolt use
    raises_message(FUNCS[name], "RI", np.zeros((4, 0)), np.zeros((3, 0)), *Pm,
                   kind=ZeroDivisionError, message="float division")


OWN_ARRAYS = {"flatjolt": (np.arange(6.0), True), "breedjolt": (np.full(6, 0.5), np.full(6, 3)),
              "belljolt": (np.arange(6, dtype=np.int32), True), "curvejolt": (np.arange(6.0),)}


@pytest.mark.parametrize("name", FUNCS)
def test_arguments_are_left_unchanged(name):
    # the kernels widen bounds and raise radii or deviations in place: on private copies
    X = population(5)
    FDR = field()
    Pm = np.linspace(0, 1, 6)
    args = [X, FDR, Pm] + [a for a in OWN_ARRAYS[name] if isinstance(a, np.ndarray)]
    before = [a.copy() for a in args]
    for x in (X, np.asfortranarray(X)):
        for parallel in (False, True):
            out = FUNCS[name]("RI", x, FDR, Pm, *OWN_ARRAYS[name], 4, parallel)
            assert not np.shares_memory(out, x)
    for a, b in zip(args, before):
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("name", FUNCS)
def test_layouts_and_dtypes_mutate_alike(name):
    X, FDR = population(6), field()
    np.random.seed(2)
    ref = FUNCS[name]("RI", X, FDR, 0.5)
    for x, f, pm in [(np.asfortranarray(X), np.asfortranarray(FDR), 0.5),
                     (np.repeat(X, 2, axis=1)[:, ::2], FDR, np.full(6, 0.5, np.float32)),
                     (X, FDR.astype(np.float32).astype(object), np.full(12, 0.5)[::2])]:
        np.random.seed(2)
        np.testing.assert_array_equal(FUNCS[name]("RI", x, f, pm), ref)


def test_uniform_radius_on_a_bound_and_middle():
    # Alpha True: a real gene on a bound has radius 0 and keeps its value; an integer gene on a
    # bound has radius 0.499999 and rounds back to it
    X = np.array([[0.0, 5.0, 0.0, 6.0]] * 20)
    FDR = np.array([[0.0, 0, 0, 0], [5, 5, 6, 6], [0, 0, 1, 1]])
    assert (flatjolt("RI", X, FDR, 1.0, True) == X).all()
    # Middle with Alpha False on [10, 20]: a value in [0, 10), repaired up to 10
    got = flatjolt("RI", np.full((20, 1), 15.0), np.array([[10.0], [20], [0]]), 1.0, False, True)
    assert (got == 10).all()


def test_gaussian_zero_sigma():
    # a scalar Sigma3 of 0 keeps a real gene (and with Middle, puts it at half the span);
    # Sigma3 True on a bound keeps it too, though a deviate is drawn
    X = np.array([[1.0, 0.0]] * 10)
    FDR = np.array([[0.0, 0], [5, 5], [0, 0]])
    assert (belljolt("RI", X, FDR, 1.0, 0) == X).all()
    assert (belljolt("RI", X, FDR, 1.0, 0.0, True) == 2.5).all()
    assert (belljolt("RI", X, FDR, 1.0, True)[:, 1] == 0).all()


@pytest.mark.parametrize("Middle, kind", [("1", TypeError), ([1], TypeError),
                                          (object(), TypeError), (2 ** 40, OverflowError)])
def test_gaussian_middle_is_converted_after_the_seed(Middle, kind):
    np.random.seed(0)
    with pytest.raises(kind):
        belljolt("RI", population(3), field(), 0.5, None, Middle)
    after = np.random.randint(2, 2147483647)
    np.random.seed(0)
    np.random.randint(2, 2147483647)
    assert after == np.random.randint(2, 2147483647)


# ---------------------------------------------------------------- thresholds, on scripted draws

THRESHOLD_PROBE = SCRIPTED_RAND + r"""
#include "_fixValue.hpp"
#include "_belljolt.hpp"
#include "_curvejolt.hpp"
// a generator that hands out the given numbers and counts what was taken (0 past the end)
// one gene through the shared write-back of the mutations; *called: the candidate formed
extern "C" double write_back(double cand, double lb, double ub, double span, int kind,
                             int fixType, const int* draws, int n, int* used, int* called) {
    int32_t kinds[1] = {kind};
    const fixValue::Bounds b{&lb, &ub, &span, kinds, fixType};
    Script g{draws, n, 0};
    *called = 0;
    const double v = fixValue::write_back(b, 0, g, [&]() noexcept { ++*called; return cand; });
    *used = g.k;
    return v;
}
// one gene of the Gaussian mutation with a given deviation (scalar and array forms)
extern "C" double bell_gene(double x, double lb, double ub, double sigma, double pm,
                            const int* draws, int n, int* used) {
    double out = 0, span = ub - lb;
    int32_t kinds[1] = {0};
    const belljolt_k::Plan p{&x, &out, 1, &pm, 0, {&lb, &ub, &span, kinds, 1}};
    Script g{draws, n, 0};
    gaussrand::State s;
    belljolt_k::row<false>(p, 0, g, s, [&](int64_t, double) noexcept { return sigma; });
    *used = g.k;
    return out;
}
// one gene of the polynomial mutation (a real variable, truncation repair)
extern "C" double curve_gene(double x, double lb, double ub, double span, double DisI,
                             double pm, const int* draws, int n, int* used) {
    int32_t kinds[1] = {0};
    const double e = DisI + 1.0, r = 1.0 / (DisI + 1.0);
    const curvejolt_k::Plan p{&lb, &ub, &span, kinds, &pm, &e, &r, 1};
    Script g{draws, n, 0};
    const double v = curvejolt_k::gene(p, 0, x, g);
    *used = g.k;
    return v;
}
"""


@pytest.fixture(scope="module")
def probe(tmp_path_factory):
    from helpers import header_probe

    lib = header_probe(tmp_path_factory.mktemp("thresholds"), THRESHOLD_PROBE, "_belljolt.hpp")
    D, I, P = ctypes.c_double, ctypes.c_int, ctypes.POINTER(ctypes.c_int)
    signatures = {"write_back": [D, D, D, D, I, I, P, I, P, P],
                  "bell_gene": [D, D, D, D, D, P, I, P],
                  "curve_gene": [D, D, D, D, D, D, P, I, P]}
    for name, args in signatures.items():
        getattr(lib, name).restype = D
        getattr(lib, name).argtypes = args

    def call(name, *args, draws=()):
        arr = (ctypes.c_int * max(len(draws), 1))(*draws)
        outs = [ctypes.c_int(0) for _ in range(2 if name == "write_back" else 1)]
        value = getattr(lib, name)(*args, arr, len(draws), *[ctypes.byref(o) for o in outs])
        return (value,) + tuple(o.value for o in outs)

    return call


ABOVE = math.nextafter(1e-15, 1.0)


@pytest.mark.parametrize("span, kind, cand, fixType, want, used, called", [
    (1e-15, 0, 7.0, 4, 2.4, 0, 0),       # at the limit: the lower bound, nothing formed or drawn
    (1e-15, 1, 7.0, 4, 2.0, 0, 0),       # ... rounded for an integer
    (1e-15, 0, math.nan, 1, 2.4, 0, 0),
    (0.0, 0, 7.0, 4, 2.4, 0, 0),
    (ABOVE, 0, 2.4, 4, 2.4, 0, 1),       # just above: the candidate, in range
    (ABOVE, 0, 7.0, 1, 2.4 + 1e-15, 0, 1),  # ... truncated to the upper bound
    (ABOVE, 0, 7.0, 4, 2.4 + 2**30 * ABOVE * SCALE, 1, 1),  # ... or redrawn
    (math.nan, 0, 2.4, 1, 2.4, 0, 1),    # a NaN span is not guarded
])
def test_span_limit_of_the_write_back(probe, span, kind, cand, fixType, want, used, called):
    got = probe("write_back", cand, 2.4, 2.4 + 1e-15, span, kind, fixType, draws=[2**30])
    assert got == (want, used, called)


@pytest.mark.parametrize("sigma, deviate", [
    (1e-15, False), (ABOVE, True), (0.0, False), (-1.0, False), (math.nan, False), (0.25, True),
])
def test_gaussian_takes_a_deviate_only_above_the_sigma_limit(probe, sigma, deviate):
    U, V = 2**30, 2**29  # coin 0 fires; then the deviate's two draws, if taken
    got, used = probe("bell_gene", 0.5, -100.0, 100.0, sigma, 1.0, draws=[0, U, V])
    if deviate:
        z = math.sqrt(-2.0 * math.log(U * SCALE)) * math.sin(6.28318531 * V * SCALE)
        assert (got, used) == (0.5 + sigma * z, 3) and got != 0.5
    else:
        assert (got, used) == (0.5, 1)


@pytest.mark.parametrize("miu_draw, want", [
    (2**30, 0.0),       # miu = 0.5 takes the lower branch: pow(1, NaN) keeps the gene
    (2**30 - 1, 0.0),
    (2**30 + 1, NAN),   # the upper branch reads pow(0, NaN)
])
def test_polynomial_branch_at_miu_one_half(probe, miu_draw, want):
    # a gene on its lower bound with a NaN distribution index: the two branches disagree
    got, used = probe("curve_gene", 0.0, 0.0, 1.0, 1.0, math.nan, 1.0, draws=[0, miu_draw])
    assert used == 2
    assert got == want or (math.isnan(want) and math.isnan(got))


@pytest.mark.parametrize("span, want, used", [(1e-15, 0.25, 0), (ABOVE, 0.5, 1)])
def test_polynomial_span_limit(probe, span, want, used):
    # Pm 0: above the limit the gene takes its coin and stays; at it, the lower bound, no draw
    assert probe("curve_gene", 0.5, 0.25, 1.0, span, 20.0, 0.0, draws=[0]) == (want, used)


# ---------------------------------------------------------------- messages and their order

PM_TEXTS = {
    "Pm value": "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    "Pm vector": "Pm must be a vector if Pm is an Numpy ndarray. "
                 "(当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)",
    "Pm length": "Pm must be a vector which length is equal the length of chromosome. "
                 "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Pm elements": "Every element in Pm must be in [0, 1] if Pm is an array. "
                   "(各变异概率Pm必须在[0, 1]之间。)",
    "Pm type": "The type of Pm must be int, float or Numpy ndarray. "
               "(变异概率Pm必须是float, int或者Numpy ndarray类型。)",
}
COMMON = {
    "Encoding": "Encoding must be RI. (染色体编码必须是实整数值编码。)",
    "Parallel": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    "FixType": "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)",
    "dims": "OldChrom must be a matrix with 2 dimensions. "
            "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
    **PM_TEXTS,
}
OWN_TEXTS = {
    "flatjolt": {
        "FieldDR": "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
        "rows": "FieldDR must be a matrix with 3 rows. (区域描述器FieldDR必须有3行。)",
        "cols": "FieldDR and OldChrom disagree. (区域描述器FieldDR的列数必须等于旧种群的列数。)",
        "Middle": "Middle must be None, True or False. (传入参数Middle必须是None,True或者False。)",
        "Alpha value": "Alpha must not be smaller than 0 when it is a scalar. "
                       "(当输入参数Alpha是个标量时，它必须不小于0。)",
        "Alpha": "Alpha illegal. (输入参数Alpha不合法，详见flatjolt帮助文档。)",
        "Alpha elements": "All elements of Alpha must not be smaller than 0 when it is a array. "
                          "(当输入参数Alpha是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
    },
    "belljolt": {
        "FieldDR": "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
        "rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
        "cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群的列数。)",
        "Sigma3 value": "Sigma3 must not be smaller than 0 when it is a scalar. "
                        "(当输入参数Sigma3是个标量时，它必须不小于0。)",
        "Sigma3": "Sigma3 illegal. (输入参数Sigma3不合法，详见belljolt帮助文档。)",
        "Sigma3 elements": "All elements of Sigma3 must not be smaller than 0 when it is a array. "
                           "(当输入参数Sigma3是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
    },
    "breedjolt": {
        "FieldDR": "FieldDR must be a Numpy ndarray in 'breedjolt'. "
                   "(译码矩阵FieldDR必须是numpy的array类型。)",
        "rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
        "cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)",
        "MutShrink value": "MutShrink must be in [0, 1]. "
                           "(当输入参数MutShrink为一个数时，它必须在[0, 1]之间。)",
        "MutShrink vector": "MutShrink must be a vector if MutShrink is an Numpy ndarray. "
                            "(当MutShrink是Numpy ndarray类型时，MutShrink必须是一个一维数组。)",
        "MutShrink length": "MutShrink must be a vector which length is equal the length of "
                            "chromosome. (当MutShrink是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "MutShrink elements": "Every element of MutShrink must be or bigger than 0 if MutShrink "
                              "is an array. (当输入参数MutShrink是一个Numpy ndarray一维数组时，"
                              "它的各个元素必须在[0, 1]之间。)",
        "MutShrink type": "The type of MutShrink must be int, float or Numpy ndarray. "
                          "(输入参数MutShrink必须是float, int或者Numpy ndarray类型。)",
        "Gradient value": "Gradient must be or bigger than 0. "
                          "(当输入参数Gradient为一个数时，它必须不小于0。)",
        "Gradient vector": "Gradient must be a vector if Gradient is an Numpy ndarray. "
                           "(当Gradient是Numpy ndarray类型时，Gradient必须是一个一维数组。)",
        "Gradient length": "Gradient must be a vector which length is equal the length of "
                           "chromosome. (当Gradient是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "Gradient elements": "Every element of Gradient must be or bigger than 0 if Gradient is "
                             "an array. (当输入参数Gradient是一个Numpy ndarray一维数组时，"
                             "它的各个元素必须不小于0。)",
        "Gradient type": "The type of Gradient must be int or Numpy ndarray. "
                         "(输入参数Gradient必须是int或者Numpy ndarray类型。)",
    },
    "curvejolt": {
        "FieldDR": "FieldDR must be a Numpy ndarray in 'curvejolt'. "
                   "(译码矩阵FieldDR必须是numpy的array类型。)",
        "rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
        "cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)",
        "DisI value": "DisI must be or bigger than 0. (当输入参数DisI为一个数时，它必须不小于0。)",
        "DisI vector": "DisI must be a vector if DisI is an Numpy ndarray. "
                       "(当DisI是Numpy ndarray类型时，DisI必须是一个一维数组。)",
        "DisI length": "DisI must be a vector which length is equal the length of chromosome. "
                       "(当DisI是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "DisI elements": "Every element of DisI must be or bigger than 0 if DisI is an array. "
                         "(当输入参数DisI是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
        "DisI type": "The type of DisI must be int, float or Numpy ndarray. "
                     "(输入参数DisI必须是float, int或者Numpy ndarray类型。)",
    },
}


def message(name, key):
    return error_message(name, {**COMMON, **OWN_TEXTS[name]}[key])


def call(name, **changes):
    args = dict(Encoding="RI", OldChrom=population(5), FieldDR=field(), FixType=1,
                Parallel=False)
    args.update(changes)
    return lambda: FUNCS[name](**args)


ONE_D, THREE_D = np.zeros(6), np.zeros((5, 6, 1))

# rejections every module makes alike: (changes, key)
SHARED = [
    (dict(Encoding="ri"), "Encoding"), (dict(Encoding=None), "Encoding"),
    (dict(Encoding=b"RI"), "Encoding"),
    (dict(Parallel=1), "Parallel"), (dict(Parallel=np.bool_(True)), "Parallel"),
    (dict(FixType=0), "FixType"), (dict(FixType=5), "FixType"), (dict(FixType=2.0), "FixType"),
    (dict(FixType=False), "FixType"), (dict(FixType=np.int64(1)), "FixType"),
    (dict(FixType=2 ** 64), "FixType"),
    (dict(FieldDR=field().tolist()), "FieldDR"),
    (dict(FieldDR=field()[:2]), "rows"), (dict(FieldDR=np.zeros((4, 6))), "rows"),
    (dict(FieldDR=field()[:, :5]), "cols"),
    (dict(Pm=-0.1), "Pm value"), (dict(Pm=1.5), "Pm value"), (dict(Pm=2), "Pm value"),
    (dict(Pm=np.zeros((6, 1))), "Pm vector"), (dict(Pm=np.array(0.5)), "Pm vector"),
    (dict(Pm=np.zeros(5)), "Pm length"), (dict(Pm=np.full(6, 1.01)), "Pm elements"),
    (dict(Pm=np.array([0, 0, 0, 0, 0, -1e-300])), "Pm elements"),
    (dict(Pm="0.5"), "Pm type"), (dict(Pm=np.int64(1)), "Pm type"),
    (dict(Pm=np.float32(0.5)), "Pm type"), (dict(Pm=[0.5] * 6), "Pm type"),
]
OWN = {
    "flatjolt": [
        (dict(Middle=1), "Middle"), (dict(Middle=np.bool_(True)), "Middle"),
        (dict(Alpha=-1e-9), "Alpha value"), (dict(Alpha=-1), "Alpha value"),
        (dict(Alpha=np.zeros((6, 1))), "Alpha"), (dict(Alpha=np.zeros(5)), "Alpha"),
        (dict(Alpha=np.int64(1)), "Alpha"), (dict(Alpha=np.bool_(True)), "Alpha"),
        (dict(Alpha=[1.0] * 6), "Alpha"), (dict(Alpha="1"), "Alpha"),
        (dict(Alpha=np.array([1, 2, 3, 4, 5, -1])), "Alpha elements"),
    ],
    "belljolt": [
        (dict(Sigma3=-0.5), "Sigma3 value"),
        (dict(Sigma3=np.zeros((6, 1))), "Sigma3"), (dict(Sigma3=np.zeros(7)), "Sigma3"),
        (dict(Sigma3=np.int64(1)), "Sigma3"), (dict(Sigma3=np.bool_(False)), "Sigma3"),
        (dict(Sigma3="1"), "Sigma3"),
        (dict(Sigma3=np.array([1.0, 2, 3, 4, 5, -0.1])), "Sigma3 elements"),
        (dict(OldChrom=THREE_D), "dims"),
    ],
    "breedjolt": [
        (dict(MutShrink=1.5), "MutShrink value"), (dict(MutShrink=-1), "MutShrink value"),
        (dict(MutShrink=np.array(0.5)), "MutShrink vector"),
        (dict(MutShrink=np.zeros(5)), "MutShrink length"),
        (dict(MutShrink=np.full(6, 2.0)), "MutShrink elements"),
        (dict(MutShrink="0.5"), "MutShrink type"),
        (dict(MutShrink=np.float32(0.5)), "MutShrink type"),
        (dict(Gradient=-1), "Gradient value"),
        (dict(Gradient=np.array(3)), "Gradient vector"),
        (dict(Gradient=np.ones((6, 1))), "Gradient vector"),
        (dict(Gradient=np.ones(5)), "Gradient length"),
        (dict(Gradient=np.array([3, 3, 3, 3, 3, 0])), "Gradient elements"),
        (dict(Gradient=np.array([3, 3, 3, 3, 3, 0.5])), "Gradient elements"),
        (dict(Gradient=np.array([3, 3, 3, 3, 3, np.nan])), "Gradient elements"),
        (dict(Gradient=20.0), "Gradient type"), (dict(Gradient=np.int64(20)), "Gradient type"),
        (dict(OldChrom=THREE_D), "dims"),
    ],
    "curvejolt": [
        (dict(DisI=-1), "DisI value"), (dict(DisI=-0.5), "DisI value"),
        (dict(DisI=np.zeros((2, 3))), "DisI vector"), (dict(DisI=np.zeros(4)), "DisI length"),
        (dict(DisI=np.array([1, 2, 3, 4, 5, -1])), "DisI elements"),
        (dict(DisI="20"), "DisI type"), (dict(DisI=np.int64(20)), "DisI type"),
        (dict(OldChrom=THREE_D), "dims"),
    ],
}
# the order of the checks, each row two faults of which the first is reported
ORDER = {
    "flatjolt": [
        (dict(Encoding="x", Parallel=1), "Encoding"), (dict(Parallel=1, FixType=9), "Parallel"),
        (dict(FixType=9, FieldDR=[1]), "FixType"), (dict(FieldDR=[1], OldChrom=1), "FieldDR"),
        (dict(FieldDR=field()[:2], Pm=2), "rows"), (dict(FieldDR=field()[:, :5], Pm=2), "cols"),
        (dict(Pm=2, Middle=1), "Pm value"), (dict(Middle=1, Alpha=-1), "Middle"),
    ],
    "belljolt": [
        (dict(Encoding="x", Parallel=1), "Encoding"), (dict(Parallel=1, FixType=9), "Parallel"),
        (dict(FixType=9, FieldDR=[1]), "FixType"),
        (dict(FieldDR=[1], OldChrom=THREE_D), "FieldDR"),
        (dict(OldChrom=THREE_D, FieldDR=field()[:2]), "dims"),
        (dict(FieldDR=field()[:2], Pm=2), "rows"), (dict(Pm=2, Sigma3=-1), "Pm value"),
    ],
    "breedjolt": [
        (dict(Encoding="x", FieldDR=[1]), "Encoding"), (dict(FieldDR=[1], Parallel=1), "FieldDR"),
        (dict(Parallel=1, OldChrom=THREE_D), "Parallel"),
        (dict(OldChrom=THREE_D, FieldDR=field()[:2]), "dims"),
        (dict(FieldDR=field()[:, :5], Pm=2), "cols"), (dict(Pm=2, MutShrink=2), "Pm value"),
        (dict(MutShrink=2, Gradient=-1), "MutShrink value"),
        (dict(Gradient=-1, FixType=9), "Gradient value"),
        (dict(Gradient=np.zeros(6), FixType=9), "Gradient elements"),
    ],
    "curvejolt": [
        (dict(Encoding="x", Parallel=1), "Encoding"), (dict(Parallel=1, FieldDR=[1]), "Parallel"),
        (dict(FieldDR=[1], OldChrom=THREE_D), "FieldDR"),
        (dict(OldChrom=THREE_D, FieldDR=field()[:2]), "dims"),
        (dict(FieldDR=field()[:, :5], Pm=2), "cols"), (dict(Pm=2, DisI=-1), "Pm value"),
        (dict(DisI=-1, FixType=9), "DisI value"),
    ],
}
REJECTIONS = [(name, changes, key) for name in FUNCS
              for changes, key in SHARED + OWN[name] + ORDER[name]]


@pytest.mark.filterwarnings("ignore:invalid value encountered in cast")
@pytest.mark.parametrize("name, changes, key", REJECTIONS,
                         ids=[f"{n}-{i}-{k}" for i, (n, _, k) in enumerate(REJECTIONS)])
def test_rejections(name, changes, key):
    raises_message(call(name, **changes), message=message(name, key))


@pytest.mark.parametrize("name", FUNCS)
@pytest.mark.parametrize("changes, kind", [
    (dict(OldChrom=ONE_D), IndexError),
    (dict(OldChrom=[[1.0] * 6]), AttributeError),
    (dict(FieldDR=np.zeros((3, 6, 1))), ValueError),
    (dict(OldChrom=np.zeros((4, 0)), FieldDR=np.zeros((3, 0))), ZeroDivisionError),
    (dict(OldChrom=np.array([["a"] * 6] * 5)), ValueError),
])
def test_host_errors(name, changes, kind):
    if name == "flatjolt" and "OldChrom" in changes and changes["OldChrom"] is ONE_D:
        kind = ValueError  # OldChrom's shape unpacked into two
    before = np.random.get_state()[2]
    with pytest.raises(kind):
        call(name, **changes)()
    assert np.random.get_state()[2] == before


def test_uniform_rejects_other_dimensions_when_unpacking():
    with pytest.raises(ValueError, match="too many values to unpack"):
        call("flatjolt", OldChrom=THREE_D)()


@pytest.mark.parametrize("name", FUNCS)
@pytest.mark.parametrize("Pm", [True, np.float64(0.5), np.nan, np.array([0.5] * 6, object),
                                np.array([np.nan, 0, 1, 0.5, -0.0, 1], np.float32), 1, 0])
def test_probabilities_accepted(name, Pm):
    np.random.seed(3)
    got = call(name, Pm=Pm)()
    np.random.seed(3)
    same = np.asarray(Pm, float) if isinstance(Pm, np.ndarray) else float(Pm)
    np.testing.assert_array_equal(got, call(name, Pm=same)())


@pytest.mark.parametrize("name, changes, same", [
    ("flatjolt", dict(Alpha=None, Middle=None), dict(Alpha=False, Middle=False)),
    ("flatjolt", dict(Alpha=np.float64(0.25)), dict(Alpha=0.25)),
    ("flatjolt", dict(Alpha=0.1), dict(Alpha=float(np.float32(0.1)))),
    ("flatjolt", dict(Alpha=np.array([1, 2, 3, 0, 1, np.nan])),
     dict(Alpha=np.array([1.0, 2, 3, 0, 1, np.nan]))),
    ("belljolt", dict(Sigma3=None, Middle=None), dict(Sigma3=False, Middle=False)),
    ("belljolt", dict(Sigma3=np.float64(2)), dict(Sigma3=2)),
    ("belljolt", dict(Sigma3=np.full(6, 2, np.int32)), dict(Sigma3=2.0)),
    ("belljolt", dict(Middle=True), dict(Middle=1.7)),
    ("breedjolt", dict(MutShrink=None, Gradient=None), dict(MutShrink=0.5, Gradient=20)),
    ("breedjolt", dict(MutShrink=True, Gradient=True), dict(MutShrink=1.0, Gradient=1)),
    ("breedjolt", dict(Gradient=np.array([2.9, 3.0, 1, 1, 7.99, 20])),
     dict(Gradient=np.array([2, 3, 1, 1, 7, 20], np.int32))),
    ("curvejolt", dict(DisI=None), dict(DisI=20)),
    ("curvejolt", dict(DisI=np.float64(3)), dict(DisI=np.full(6, 3.0))),
    ("curvejolt", dict(DisI=np.array([np.nan, 1, 2, 3, 4, 5])),
     dict(DisI=np.array([np.nan, 1, 2, 3, 4, 5], object))),
])
def test_equivalent_forms(name, changes, same):
    np.random.seed(7)
    got = call(name, Pm=1.0, **changes)()
    np.random.seed(7)
    np.testing.assert_array_equal(got, call(name, Pm=1.0, **same)())
    if isinstance(changes.get("Alpha"), float) and changes["Alpha"] == 0.1:
        # a radius 1e-10 away has the same single-precision value
        np.random.seed(7)
        np.testing.assert_array_equal(got, call(name, Pm=1.0, Alpha=0.1000000001)())


def test_gradient_beyond_int32_is_numpys_overflow():
    with pytest.raises(OverflowError, match="out of bounds for int32"):
        call("breedjolt", Gradient=2 ** 31)()
    call("breedjolt", Gradient=0, Pm=0.0)()


NOT_ARRAYS = not_arrays(population(5), population(5).astype(np.float32))


@pytest.mark.parametrize("case", list(NOT_ARRAYS))
@pytest.mark.parametrize("name", FUNCS)
def test_population_that_is_not_an_ndarray(name, case):
    # its flags, dtype and astype are read and called as the preparation steps name them,
    # before randDelta is drawn; a memoryview or a bare shape fails at the flags
    obj, (what, *rest) = NOT_ARRAYS[case]
    if what == "raises":
        raises_message(call(name, OldChrom=obj), kind=rest[0], message=rest[1])
    else:
        np.random.seed(3)
        got = outcome(call(name, OldChrom=obj))
        np.random.seed(3)
        assert got[0] == "returned" and got == outcome(call(name, OldChrom=rest[0]))


class OneMoreAxis(np.ndarray):
    """A vector whose .shape reports a second axis of 1."""

    @property
    def shape(self):
        return np.ndarray.shape.__get__(self) + (1,)


@pytest.mark.parametrize("name", FUNCS)
def test_population_read_as_its_buffer_is(name):
    # the shape an object reports passes the checks; the buffer read is the one it has
    X = np.zeros(4).view(OneMoreAxis)
    if name == "flatjolt":
        with pytest.raises(ValueError, match=r"not enough values to unpack \(expected 2, got 1\)"):
            flatjolt("RI", X, np.zeros((3, 1)), 0.5)
    else:
        raises_message(FUNCS[name], "RI", X, np.zeros((3, 1)), 0.5, message=message(name, "dims"),
                       draws_nothing=False)
