"""Quality indicators and distances: gapmatrix, and GD, IGD, Spacing, HV and the hypervolume
classes of indicator."""
import contextlib
import functools
import gc
import importlib
import itertools
import math
import os
import re
import sys
import time
import tracemalloc
import types
import weakref

import numpy as np
import pytest

from orvalin.core import gapmatrix as gapmod
from orvalin.core import indicator as ind

from helpers import (PARALLEL_TEXT, assert_no_team_beside_numpy, error_message, raises_message,
                     run_child)

gapmatrix = gapmod.gapmatrix
GD, IGD, HV, Spacing = ind.GD, ind.IGD, ind.HV, ind.Spacing
NAN, INF = float("nan"), float("inf")
SAMPLES = 100000


def m(*rows, dtype=float):
    return np.array(rows, dtype=dtype)


def same(a, b):
    """Equal floats or arrays, NaN with NaN."""
    if isinstance(a, np.ndarray):
        return a.dtype == b.dtype and a.shape == b.shape and np.array_equal(a, b, equal_nan=True)
    return a == b or (math.isnan(a) and math.isnan(b))


# ---------------------------------------------------------------- references

def eu_ref(A, B):
    return np.sqrt(((A[:, None, :] - B[None, :, :]) ** 2).sum(-1))


def ci_ref(A, B):
    return np.abs(A[:, None, :] - B[None, :, :]).sum(-1)


def cos_ref(A, B):
    a = A / np.linalg.norm(A, axis=1, keepdims=True)
    b = B / np.linalg.norm(B, axis=1, keepdims=True)
    return a @ b.T


def normalise(ObjV, PF):
    """HV's normalisation: the kept rows of the normalised front."""
    X = np.array(ObjV, dtype=float)
    fmins = np.minimum(X.min(0), 0.0)
    fmaxs = np.asarray(PF, dtype=float).max(0) * 1.1
    Z = (X - fmins) / (fmaxs - fmins)
    return Z[~(Z > 1).any(1)]


def exact_volume(points):
    """The volume dominated by minimised points below the all-ones corner: the points' own
    coordinates cut [min, 1] into a grid of boxes, and a box counts when its lower corner lies
    above some point in every coordinate."""
    P = np.asarray(points, dtype=float)
    P = P[(P <= 1).all(1)]
    if len(P) == 0:
        return 0.0
    cuts = [np.unique(np.append(c, 1.0)) for c in P.T]
    corners = np.stack([g.ravel() for g in np.meshgrid(*[c[:-1] for c in cuts],
                                                       indexing="ij")], 1)
    covered = np.zeros(len(corners), bool)
    for p in P:
        covered |= (corners >= p).all(1)
    sizes = np.ones(())
    for c in cuts:
        sizes = np.multiply.outer(sizes, np.diff(c))
    return float(sizes.ravel() @ covered)


def monte_ref(front, seed, crand):
    """The Monte Carlo estimate replayed from srand(seed) through ctypes."""
    K, M = front.shape
    fmins = front.min(0)
    r = np.array(crand.seq(seed, SAMPLES * M), dtype=float).reshape(SAMPLES, M)
    S = fmins + (r * (1.0 - fmins)) / 2.0 ** 31
    hit = np.zeros(SAMPLES, bool)
    for p in front:
        hit |= (S >= p).all(1)
    V = 1.0
    for f in fmins:
        V *= 1.0 - f
    return (1.0 - (SAMPLES - hit.sum()) / SAMPLES) * V


@pytest.fixture
def front3():
    rng = np.random.default_rng(3)
    X = rng.random((40, 3))
    return X / np.linalg.norm(X, axis=1, keepdims=True)  # points on a sphere: non-dominated


# ---------------------------------------------------------------- gapmatrix

@pytest.mark.parametrize("metric, ref", [
    (None, eu_ref), ("euclidean", eu_ref), ("cityblock", ci_ref),
    ("cosine", lambda A, B: 1 - cos_ref(A, B)), ("cosine_similarity", cos_ref)])
@pytest.mark.parametrize("par", [False, True, None])
def test_gapmatrix_values(metric, ref, par):
    rng = np.random.default_rng(1)
    A, B = rng.random((7, 4)) - 0.3, rng.random((5, 4))
    args = (A, B) if metric is None else (A, B, metric, par)
    got = gapmatrix(*args)
    assert got.dtype == np.float64 and got.shape == (7, 5)
    np.testing.assert_allclose(got, ref(A, B), rtol=1e-12, atol=1e-14)
    if metric in (None, "euclidean", "cityblock"):
        # one object as both arguments takes the symmetric kernel: the same values as a copy
        own = gapmatrix(A, A, metric or "euclidean", par)
        assert np.array_equal(own, gapmatrix(A, A.copy(), metric or "euclidean", par))
        assert np.array_equal(own, own.T) and (np.diag(own) == 0).all()


def test_gapmatrix_distances_summed_in_order():
    A = m([0.1, 0.7, 1e-9], [3.0, -2.0, 0.5])
    B = m([0.3, 0.2, 0.9])
    for metric, f in [("euclidean", lambda a, b: math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))),
                      ("cityblock", lambda a, b: sum(abs(x - y) for x, y in zip(a, b)))]:
        got = gapmatrix(A, B, metric)
        assert got.ravel().tolist() == [f(a, B[0]) for a in A]


@pytest.mark.parametrize("metric, value", [
    ("euclidean", 0.0), ("cityblock", 0.0), ("cosine", 1.0), ("cosine_similarity", 0.0)])
def test_gapmatrix_without_columns(metric, value):
    got = gapmatrix(np.empty((3, 0)), np.empty((2, 0)), metric)
    assert got.shape == (3, 2) and (got == value).all()
    assert gapmatrix(np.empty((0, 2)), np.ones((4, 2)), metric).shape == (0, 4)
    assert gapmatrix(np.ones((4, 2)), np.empty((0, 2)), metric).shape == (4, 0)


def test_gapmatrix_non_finite_and_zero_rows():
    A = m([1.0, 2.0], [INF, 0.0], [NAN, 1.0])
    d = gapmatrix(A, A)
    assert d[0, 0] == 0.0 and np.isnan(d[1, 1]) and np.isnan(d[2, 2])
    Z = m([1.0, 2.0], [0.0, 0.0])
    c = gapmatrix(Z, m([1.0, 1.0]), "cosine")
    assert not np.isnan(c[0, 0]) and np.isnan(c[1, 0])
    s = gapmatrix(Z, Z, "cosine_similarity")
    assert np.isnan(s[1]).all() and np.isnan(s[:, 1]).all() and not np.isnan(s[0, 0])


def test_gapmatrix_leaves_arguments_alone():
    A = np.arange(6.0).reshape(3, 2)
    before = A.copy()
    for metric in ("euclidean", "cityblock", "cosine", "cosine_similarity"):
        out = gapmatrix(A, A, metric)
        assert not np.may_share_memory(out, A)
    assert np.array_equal(A, before)


GAP = {
    "parallel": error_message("gapmatrix", PARALLEL_TEXT),
    "columns": "error in gapmatrix: The column of A must be equal to that of B. "
               "(传入参数A和B的列数必须相等。)",
    "metric": "error in gapmatrix: The metric can only be euclidean, cityblock, cosine, or "
              "cosine_similarity. (metric允许的取值为：euclidean, cityblock, cosine, or "
              "cosine_similarity。)",
    "matrix": "error in gapmatrix: A and B must be C-contiguous float64 matrices with 2 "
              "dimensions. (A和B必须是C连续存储的二维float64类型Numpy ndarray矩阵。)",
}
A2, B3 = np.ones((3, 2)), np.ones((2, 3))


@pytest.mark.parametrize("args, key", [
    ((A2, A2, "euclidean", 1), "parallel"),
    ((A2, B3, "nope", np.bool_(True)), "parallel"),
    ((A2, B3, "nope"), "columns"),
    ((A2, B3), "columns"),
    ((A2, A2, "Euclidean"), "metric"),
    ((A2, A2, b"euclidean"), "metric"),
    ((A2, A2, None), "metric"),
    ((A2.astype(np.int32), A2), "matrix"),
    ((A2, np.asfortranarray(np.ones((3, 2)))), "matrix"),
    ((np.ones((3, 2, 2)), np.ones((3, 2))), "matrix"),
    ((A2, np.ones((6, 4))[:, ::2]), "matrix"),
])
def test_gapmatrix_messages(args, key):
    raises_message(gapmatrix, *args, message=GAP[key])


def test_gapmatrix_usage_text_names_the_default_metric_only():
    # None gets the metric message, so the text may not offer it as a way to the default
    doc = gapmod.gapmatrix.__doc__
    metric_entry = next(line for line in doc.splitlines() if line.strip().startswith("metric"))
    assert "'euclidean'" in metric_entry
    assert not re.search(r"None[^，,]*'euclidean'", metric_entry), metric_entry
    raises_message(gapmatrix, A2, A2, None, message=GAP["metric"])


def test_gapmatrix_host_errors():
    with pytest.raises(AttributeError):
        gapmatrix([[1.0]], A2)
    with pytest.raises(IndexError):
        gapmatrix(np.ones(3), A2)


def _tuple_index_error():
    """The host's own text for a shape with no column entry."""
    try:
        (3,)[1]
    except IndexError as e:
        return str(e)


ONE_D, ZERO_D = np.ones(3), np.array(1.0)


@pytest.mark.parametrize("fn, args", [
    (gapmatrix, (ONE_D, A2)),
    (gapmatrix, (A2, ONE_D)),
    (gapmatrix, (ONE_D, ONE_D)),
    (gapmatrix, (ZERO_D, A2)),
    (gapmatrix, (ONE_D, B3, "nope")),           # before the column and metric checks
    (GD, (ONE_D, A2)),
    (GD, (A2, ONE_D)),
    (GD, (ZERO_D, B3)),
    (IGD, (ONE_D, A2)),
    (IGD, (A2, ONE_D)),
    (IGD, (B3, ZERO_D)),
    (Spacing, (ONE_D,)),
    (Spacing, (ZERO_D,)),
    (Spacing, (np.ones(0),)),
])
def test_fewer_than_two_dimensions_raise_the_hosts_index_error(fn, args):
    with pytest.raises(IndexError) as info:
        fn(*args)
    assert str(info.value) == _tuple_index_error()
    # the Parallel check comes first
    with pytest.raises(RuntimeError, match="Parallel must be None, True or False"):
        fn(*args, Parallel=1)


def test_spacing_makes_its_distance_matrix_before_reading_the_columns(monkeypatch):
    # a long 1-D ObjV asks for its N x N matrix first (NumPy's MemoryError for a large N)
    asked = []

    def empty(shape, *args, **kwargs):
        asked.append(shape)
        raise MemoryError("no room")

    monkeypatch.setattr(np, "empty", empty)
    with pytest.raises(MemoryError, match="no room"):
        Spacing(np.ones(10**6))
    assert asked == [(10**6, 10**6)]


# ---------------------------------------------------------------- GD, IGD, Spacing

def gd_ref(ObjV, PF):
    d = eu_ref(ObjV, PF).min(1)
    return math.sqrt(sum(x * x for x in d)) / len(ObjV)


def igd_ref(ObjV, PF):
    e = eu_ref(PF, ObjV).min(1)
    return sum(e.tolist()) / len(PF)


def spacing_ref(ObjV):
    D = ci_ref(ObjV, ObjV)
    np.fill_diagonal(D, INF)
    return np.sqrt(np.var(D.min(1)) * len(ObjV) / (len(ObjV) - 1))


@pytest.mark.parametrize("shape", [(30, 3), (7, 2), (1, 4), (13, 5)])
@pytest.mark.parametrize("par", [False, True])
def test_gd_igd_spacing_formulas(shape, par):
    rng = np.random.default_rng(shape[0])
    ObjV, PF = rng.random(shape), rng.random((17, shape[1]))
    gd, igd = GD(ObjV, PF, None, par), IGD(ObjV, PF, par)
    assert type(gd) is float and type(igd) is float
    assert gd == pytest.approx(gd_ref(ObjV, PF), rel=1e-14)
    assert igd == pytest.approx(igd_ref(ObjV, PF), rel=1e-14)
    with np.errstate(all="ignore"):
        sp = Spacing(ObjV, None, par)
    assert type(sp) is np.float64
    if shape[0] > 1:
        assert sp == spacing_ref(ObjV)


def test_gd_igd_nearest_distance_exact():
    # one ObjV row: GD is the root of the square of its nearest distance
    ObjV, PF = m([0.3, 0.4]), m([3.0, 4.0], [0.0, 0.0], [1.0, 1.0])
    assert GD(ObjV, PF) == math.sqrt(0.5 ** 2)
    assert IGD(ObjV, PF) == (math.sqrt(2.7 ** 2 + 3.6 ** 2) + 0.5 + math.sqrt(0.49 + 0.36)) / 3
    # a far ObjV point raises GD and leaves IGD
    far = np.vstack([ObjV, [[50.0, 50.0]]])
    assert GD(far, PF) > GD(ObjV, PF) and IGD(far, PF) == IGD(ObjV, PF)


@pytest.mark.parametrize("ObjV, PF, gd, igd", [
    (m([1.0, 2.0], [3.0, 4.0]), m([1.0, 2.0], [3.0, 4.0]), 0.0, 0.0),
    (np.empty((3, 0)), np.empty((2, 0)), 0.0, 0.0),
    (m([1.0, 2.0]), np.empty((0, 2)), NAN, NAN),   # GD: no PF row is near; IGD: 0 / 0
    (np.empty((0, 2)), m([1.0, 2.0]), ZeroDivisionError, NAN),
    (np.empty((0, 2)), np.empty((0, 2)), ZeroDivisionError, NAN),
    # the first distance NaN stays the minimum; a later NaN is passed over
    (m([NAN, 0.0]), m([0.0, 0.0]), NAN, NAN),
    (m([0.0, 0.0], [1.0, NAN]), m([0.0, 0.0], [1.0, 1.0]), NAN, math.sqrt(2) / 2),
    (m([0.0, 0.0]), m([0.0, NAN], [0.0, 3.0]), NAN, NAN),
    (m([0.0, 0.0]), m([0.0, 3.0], [0.0, NAN], [0.0, 1.0]), 1.0, NAN),
])
def test_gd_igd_edges(ObjV, PF, gd, igd):
    for fn, want in ((GD, gd), (IGD, igd)):
        for par in (False, True):
            if isinstance(want, type):
                with pytest.raises(want):
                    fn(ObjV, PF, Parallel=par)
            else:
                assert same(fn(ObjV, PF, Parallel=par), want)


def test_nearest_minimum_over_long_rows():
    # the blocked minimum: NaNs and the true minimum at every position of a long PF
    rng = np.random.default_rng(9)
    PF = rng.random((23, 3))
    PF[[2, 7, 11, 16]] = NAN
    ObjV = rng.random((9, 3))
    e = eu_ref(ObjV, PF)
    want = [row[~np.isnan(row)].min() for row in e]
    assert GD(ObjV, PF) == math.sqrt(sum(x * x for x in want)) / 9
    PF[0] = NAN
    assert math.isnan(GD(ObjV, PF))


@pytest.mark.parametrize("ObjV, want", [
    (m([0.0, 0.0], [1.0, 2.0]), 0.0),
    (m([1.0, 5.0]), NAN),
    (m([0.0], [1.0], [2.0]), 0.0),
    (m([0.0, 0.0], [1.0, NAN], [2.0, 2.0]), NAN),   # NumPy's minimum propagates the NaN
    (m([0.0, 0.0], [0.0, 0.0], [3.0, 0.0]), spacing_ref(m([0.0, 0.0], [0.0, 0.0], [3.0, 0.0]))),
])
def test_spacing_edges(ObjV, want):
    with np.errstate(all="ignore"):
        assert same(float(Spacing(ObjV)), want)


def test_ignored_parameters():
    rng = np.random.default_rng(2)
    ObjV, PF = rng.random((5, 2)), rng.random((4, 2))
    assert GD(ObjV, PF, "anything") == GD(ObjV, PF, params2=object(), Parallel=True)
    assert Spacing(ObjV, [1, 2]) == Spacing(ObjV, params1="x", Parallel=None)


def dist_messages(fn):
    name = fn.__name__
    return {
        "parallel": error_message(f"indicator.{name}", PARALLEL_TEXT),
        "columns": f"error in indicator.{name}: ObjV and PF disagree. (ObjV和PF的列数必须相同。)",
        "matrix": f"error in indicator.{name}: ObjV and PF must be C-contiguous float64 matrices "
                  "with 2 dimensions. (ObjV和PF必须是C连续存储的二维float64类型Numpy ndarray矩阵。)",
    }


@pytest.mark.parametrize("fn", [GD, IGD])
@pytest.mark.parametrize("ObjV, PF, par, key", [
    (A2, A2, 1, "parallel"),
    (A2, B3, np.bool_(False), "parallel"),
    (A2, B3, False, "columns"),
    (A2.astype(np.int32), A2, False, "matrix"),
    (A2, np.asfortranarray(np.ones((2, 2))), True, "matrix"),
    (A2, np.ones((2, 2, 2)), False, "matrix"),
])
def test_gd_igd_messages(fn, ObjV, PF, par, key):
    raises_message(fn, ObjV, PF, Parallel=par, message=dist_messages(fn)[key])


@pytest.mark.parametrize("ObjV, par, message", [
    (A2, 1, error_message("indicator.Spacing", PARALLEL_TEXT)),
    (A2.astype(np.float32), False,
     "error in indicator.Spacing: ObjV must be a C-contiguous float64 matrix with 2 dimensions. "
     "(ObjV必须是C连续存储的二维float64类型Numpy ndarray矩阵。)"),
])
def test_spacing_messages(ObjV, par, message):
    raises_message(Spacing, ObjV, Parallel=par, message=message)


# ---------------------------------------------------------------- HV

HV_MSG = {
    "parallel": error_message("indicator.HV", PARALLEL_TEXT),
    "PF": "error in indicator.HV: PF must be a matrix and has the same number of columns as ObjV "
          "which is more than 0. (PF必须是一个列数至少为1的矩阵且拥有和ObjV一样的列数。)",
    "layout": "error in indicator.HV: PF must be a C-contiguous float64 matrix. "
              "(PF必须是C连续存储的float64类型Numpy ndarray矩阵。)",
    "rows": "error in indicator.HV: PF must have at least one row. (PF至少要有一行。)",
}


@pytest.mark.parametrize("ObjV, PF, par, key", [
    (A2, A2, 1, "parallel"),
    (A2, np.ones(2), True, "PF"),
    (np.ones(3), None, False, "PF"),
    (A2, B3, None, "PF"),
    (np.empty((3, 0)), None, False, "PF"),
    (A2, A2.astype(np.int32), False, "layout"),
    (A2.astype(np.int32), None, False, "layout"),
    (np.ones((3, 3))[:, :2], None, False, "layout"),          # ObjV stands for PF
    (A2, np.asfortranarray(np.ones((3, 2))), False, "layout"),
    (A2, np.empty((0, 2)), False, "rows"),
])
def test_hv_messages(ObjV, PF, par, key):
    raises_message(HV, ObjV, PF, par, message=HV_MSG[key])


def test_hv_host_errors():
    with pytest.raises(IndexError):
        HV(np.ones(2), A2)
    with pytest.raises(ValueError, match="wrong number of dimensions"):
        HV(np.ones((3, 2, 2)), A2)
    with pytest.raises(AttributeError):
        HV([[1.0, 2.0]])


def staircase(points):
    """The exact area dominated by 2-D points below (1, 1)."""
    pts = sorted(points)
    area, best = 0.0, 1.0
    for x, y in pts:
        if y < best:
            area += (1 - x) * (best - y)
            best = y
    return area


@pytest.mark.parametrize("ObjV, PF", [
    (m([0.5, 0.5]), None),
    (m([0.25, 0.75], [0.75, 0.25]), m([1.0, 1.0])),
    (m([0.5, 0.5], [1.2, 0.1]), m([1.0, 1.0])),
    (m([-0.5, 0.5], [0.5, -0.25]), m([1.0, 1.0])),
    (m([0.1, 0.2, 0.3], [0.3, 0.1, 0.2], [0.2, 0.3, 0.1]), None),
    (m([0.4], [0.2]), m([0.5])),
])
def test_hv_exact_branch_is_compute_of_the_normalised_front(ObjV, PF):
    got = HV(ObjV, PF)
    assert type(got) is float
    assert got == float(hvc(normalise(ObjV, ObjV if PF is None else PF), ObjV.shape[1]))


@pytest.mark.parametrize("ObjV, PF", [
    (m([2.0, 3.0], [5.0, 7.0]), m([0.0, 0.0])),        # every row dropped
    (m([2.0, 3.0, 1.0, 1.0]), m([1.0, 1.0, 1.0, 1.0])),
    (np.empty((0, 3)), m([1.0, 1.0, 1.0])),
    (np.empty((0, 5)), None),
])
def test_hv_nothing_left(ObjV, PF):
    state = np.random.get_state()
    got = HV(ObjV, PF)
    assert got == 0.0 and type(got) is float
    after = np.random.get_state()
    assert np.array_equal(state[1], after[1]) and state[2] == after[2]


def test_hv_staircase_and_permutations():
    rng = np.random.default_rng(4)
    x = np.sort(rng.random(25))
    ObjV = np.column_stack([x, 1 - x ** 0.5])
    PF = np.ones((1, 2)) / 1.1
    want = staircase(ObjV.tolist())
    got = HV(ObjV, PF)
    assert got == pytest.approx(want, rel=1e-6) and got == float(np.float32(got))
    for _ in range(3):
        assert HV(rng.permutation(ObjV), PF) == got


def test_hv_3d_front(front3):
    PF = np.ones((1, 3)) / 1.1
    got = HV(front3, PF)
    assert got == pytest.approx(exact_volume(normalise(front3, PF)), rel=1e-6)
    assert got == float(np.float32(got))
    rng = np.random.default_rng(0)
    for _ in range(3):
        assert HV(rng.permutation(front3), PF) == got


def test_hv_arguments_unchanged_and_defaults():
    ObjV = np.array([[3.0, 1.0], [1.0, 2.0]])
    before = ObjV.copy()
    assert HV(ObjV) == HV(ObjV, ObjV.copy()) == HV(np.asfortranarray(ObjV), ObjV)
    assert HV(ObjV.astype(np.int32), ObjV) == HV(ObjV)
    assert np.array_equal(ObjV, before)


@pytest.mark.parametrize("M", [1, 2, 3])
def test_hv_exact_branch_draws_nothing(M):
    rng = np.random.default_rng(M)
    ObjV = rng.random((10, M))
    state = np.random.get_state()
    HV(ObjV)
    after = np.random.get_state()
    assert np.array_equal(state[1], after[1]) and state[2] == after[2]


_R = np.random.default_rng(8)


@pytest.mark.parametrize("ObjV, PF", [
    (_R.random((12, 4)), None),
    (_R.random((7, 6)) - 0.2, None),
    (_R.random((9, 4)), _R.random((3, 4))),
    # a normalised value of exactly 1 keeps its row, one step above drops it
    (m([1.1, 0.0, 0.0, 0.0], [0.55, 0.55, 0.55, 0.55]), m([1.0, 1.0, 1.0, 1.0])),
    (m([np.nextafter(1.1, 2), 0.0, 0.0, 0.0], [0.55, 0.55, 0.55, 0.55]), m([1.0, 1.0, 1.0, 1.0])),
    # a column whose bounds meet: 0 / 0 keeps its row (NaN), 0.5 / 0 drops it
    (m([0.0, 0.2, 0.3, 0.4], [0.5, 0.1, 0.1, 0.1]), m([0.0, 1.0, 1.0, 1.0])),
])
def test_hv_monte_carlo_replay(ObjV, PF, seeded, crand):
    M = ObjV.shape[1]
    delta = seeded(M)
    with np.errstate(all="ignore"):
        got = HV(ObjV, PF)
        want = monte_ref(normalise(ObjV, ObjV if PF is None else PF), delta, crand)
    assert same(got, want)
    # the C generator is left after the SampleNum x M draws
    assert crand.rand() == crand.seq(delta, SAMPLES * M + 1)[-1]
    seeded(M)
    with np.errstate(all="ignore"):
        assert same(HV(ObjV, PF, False), got)


def test_hv_monte_carlo_one_point(seeded):
    x = np.array([[0.2, 0.5, 0.1, 0.7]])
    seeded(1)
    z = x / (1.1 * x)
    assert HV(x) == float(np.prod(1 - z))


PARALLEL_MONTE = """
import ctypes, numpy as np
from orvalin.core.indicator import HV
libc = ctypes.CDLL(None)
rng = np.random.default_rng(11)
ObjV = rng.random((9, 5))
np.random.seed(3)
delta = int(np.random.randint(2, 2147483647))
np.random.seed(3)
got = HV(ObjV, None, True)
K, M = ObjV.shape
X = ObjV / (1.1 * ObjV.max(0))
front = X[(X <= 1).all(1)]
libc.srand(delta + M - 1)
r = np.array([libc.rand() for _ in range(100000 * M)], float).reshape(100000, M)
fmins = front.min(0)
S = fmins + (r * (1.0 - fmins)) / 2.0 ** 31
hit = np.zeros(100000, bool)
for p in front:
    hit |= (S >= p).all(1)
V = 1.0
for f in fmins:
    V *= 1.0 - f
print(got == (1.0 - (100000 - hit.sum()) / 100000) * V)
"""


def test_hv_parallel_monte_carlo_one_thread(run_threads):
    assert run_threads(PARALLEL_MONTE, 1).split() == [b"True"]


COSINE_TEAM_CODE = """
import os
import numpy as np
from orvalin.core.gapmatrix import gapmatrix

def threads():
    return len(os.listdir("/proc/self/task"))

A = np.random.default_rng(0).random((400, 3))
B = A[:250].copy()
for metric in ("cosine", "cosine_similarity"):
    gapmatrix(A, B, metric, False)  # whatever threads NumPy's product starts
before = threads()
for metric in ("cosine", "cosine_similarity"):
    gapmatrix(A, A, metric, True)
    gapmatrix(A, B, metric, True)
cosine = threads()
gapmatrix(A, B, "euclidean", True)
print(before, cosine, threads())
"""


def test_gapmatrix_cosine_opens_no_team_around_numpy(run_threads):
    # the cosine metrics' own steps run on the calling thread, so no OpenMP team is left
    # spinning beside NumPy's (threaded) matrix product; the Euclidean kernel does open one
    assert_no_team_beside_numpy(run_threads, COSINE_TEAM_CODE)


@pytest.mark.parametrize("threads", [2, 3])
def test_hv_parallel_monte_carlo_counts_every_sample(run_threads, threads):
    # the samples split among threads: each is counted once, whatever the split
    code = PARALLEL_MONTE.replace("rng.random((9, 5))", "np.round(rng.random((150, 5)) * 6) / 6")
    assert run_threads(code, threads).split() == [b"True"]


@pytest.mark.parametrize("ObjV", [
    _R.random((300, 5)),                       # many rows
    np.round(_R.random((80, 4)) * 3) / 3,      # ties and duplicates
    np.vstack([_R.random((40, 4)), np.full((2, 4), 0.5), _R.random((5, 4)) * 0.01]),
])
def test_hv_monte_carlo_many_rows(ObjV, seeded, crand):
    delta = seeded(4)
    got = HV(ObjV)
    assert got == monte_ref(normalise(ObjV, ObjV), delta, crand)


THREAD_CODE = """
import numpy as np
from orvalin.core.gapmatrix import gapmatrix
from orvalin.core.indicator import GD, IGD, HV, Spacing
rng = np.random.default_rng(5)
A, B = rng.random((101, 3)), rng.random((67, 3))
out = []
for par in (False, True):
    for metric in ("euclidean", "cityblock", "cosine", "cosine_similarity"):
        out += [gapmatrix(A, B, metric, par), gapmatrix(A, A, metric, par)]
    out += [np.float64(GD(A, B, None, par)), np.float64(IGD(A, B, par)), Spacing(A, None, par)]
    out += [np.float64(HV(A[:, :2].copy(), None, par)), np.float64(HV(A, B, par))]
    np.random.seed(1)
    out.append(np.float64(HV(np.hstack([A, B[:1].repeat(101, 0)]), None, False)))
half = len(out) // 2
assert all(np.array_equal(a, b, equal_nan=True) for a, b in zip(out[:half], out[half:]))
print(b"".join(np.asarray(a).tobytes() for a in out).hex())
"""


def test_same_results_for_any_thread_count(run_threads):
    outputs = {n: run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(set(outputs.values())) == 1


COSINE_BLAS_CODE = """
import math
import numpy as np
from orvalin.core.gapmatrix import gapmatrix

def norm(row):  # the root of the squares summed in order, one plain running sum
    total = 0.0
    for x in row:
        total += x * x
    return math.sqrt(total)

def unit(X):  # each row over its norm
    return np.array([[v / norm(row) for v in row] for row in X.tolist()])

rng = np.random.default_rng(6)
A, B = rng.random((300, 7)), rng.random((200, 7))
U = unit(A)
C = U @ unit(B).T
S = U @ U.T  # one array with its own transpose: NumPy's symmetric product
ok = []
for par in (False, True):
    ok += [np.array_equal(gapmatrix(A, B, "cosine_similarity", par), C),
           np.array_equal(gapmatrix(A, B, "cosine", par), 1 - C),
           np.array_equal(gapmatrix(A, A, "cosine_similarity", par), S)]
print(ok)
"""


@pytest.mark.parametrize("blas_threads", ["1", "3"])
def test_gapmatrix_cosine_is_numpys_product(blas_threads):
    # the cosine metrics' bits are those of NumPy's matrix product of the unit rows, so they
    # follow NumPy's BLAS thread count rather than OMP_NUM_THREADS
    env = dict(os.environ, OPENBLAS_NUM_THREADS=blas_threads, OMP_NUM_THREADS="2")
    code, out, err = run_child(COSINE_BLAS_CODE, 60, env)
    assert code == 0, err
    assert out.split() == ["[True,"] + ["True,"] * 4 + ["True]"]


# ---------------------------------------------------------------- the classes

def hvc(rows, M):
    return ind.HyperVolume(np.array(rows, dtype=float)).compute(M)


@pytest.mark.parametrize("rows, M, want", [
    ([[0.25], [0.5]], 1, 0.75),
    ([[0.5, 0.5]], 2, 0.25),
    ([[0.25, 0.75], [0.75, 0.25]], 2, 0.3125),
    ([[0.5, 0.5], [0.5, 0.5]], 2, 0.25),
    ([[0.25, 0.25], [0.5, 0.5]], 2, 0.5625),
    ([[0.5, 0.5], [1.2, 0.1]], 2, 0.25),
    ([[1.0, 0.5]], 2, 0.0),
    ([[0.1, 0.6], [0.4, 0.3], [0.7, 0.05], [0.2, 0.2]], 2, 0.7250000238418579),
    ([[0.1, 0.2, 0.3], [0.3, 0.1, 0.2], [0.2, 0.3, 0.1], [0.15, 0.15, 0.5]], 3,
     0.6827499866485596),
    ([[0.5, 0.5, 0.5]], 3, 0.125),
    ([[0.25, 0.5, 0.5], [0.5, 0.25, 0.5]], 3, 0.25),
    ([[0.25, 0.25, 0.25], [0.5, 0.5, 0.5]], 3, 0.421875),
    ([[0.5, 0.5, 0.5], [0.25, 0.25, 0.25]], 3, 0.421875),
    ([[0.5, 0.5, 1.0]], 3, 0.0),
    ([[0.1, 0.2, 0.3, 0.4], [0.4, 0.3, 0.2, 0.1]], 4, 0.4284000098705292),
    # a coordinate past M - 1 is not measured but still drops its row
    ([[0.5, 0.5, 2.0], [0.75, 0.25, 0.5]], 2, 0.1875),
    ([[0.5, 0.5, 0.5], [0.25, 0.25, 1.5]], 1, 0.5),
])
def test_compute_worked_values(rows, M, want):
    got = hvc(rows, M)
    assert got == want
    assert type(got) is (np.float64 if M == 1 else float)


def test_compute_keeps_lists_and_orders_ties():
    h = ind.HyperVolume(m([0.5, 0.2], [0.3, 0.2]))
    h.compute(2)
    ml = h.list
    first1 = ml.sentinel.next[1]
    assert first1.cargo.tolist() == [0.3 - 1, 0.2 - 1]
    for d in range(2):
        assert ml.getLength(d) == 2
        assert ml.sentinel.next[d].cargo[d] == min(n.cargo[d] for n in (first1, first1.next[1]))
    h = ind.HyperVolume(m([0.3, 0.2], [0.3, 0.2]))
    h.compute(2)
    a = h.list.sentinel.next[1]
    assert a is h.list.sentinel.next[0] and a.next[1] is a.next[0]
    assert h.hvRecursive(2, 0, []) == 0.0 and ind.HyperVolume.hvRecursive(h, 0, 0, []) == 0.0


_A = [0.247, 0.6881, 0.7197, 0.0474, 0.7105]


def tied_fronts():
    """Fronts of four to six objectives with duplicate rows, shared coordinates and dominated
    rows: coarse grids, and rows copied (whole or in one coordinate) or pushed up from others."""
    rng = np.random.default_rng(21)
    for M, n in ((4, 12), (4, 16), (5, 6), (5, 10), (6, 5), (6, 7)):
        for steps in (2, 4, 8, 10000):
            for _ in range(4):
                X = np.round(rng.random((n, M)) * steps) / steps
                for _ in range(n):
                    i, j = rng.integers(0, n, 2)
                    kind = rng.random()
                    if kind < 0.3:
                        X[i] = X[j]
                    elif kind < 0.6:
                        c = rng.integers(0, M)
                        X[i, c] = X[j, c]
                    else:
                        X[i] = np.minimum(1, X[j] + (rng.random(M) < 0.5) / steps)
                yield X


EXACT_CASES = [
    # rounding the bound to single precision went up past a tied coordinate
    (m(_A, [0.1522, 0.0861, 0.1218, 0.4419, 0.4964], _A, _A,
       [0.6871, 0.8706, 0.588, 0.0083, 0.4204]), 5),
    (m([.35, .25, .84, .59], [.92, .53, .84, .29], [.92, .53, .84, .29]), 4),
    # a mark set at level 3 was honoured at level 2, where its dominating row comes later
    (m([.25, .25, .5, .25], [0, .5, .75, .75], [.25, .25, .5, 0]), 4),
    (m([.5, .5, .5, .5, .5, .5], [.5, .5, .5, .5, .5, .5], [.25, .75, .5, .5, .5, .25]), 6),
    (m([0.1, 0.2, 0.3, 0.4], [0.4, 0.3, 0.2, 0.1], [1.0, 0.0, 0.0, 0.0], [1.2, 0, 0, 0]), 4),
    # three points, each front wrong when either of the two mends above is undone alone
    (m([0.1, 0.9, 0.3, 0.5], [0.4, 0.7, 0.3, 0.7], [0.7, 0.9, 0.2, 0.6]), 4),
    (m([0.2, 0.9, 0.8, 0.9], [0.2, 0.9, 0.8, 0.5], [0.1, 0.6, 0.9, 0.9]), 4),
]


def through_classes(X):
    """A HyperVolume whose sweep runs through the classes' methods: the instance's own
    hvRecursive (the class's) shadows the method, so the native sweep cannot stand in."""
    h = ind.HyperVolume(X)
    h.hvRecursive = functools.partial(ind.HyperVolume.hvRecursive, h)
    return h


@pytest.mark.parametrize("X, M", EXACT_CASES + [(X, X.shape[1]) for X in tied_fronts()])
def test_compute_exact_from_four_objectives(X, M):
    got = hvc(X, M)
    assert type(got) is float and got == float(np.float32(got))
    assert got == pytest.approx(exact_volume(X), rel=2e-6, abs=1e-9)
    assert through_classes(X).compute(M) == got


@pytest.mark.parametrize("X, volume", [(EXACT_CASES[-2][0], 0.0579),
                                       (EXACT_CASES[-1][0], 0.0108)])
def test_exact_volume_of_three_points(X, volume):
    """The cell-counting oracle on the two three-point fronts agrees with inclusion and
    exclusion of the points' boxes (each box's measure the product of 1 - the largest
    coordinate of the points it is shared by)."""
    by_boxes = sum((-1) ** (r + 1) * np.prod(1 - np.max(group, axis=0))
                   for r in range(1, len(X) + 1) for group in itertools.combinations(X, r))
    assert by_boxes == pytest.approx(volume, abs=1e-15)
    assert exact_volume(X) == pytest.approx(volume, abs=1e-15)


def sweep_state(h):
    """Everything compute leaves in h.list: per node (sentinel first, then list 0's order) its
    attributes in order, cargo, links as positions, and working fields with their types."""
    S = h.list.sentinel
    nodes, n = [S], S.next[0]
    while n is not S:
        nodes.append(n)
        n = n.next[0]
    at = {id(x): k for k, x in enumerate(nodes)}
    fields = [list(vars(h.list)), h.list.numberLists]
    for x in nodes:
        fields.append((list(vars(x)), None if x.cargo is None else x.cargo.tobytes(),
                       [at[id(y)] for y in x.next], [at[id(y)] for y in x.prev],
                       type(x.ignore), x.ignore,
                       [(type(v), np.float64(v).tobytes()) for v in x.area + x.volume]))
    return fields


def sweep_fronts():
    rng = np.random.default_rng(31)
    for M, n in ((2, 30), (3, 30), (4, 25), (4, 40), (5, 18), (6, 9)):
        for steps in (2, 4, 8, None):
            for _ in range(3):
                X = rng.random((n, M))
                if steps:
                    X = np.round(X * steps) / steps
                for _ in range(n // 3):
                    i, j = rng.integers(0, n, 2)
                    X[i] = X[j]
                yield X
    x = np.abs(rng.standard_normal((60, 4))) + 1e-3
    yield 0.9 * x / np.linalg.norm(x, axis=1, keepdims=True)


@pytest.mark.parametrize("X", list(sweep_fronts()))
def test_compute_native_sweep_is_the_class_path(X):
    M = X.shape[1]
    fast, slow = ind.HyperVolume(X), through_classes(X)
    a, b = fast.compute(M), slow.compute(M)
    assert type(a) is type(b) and np.float64(a).tobytes() == np.float64(b).tobytes()
    assert sweep_state(fast) == sweep_state(slow)


def test_compute_takes_the_native_sweep():
    X = np.round(np.random.default_rng(32).random((60, 5)) * 16) / 16

    def best(make):
        times = []
        for _ in range(3):
            h = make(X)
            start = time.perf_counter()
            h.compute(5)
            times.append(time.perf_counter() - start)
        return min(times)

    assert best(ind.HyperVolume) * 10 < best(through_classes)


def test_compute_calls_methods_replaced_on_the_instance():
    calls = []
    h = ind.HyperVolume(m([0.5, 0.5, 0.5, 0.5], [0.25, 0.75, 0.5, 0.5]))

    def preProcess(front, M):
        calls.append(len(front))
        return ind.HyperVolume.preProcess(h, front, M)

    h.preProcess = preProcess
    assert h.compute(4) == hvc(h.ObjV, 4) and calls == [2]


@pytest.mark.parametrize("ObjV", [[], m([1.5, 0.2], [0.1, 2.0])])
def test_compute_nothing_kept(ObjV):
    h = ind.HyperVolume(ObjV)
    got = h.compute(2)
    assert got == 0 and type(got) is int and h.list == []


def test_compute_keeping_nothing_leaves_the_last_list():
    X = m([0.5, 0.5])
    h = ind.HyperVolume(X)
    assert h.compute(2) == 0.25
    kept = h.list
    X[0, 0] = 1.5  # the stored array itself: now no row is kept
    got = h.compute(2)
    assert got == 0 and type(got) is int and h.list is kept
    X[0, 0] = 0.5
    assert h.compute(2) == 0.25 and isinstance(h.list, ind.MultiList) and h.list is not kept


@pytest.mark.parametrize("ObjV, M, kind, text", [
    ([None], 2, TypeError, "Cannot convert NoneType to numpy.ndarray"),
    ([[0.1, 0.2]], 2, TypeError, "Cannot convert list to numpy.ndarray"),
    ([np.array([1, 0])], 2, ValueError, None),
    ([np.ones((1, 2)) / 2], 2, ValueError, None),
    (m([0.5, 0.5]), 0, IndexError, None),
    (m([0.5, 0.5]), 3, IndexError, None),
    (m([0.5, 0.5]), "2", TypeError, "an integer is required"),
    (m([0.5, 0.5]), 2 ** 31, OverflowError, "value too large to convert to int"),
    (5, 2, TypeError, None),
])
def test_compute_host_errors(ObjV, M, kind, text):
    with pytest.raises(kind) as info:
        ind.HyperVolume(ObjV).compute(M)
    if text:
        assert str(info.value) == text


@pytest.mark.parametrize("M", [4, 10**7, 2**31 - 1])
def test_compute_beyond_the_rows_fails_before_making_nodes(M):
    """M past the rows' length: NumPy's IndexError of the first missing coordinate, as the
    classes' sort by that coordinate raises it, before anything of M entries is made."""
    with pytest.raises(IndexError) as numpy_error:
        np.full(3, -0.5)[3]
    X = np.full((3, 3), 0.5)
    with pytest.raises(IndexError) as classes:
        through_classes(X).compute(4)
    assert str(classes.value) == str(numpy_error.value)
    tracemalloc.start()
    try:
        with pytest.raises(IndexError) as info:
            ind.HyperVolume(X).compute(M)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert str(info.value) == str(numpy_error.value)
    assert peak < 100_000


def test_compute_converts_M_and_reads_strided_rows():
    X = np.ones((3, 4)) * 0.5
    X[1, 1] = 3.0
    assert hvc(X[:, ::2], 2.9) == 0.25  # strided rows; a float M truncates
    assert ind.HyperVolume(X[:, :2]).compute(True) == 0.5


def test_node_fields():
    n = ind.Node(3)
    assert (n.cargo, n.next, n.prev, n.ignore, n.area, n.volume) == (
        None, [None] * 3, [None] * 3, 0, [0.0] * 3, [0.0] * 3)
    assert str(n) == "None" and len({id(n.next), id(n.prev), id(n.area), id(n.volume)}) == 4
    assert list(vars(n)) == ["cargo", "next", "prev", "ignore", "area", "volume"]
    for length, size in ((0, 0), (-2, 0), (2.9, 2)):
        assert len(ind.Node(length, cargo=7).next) == size
    assert str(ind.Node(1, np.array([1.0, 2.0]))) == str(np.array([1.0, 2.0]))


@pytest.mark.parametrize("a, b, lt, gt", [
    ([1.0, 2.0], [2.0, 3.0], True, False),
    ([1.0, 3.0], [2.0, 3.0], False, False),
    ([1.0, 3.0], [1.0, 3.0], False, False),
])
def test_node_order(a, b, lt, gt):
    x, y = ind.Node(2, np.array(a)), ind.Node(2, np.array(b))
    assert (x < y, y < x) == (lt, gt)


@pytest.mark.parametrize("a, b", [(1.0, 2.0), ([1], [2]), (None, None)])
def test_node_order_needs_arrays(a, b):
    with pytest.raises(TypeError):
        ind.Node(1, a) < ind.Node(1, b)


def linked(ml, i):
    out, node = [], ml.sentinel.next[i]
    while node is not ml.sentinel:
        out.append(node)
        node = node.next[i]
    return out


def test_multilist_empty():
    ml = ind.MultiList(2)
    assert len(ml) == 2 and ml.numberLists == 2 and str(ml) == "[]\n[]\n"
    assert ml.sentinel.next == [ml.sentinel] * 2 and ml.sentinel.prev == [ml.sentinel] * 2
    assert ml.getLength(0) == 0
    none = ind.MultiList(0)
    assert str(none) == "" and len(none) == 0 and not none
    with pytest.raises(ValueError):
        len(ind.MultiList(-1))


@pytest.mark.parametrize("fill", ["append", "extend", "extend_tuple"])
def test_multilist_append_extend(fill):
    ml = ind.MultiList(2)
    a, b = ind.Node(2, 1), ind.Node(2, 2)
    if fill == "append":
        ml.append(a, 0)
        ml.append(b, 0)
    else:
        ml.extend([a, b] if fill == "extend" else (a, b), 0)
    s = ml.sentinel
    assert linked(ml, 0) == [a, b] and linked(ml, 1) == []
    assert (s.next[0], s.prev[0], a.prev[0], b.next[0]) == (a, b, s, s)
    assert ml.getLength(0) == 2 and ml.getLength(-2) == 2 and ml.getLength(-1) == 0
    assert str(ml) == "['1', '2']\n[]\n"


def three_lists():
    ml = ind.MultiList(3)
    nodes = [ind.Node(3, np.array(c)) for c in ([0.5, 0.1, 0.7], [0.1, 20.0, 0.2],
                                                 [0.3, 0.4, 0.5])]
    for i in range(3):
        ml.extend(nodes, i)
    return ml, nodes


def test_multilist_remove_reinsert():
    ml, nodes = three_lists()
    x = nodes[1]
    links = (list(x.next), list(x.prev))
    bounds = [10.0, 10.0, 10.0]
    assert ml.remove(x, 2, bounds) is x
    assert [linked(ml, i) for i in range(3)] == [[nodes[0], nodes[2]]] * 2 + [nodes]
    assert (x.next, x.prev) == links
    assert bounds == [0.10000000149011612, 10.0, 10.0]
    fresh = [10.0, 10.0, 10.0]
    assert ml.reinsert(x, 2, fresh) is None
    assert [linked(ml, i) for i in range(3)] == [nodes] * 3 and fresh == bounds
    assert ml.remove(x, 0, fresh) is x and [linked(ml, i) for i in range(3)] == [nodes] * 3


@pytest.mark.parametrize("coordinate, bound, want", [
    (-1e300, -1.0e308, -INF), (-1e300, 0.0, -INF), (-1.0, -1.0e308, -1.0e308),
    (NAN, 5.0, 5.0), (1.0, NAN, NAN)])
def test_multilist_bounds(coordinate, bound, want):
    ml = ind.MultiList(2)
    x = ind.Node(2, np.array([coordinate, 0.0]))
    ml.extend([x], 0)
    bounds = [bound, 3.0]
    ml.remove(x, 1, bounds)
    assert same(bounds[0], want) and bounds[1] == 3.0


def test_multilist_host_errors():
    ml, nodes = three_lists()
    with pytest.raises(IndexError):
        ml.remove(nodes[0], 4, [0.0] * 4)
    with pytest.raises(TypeError, match="an integer is required"):
        ml.getLength("0")
    with pytest.raises(OverflowError, match="value too large to convert to int"):
        ml.append(nodes[0], -2 ** 31 - 1)
    with pytest.raises(TypeError):
        ind.MultiList()


def test_classes_are_plain_module_classes():
    for cls in (ind.HyperVolume, ind.Node, ind.MultiList):
        assert cls.__module__ == "indicator" and cls.__qualname__ == cls.__name__
        assert cls.__bases__ == (object,)

    class Tagged(ind.MultiList):
        def getLength(self, i):
            return -1

    t = Tagged(1)
    t.extra = 1
    assert t.getLength(0) == -1 and vars(t)["extra"] == 1
    h = ind.HyperVolume(m([0.5, 0.5]))
    h.list = "replaced"
    assert h.compute(2) == 0.25 and isinstance(h.list, ind.MultiList)


@contextlib.contextmanager
def rebound(cls, name, counter):
    """cls.<name> replaced by a wrapper that counts its calls; the original put back after."""
    original = cls.__dict__[name]

    def wrapper(*args, **kwargs):
        counter.append(name)
        return original.__func__(*args, **kwargs)

    setattr(cls, name, wrapper)
    try:
        yield
    finally:
        setattr(cls, name, original)


def random_fronts():
    rng = np.random.default_rng(12)
    for M in (1, 2, 3):
        for n in (1, 2, 5, 40):
            X = rng.random((n, M))
            yield X
            yield np.round(X * 4) / 4  # ties, duplicates and dominated rows
    yield rng.random((120, 3))
    yield np.round(rng.random((120, 3)) * 8) / 8  # many ties across the sorted runs


@pytest.mark.parametrize("cls, name", [
    (ind.HyperVolume, "compute"), (ind.HyperVolume, "hvRecursive"),
    (ind.HyperVolume, "sortByDimension"), (ind.HyperVolume, "preProcess"),
    (ind.MultiList, "remove"), (ind.MultiList, "reinsert"), (ind.MultiList, "extend"),
    (ind.Node, "__init__"), (ind.Node, "__lt__")])
def test_native_sweep_equals_class_path(cls, name):
    fronts = list(random_fronts())
    fast = [HV(X, None, par) for X in fronts for par in (False, True)]
    calls = []
    with rebound(cls, name, calls):
        slow = [HV(X, None, par) for X in fronts for par in (False, True)]
    assert calls and np.array_equal(fast, slow, equal_nan=True)
    calls.clear()
    HV(fronts[-1])
    assert not calls


def test_replaced_module_class_takes_the_class_path(monkeypatch):
    made = []

    class Counting(ind.HyperVolume):
        def __init__(self, ObjV):
            made.append(1)
            super().__init__(ObjV)

    X = np.random.default_rng(6).random((20, 3))
    want = HV(X)
    monkeypatch.setattr(ind, "HyperVolume", Counting)
    assert HV(X) == want and made == [1]


def another_indicator():
    """A second module object of indicator, made by importing it again; sys.modules and the
    package keep the first one, so the caller holds the only reference to the new one."""
    import orvalin.core as package
    name = "orvalin.core.indicator"
    first = sys.modules[name]
    del sys.modules[name]
    try:
        second = importlib.import_module(name)
    finally:
        sys.modules[name] = first
        package.indicator = first
    assert second is not first
    return second


def node_reads(module, call):
    """call()'s result and how often it read the global `Node` of the module object: the
    classes' path makes one Node through it for every point, the native sweep none."""
    reads = []

    class Watching(types.ModuleType):
        def __getattribute__(self, key):
            if key == "Node":
                reads.append(key)
            return super().__getattribute__(key)

    module.__class__ = Watching
    try:
        got = call()
    finally:
        module.__class__ = types.ModuleType
    return got, len(reads)


ROUTED = np.random.default_rng(35).random((40, 3))


def routed(module, how):
    """How a module object measures ROUTED: by HV or by HyperVolume.compute of its front."""
    if how == "HV":
        return lambda: module.HV(ROUTED)
    h = module.HyperVolume(ROUTED)
    return lambda: h.compute(3)


@pytest.mark.parametrize("how", ["HV", "compute"])
@pytest.mark.parametrize("which", ["first", "second"])
def test_native_path_survives_a_second_module_object(how, which):
    modules = {"first": ind, "second": another_indicator()}
    module = modules[which]
    fast, fast_reads = node_reads(module, routed(module, how))
    with rebound(module.HyperVolume, "hvRecursive", []):
        slow, slow_reads = node_reads(module, routed(module, how))
    assert fast == slow
    assert fast_reads < len(ROUTED) <= slow_reads


@pytest.mark.parametrize("change", ["class", "method"])
@pytest.mark.parametrize("changed", ["first", "second"])
def test_each_module_object_keeps_its_own_state(changed, change, monkeypatch):
    modules = {"first": ind, "second": another_indicator()}
    for module in modules.values():
        assert type(module.MultiList(2).sentinel) is module.Node
    for name in ("HyperVolume", "Node", "MultiList"):
        assert getattr(modules["first"], name) is not getattr(modules["second"], name)
    module = modules[changed]
    other = modules["second" if changed == "first" else "first"]
    want = {how: routed(module, how)() for how in ("HV", "compute")}
    with contextlib.ExitStack() as stack:
        if change == "class":
            monkeypatch.setattr(module, "MultiList", type("MultiList", (module.MultiList,), {}))
        else:
            stack.enter_context(rebound(module.MultiList, "reinsert", []))
        for how in ("HV", "compute"):
            got, reads = node_reads(module, routed(module, how))
            assert got == want[how] and reads >= len(ROUTED)
            got, reads = node_reads(other, routed(other, how))
            assert got == want[how] and reads < len(ROUTED)


def test_a_dropped_module_object_is_freed():
    second = another_indicator()
    want = second.HV(ROUTED)
    h = second.HyperVolume(ROUTED)
    h.compute(3)
    gone = weakref.ref(second)
    del second, h
    gc.collect()
    assert gone() is None
    got, reads = node_reads(ind, lambda: ind.HV(ROUTED))
    assert got == want and reads < len(ROUTED)
