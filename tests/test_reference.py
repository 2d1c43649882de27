"""Reference points and reference-guided selection: spawnspread and comb (the other reference
points are in test_ideal.py), nichechoose and cos_simularity, guidechoose and its cosine
helpers."""
import itertools
import math
import warnings

import numpy as np
import pytest

from orvalin.core import guidechoose, nichechoose, spawnspread

from helpers import (PARALLEL_TEXT, assert_no_team_beside_numpy, error_message, header_probe,
                     raises_message)

NAN, INF = float("nan"), float("inf")

spread, comb = spawnspread.spawnspread, spawnspread.comb
niche, cos_simularity = nichechoose.nichechoose, nichechoose.cos_simularity
guide, cos_gap = guidechoose.guidechoose, guidechoose.cos_gapmatrix
cos_self = guidechoose.cos_simularity_self_and_modify_the_eye_elements


def m(*rows, dtype=float):
    return np.array(rows, dtype=dtype)


def same(a, b):
    """Equal arrays of one dtype and shape, NaN with NaN."""
    a, b = np.asarray(a), np.asarray(b)
    assert a.dtype == b.dtype and a.shape == b.shape, (a.dtype, a.shape, b.dtype, b.shape)
    assert np.array_equal(a, b, equal_nan=a.dtype.kind == "f"), (a, b)


def state_unchanged(before):
    after = np.random.get_state()
    return after[2] == before[2] and np.array_equal(after[1], before[1])


# ---------------------------------------------------------------- spawnspread: reference

def search(Dim, H, budget):
    """The size search in plain host arithmetic: exact factorials, LHS a float."""
    LHS = math.factorial(H + Dim - 1) / math.factorial(H)
    RHS = budget * math.factorial(Dim - 1)
    while LHS <= RHS:
        H += 1
        LHS = LHS * (H + Dim - 1)
        LHS = LHS / H
    return H - 1


def lattice(H, Dim):
    c = np.array(list(itertools.combinations(range(H + Dim - 1), Dim - 1)))
    b = c - np.arange(Dim - 1)
    column = np.zeros((len(b), 1), dtype=b.dtype)
    return (np.hstack([b, column + H]) - np.hstack([column, b])) / H


def spread_reference(Dim, NUM=None, Div=None):
    if Div is not None:
        H1 = Div
        NUM = round(math.factorial(H1 + Dim - 1) / (math.factorial(Dim - 1) * math.factorial(H1)))
    else:
        H1 = max(search(Dim, 1, NUM), 1)
    Point = lattice(H1, Dim)
    if H1 < Dim:
        combH1 = round(math.factorial(H1 + Dim - 1)
                       / (math.factorial(Dim - 1) * math.factorial(H1)))
        H2 = search(Dim, 0, NUM - combH1)
        if H2 > 0:
            Point = np.vstack([Point, lattice(H2, Dim) / 2 + 1 / (2 * Dim)])
    Point[Point < 1e-6] = 1e-6
    return Point, Point.shape[0]


E = 1e-6


@pytest.mark.parametrize("args, rows", [
    ((3, None, 2), [[E, E, 1], [E, .5, .5], [E, 1, E], [.5, E, .5], [.5, .5, E], [1, E, E]]),
    ((3, 9), [[E, E, 1], [E, .5, .5], [E, 1, E], [.5, E, .5], [.5, .5, E], [1, E, E],
              [1 / 6, 1 / 6, 2 / 3], [1 / 6, 2 / 3, 1 / 6], [2 / 3, 1 / 6, 1 / 6]]),
    ((3, 5), [[E, E, 1], [E, 1, E], [1, E, E]]),
    ((4, 4), [[E, E, E, 1], [E, E, 1, E], [E, 1, E, E], [1, E, E, E]]),
    ((4, None, 1), [[E, E, E, 1], [E, E, 1, E], [E, 1, E, E], [1, E, E, E]]),
])
def test_spread_worked_tables(args, rows):
    Point, Sizes = spread(*args)
    assert type(Point) is np.ndarray and Point.dtype == np.float64
    assert Sizes == len(rows) and type(Sizes) is int
    np.testing.assert_allclose(Point, rows, rtol=1e-15, atol=0)


@pytest.mark.parametrize("args, sizes", [
    ((3, 100), 91), ((5, 100), 85), ((8, 100), 72), ((3, None, 12), 91), ((3, 91), 91),
    # the common layered designs
    ((3, None, 12), 91), ((5, None, 6), 210), ((8, None, 3), 120), ((10, None, 3), 220),
    ((15, None, 2), 120), ((8, 156), 156), ((10, 275), 275), ((15, 135), 135),
])
def test_spread_sizes_of_common_designs(args, sizes):
    Point, Sizes = spread(*args)
    assert Sizes == sizes == Point.shape[0] and Point.shape[1] == args[0]
    same((Point, Sizes)[0], spread_reference(*args)[0])


@pytest.mark.parametrize("Dim", range(2, 11))
def test_spread_equals_the_stated_construction(Dim):
    for NUM in sorted({Dim, Dim + 1, 2 * Dim, 3 * Dim + 1, 50, 97, 120, 200, 333, 1000}):
        if NUM >= Dim:
            Point, Sizes = spread(Dim, NUM)
            ref, ref_sizes = spread_reference(Dim, NUM)
            same(Point, ref)
            assert Sizes == ref_sizes <= NUM
    for Div in range(1, 7):
        Point, Sizes = spread(Dim, Div=Div)
        same(Point, spread_reference(Dim, Div=Div)[0])
        assert Sizes == math.comb(Div + Dim - 1, Dim - 1)


@pytest.mark.parametrize("Dim, Div", [(2, 7), (3, 12), (4, 5), (6, 3), (9, 1)])
def test_spread_rows_on_the_floored_simplex(Dim, Div):
    Point, _ = spread(Dim, None, Div)
    assert Point.min() >= E
    zeros = np.isclose(Point, E, rtol=0, atol=1e-18).sum(axis=1)
    np.testing.assert_allclose(Point.sum(axis=1), 1 + E * zeros, rtol=0, atol=1e-15)
    # every row a distinct lattice point, in ascending lexicographic order
    k = np.rint(np.where(Point == E, 0, Point) * Div).astype(int)
    assert (k.sum(axis=1) == Div).all()
    assert [tuple(r) for r in k[:, :-1]] == sorted(tuple(r) for r in k[:, :-1])
    assert len({tuple(r) for r in k}) == len(k)


def test_spread_one_layer_when_factorial_rounds_up():
    # D! rounds up in double for these dimensions: the search alone would give no divisions
    rounding = [D for D in range(2, 60) if float(math.factorial(D)) > math.factorial(D)]
    assert {23, 25, 26} <= set(rounding)
    for D in rounding:
        assert search(D, 1, D) == 0
        Point, Sizes = spread(D, D)
        assert Sizes == D and not np.isnan(Point).any()
        same(Point, spread_reference(D, D)[0])


@pytest.mark.parametrize("args, expected", [
    ((1, 4), [0, 1 / 3, 2 / 3, 1]),
    ((1, None, 3), [0, 1 / 3, 2 / 3, 1]),
    ((1, None, 1), [0, 1]),
    ((1, 2), [0, 1]),
    ((1.0, 5), np.linspace(0, 1, 5)),
    ((True, None, 4), np.linspace(0, 1, 5)),
])
def test_spread_one_dimension_is_a_list(args, expected):
    got = spread(*args)
    assert type(got) is list and len(got) == 2
    column, count = got
    assert column.dtype == np.float64 and column.shape == (len(expected), 1)
    same(column, np.linspace(0, 1, len(expected)).reshape(-1, 1))
    np.testing.assert_allclose(column.ravel(), expected, rtol=1e-15)
    assert column[0, 0] == 0.0 and count == len(expected)


SPREAD_TEXT = {
    "Div": "Div must be an int number which is bigger than 0 when it it not None. "
           "(当参数Div非None时，它必须是一个大于0的int型整数。)",
    "Div_NUM": "NUM must be None when Div is not None. (当参数Div非None时，参数NUM必须为空。)",
    "NUM": "NUM must be an int number which is bigger than 0 when it it not None. "
           "(当参数NUM非None时，它必须是一个大于0的int型整数。)",
    "one": "The number of expected points must not be smaller than 2 when the dimension is 1. "
           "(当空间维数是1时，期望得到的点集大小不能小于2。)",
    "dim": "The number of expected points must not be smaller than the dimension. "
           "(期望得到的点集大小不能小于空间的维数。)",
    "none": "One of the NUM and Div must not be None. (当参数NUM和参数Div必须不能同时为空。)",
}


@pytest.mark.parametrize("args, key", [
    ((1, 1), "one"), ((4, 3), "dim"), ((3,), "none"), ((3, None, None), "none"),
    ((3, 5, 2), "Div_NUM"), ((3, 5, 0), "Div"), ((3, None, 2.0), "Div"), ((3, None, -1), "Div"),
    ((3, 5, 2.0), "Div"), ((3, None, np.int64(2)), "Div"), ((3, None, False), "Div"),
    ((3, 0), "NUM"), ((3, -2), "NUM"), ((3, 4.0), "NUM"), ((3, np.int64(5)), "NUM"),
    ((3, True), "dim"), ((1, True), "one"), (("x", 5, "y"), "Div"), ((0, 0), "NUM"),
])
def test_spread_messages_in_check_order(args, key):
    raises_message(spread, *args, message=error_message("spawnspread", SPREAD_TEXT[key]))


@pytest.mark.parametrize("args, kind", [
    ((0, 5), ValueError), ((-3, 5), ValueError), ((0, None, 2), ValueError),
    ((2.5, 5), TypeError), ((3.0, 5), TypeError), (("3", 5), TypeError),
    ((200, 300), OverflowError),
    # an outer layer coarser than the dimension asks for (Dim - 1)! in the inner search
    ((200, None, 1), OverflowError),
    # layers no machine holds
    ((3, 2**64), MemoryError), ((2, 2**62), MemoryError), ((3, None, 2**40), MemoryError),
])
def test_spread_host_errors(args, kind):
    with pytest.raises(kind):
        spread(*args)


def test_comb():
    assert comb(5, 2) == 10.0 and type(comb(5, 2)) is float
    assert comb(0, 0) == 1.0 and comb(n=7, m=7) == 1.0
    for n, k in [(100, 50), (300, 150), (1020, 510), (60, 3)]:
        # the exact coefficient rounded once
        assert comb(n, k) == math.comb(n, k) / 1
    for args in [(2, 5), (-1, 0), (3, -1)]:
        with pytest.raises(ValueError):
            comb(*args)
    with pytest.raises(OverflowError):
        comb(2000, 1000)
    assert spawnspread.comb.__doc__ is None and "Core version: 2.7" in spread.__doc__


# ---------------------------------------------------------------- cosines

def unit(A):
    """Rows over their Euclidean lengths, squares summed in order."""
    A = np.asarray(A, dtype=float)
    out, norms = np.empty_like(A), np.empty(len(A))
    with np.errstate(all="ignore"):
        for i, row in enumerate(A):
            s = 0.0
            for x in row:
                s += x * x
            norms[i] = math.sqrt(s)
            out[i] = row / norms[i]
    return out, norms


def products(U, V):
    """U @ V.T with every entry summed in index order."""
    out = np.empty((len(U), len(V)))
    for i, u in enumerate(U):
        for j, v in enumerate(V):
            s = 0.0
            for a, b in zip(u, v):
                s += a * b
            out[i, j] = s
    return out


def cosines(A, B):
    """The guide helpers' cosines: any correct product of the unit rows serves them."""
    return products(unit(A)[0], unit(B)[0])


def similarity(A, B):
    """cos_simularity as stated: NumPy's matrix product of A's unit rows with the transpose
    of B's."""
    return unit(A)[0] @ unit(B)[0].T


COSINE_INPUTS = {
    "int": (m([3, 4], [0, 2], [-1, 5], dtype=np.int32), m([1, 0], [1, 1], dtype=np.int64)),
    "float32": (m([3, 4], [0, 2], [-1, 5], dtype=np.float32), m([1, 0], [1, 1])),
    "fortran": (np.asfortranarray(m([3, 4], [0, 2], [-1, 5])), m([1, 0], [1, 1]).T.copy().T),
    "sliced": (m([3, 4, 9], [0, 2, 9], [-1, 5, 9])[:, :2], m([1, 0], [7, 7], [1, 1])[::2]),
}


@pytest.mark.parametrize("kind", COSINE_INPUTS)
def test_cosine_helpers_convert_and_leave_inputs(kind):
    A, B = COSINE_INPUTS[kind]
    kept = A.copy(), B.copy()
    plain = np.ascontiguousarray(A, dtype=float), np.ascontiguousarray(B, dtype=float)
    for parallel in (False, True, 0, 1, 2, 2.5):
        same(cos_simularity(A, B, parallel), similarity(*plain))
        C, norms = cos_gap(A, B, parallel)
        same(C, 1 - cosines(*plain))
        same(norms, unit(plain[0])[1])
        S = cosines(plain[0], plain[0])
        np.fill_diagonal(S, 0.0)
        same(cos_self(A, parallel), S)
    for a, b in zip((A, B), kept):
        same(a, b)


@pytest.mark.parametrize("shape", [(40, 7, 25), (300, 5, 91), (3, 33, 4)])
def test_cosine_similarity_is_numpys_product_of_the_unit_rows(shape):
    rows_a, dim, rows_b = shape
    rng = np.random.default_rng(dim)
    A = rng.random((rows_a, dim)) * 10.0 ** rng.integers(-3, 4, (rows_a, dim))
    B = rng.random((rows_b, dim))
    want = similarity(A, B)
    # the data tells NumPy 2's summation apart from one running sum per entry; NumPy 1.x
    # sums most of these products in order itself, the same bits by either reading
    assert (not np.array_equal(want, cosines(A, B))
            or np.lib.NumpyVersion(np.__version__) < "2.0.0")
    for parallel in (False, True):
        same(cos_simularity(A, B, parallel), want)
        same(cos_simularity(np.asfortranarray(A), np.hstack([B, B])[:, :dim], parallel), want)


def test_cosine_worked_values():
    C, norms = cos_gap(m([3, 4]), m([1, 0], [0, 2]), False)
    np.testing.assert_allclose(C, [[0.4, 0.2]], rtol=1e-15)
    same(norms, np.array([5.0]))
    np.testing.assert_allclose(cos_self(m([1, 0], [1, 1]), False),
                               [[0, math.sqrt(0.5)], [math.sqrt(0.5), 0]], rtol=1e-15)
    same(cos_self(m([2, 7]), True), m([0.0]))
    np.testing.assert_allclose(cos_simularity(m([1, 1], [-2, -2]), m([2, 2]), False),
                               [[1], [-1]], rtol=1e-15)


def test_cosine_zero_rows_and_empty_shapes():
    with np.errstate(all="ignore"):
        got = cos_simularity(m([0, 0], [1, 0]), m([1, 0], [0, 0]), False)
    assert np.isnan(got[0]).all() and np.isnan(got[:, 1]).all() and got[1, 0] == 1.0
    C, norms = cos_gap(m([0, 0], [3, 4]), m([1, 0]), True)
    assert np.isnan(C[0, 0]) and norms[0] == 0.0
    S = cos_self(m([0, 0], [3, 4]), False)
    assert S[0, 0] == 0.0 and np.isnan(S[0, 1]) and np.isnan(S[1, 0]) and S[1, 1] == 0.0
    same(cos_simularity(np.zeros((0, 3)), np.ones((2, 3)), False), np.zeros((0, 2)))
    same(cos_simularity(np.ones((2, 3)), np.zeros((0, 3)), False), np.zeros((2, 0)))
    same(cos_simularity(np.ones((2, 0)), np.ones((3, 0)), False), np.zeros((2, 3)))
    C, norms = cos_gap(np.ones((2, 0)), np.ones((3, 0)), True)
    same(C, np.ones((2, 3)))
    same(norms, np.zeros(2))
    same(cos_self(np.ones((2, 0)), False), np.zeros((2, 2)))
    C, norms = cos_gap(np.zeros((0, 2)), np.ones((3, 2)), False)
    assert C.shape == (0, 3) and norms.shape == (0,)


@pytest.mark.parametrize("call, kind", [
    (lambda: cos_simularity(m([1, 2]), m([1, 2]), None), TypeError),
    (lambda: cos_gap(m([1, 2]), m([1, 2]), None), TypeError),
    (lambda: cos_self(m([1, 2]), None), TypeError),
    (lambda: cos_simularity(m([1, 2]), m([1, 2]), "1"), TypeError),
    (lambda: cos_simularity([[1, 2]], m([1, 2]), False), AttributeError),
    (lambda: cos_gap(m([1, 2]), [[1, 2]], False), AttributeError),
    (lambda: cos_simularity(np.ones(3), m([1, 2]), False), IndexError),
    # both converted before either is measured
    (lambda: cos_simularity(np.ones(3), [[1, 2]], False), AttributeError),
    (lambda: cos_gap(np.ones(3), [[1, 2]], False), AttributeError),
    (lambda: cos_self(np.ones(3), False), IndexError),
    (lambda: cos_simularity(np.ones((2, 2, 2)), m([1, 2]), False), ValueError),
    (lambda: cos_simularity(m([1, 2]), m([1, 2, 3]), False), ValueError),
    (lambda: cos_gap(m([1, 2]), m([1, 2, 3]), True), ValueError),
    (lambda: cos_simularity(m([1, 2]), m([1, 2])), TypeError),
])
def test_cosine_helpers_host_errors(call, kind):
    with pytest.raises(kind):
        call()


def test_cosine_usage_texts():
    assert cos_simularity.__doc__ == "\n    本函数计算两个矩阵的余弦相似度。\n    "
    assert cos_gap.__doc__ == "\n    顺便返回a的norm，避免后面重复计算\n    "
    assert cos_self.__doc__ is None
    for fn in (niche, guide):
        assert fn.__doc__.endswith("Core version: 2.7")
    assert niche.__doc__.startswith(
        "nichechoose : function - 根据参考点的“入龛”个体筛选(Niche-selection based on reference points)")
    assert guide.__doc__.startswith(
        "guidechoose : function - 根据参考点引导的个体筛选(Reference points guide selection)")
    # the title the module states, in the house's "<name> : function - " form
    assert spread.__doc__.splitlines()[0] == "spawnspread : function - 创建在单位超平面内均匀分布的点集。"


# ---------------------------------------------------------------- nichechoose: reference

def scan_min(values):
    best = values[0]
    for v in values[1:]:
        if v < best:
            best = v
    return best


def scan_argmin(values):
    best, at = values[0], 0
    for k, v in enumerate(values[1:], 1):
        if v < best:
            best, at = v, k
    return at


def root(x):
    """sqrt as the C library takes it: NaN below 0."""
    return math.sqrt(x) if x >= 0 else NAN


def arccos(x):
    """acos as the C library takes it: NaN outside [-1, 1]."""
    return math.acos(x) if -1 <= x <= 1 else NAN


def crichoose_reference(NUM, N1, N2, NZ, pi, d):
    """The niching of the critical front, scanning as stated (quadratic)."""
    rho = [0] * NZ
    for i in range(N1):
        rho[pi[i]] += 1
    retired, chosen, count = [0] * NZ, [0] * N2, 0
    while count < NUM:
        available = [j for j in range(NZ) if not retired[j]]
        least = min(rho[j] for j in available)
        j = next(j for j in available if rho[j] == least)
        members = [k for k in range(N2) if pi[N1 + k] == j and not chosen[k]]
        if not members:
            retired[j] = 1
            continue
        k = members[scan_argmin([d[N1 + q] for q in members])] if rho[j] == 0 else members[0]
        chosen[k] = 1
        rho[j] += 1
        count += 1
    return chosen


def niche_reference(ObjV, levels, criLevel, needNum, refPoint, maxormins=None):
    X = np.asarray(ObjV, dtype=float)
    if maxormins is not None:
        X = np.asarray(maxormins).astype(np.int32).astype(float) * X
    if len(X) <= needNum:
        return np.arange(len(X), dtype=np.int32)
    lt, eq = levels < criLevel, levels == criLevel
    Next, Last = lt.copy(), np.where(eq)[0]
    N1, N2 = int(lt.sum()), len(Last)
    C = X[lt | eq].copy()
    N, M = C.shape
    assert N >= needNum
    C = C - np.array([scan_min(list(C[:, j])) for j in range(M)])
    with np.errstate(all="ignore"):
        table = [[max([C[i, j]] + [C[i, k] / 1e-6 for k in range(M) if k != j]) for j in range(M)]
                 for i in range(N)]
    extreme = [scan_argmin([table[i][j] for i in range(N)]) for j in range(M)]
    tmp = C[extreme]
    if np.linalg.det(tmp) == 0:
        top = np.array([max(C[:, j]) for j in range(M)])
        a = 1 / np.where(top <= 1e-6, top + 1e-6, top)
    else:
        a = np.linalg.solve(tmp, np.ones((M, 1))).reshape(M)
    C = C * a
    with np.errstate(all="ignore"):
        CM = similarity(C, refPoint)
        CM = 1 - CM * CM
        pi = [scan_argmin(list(row)) for row in CM]
        d = [root(sum(x * x for x in C[i]) * CM[i, pi[i]]) for i in range(N)]
    rows = np.where(lt | eq)[0]
    order = [r for r in range(N) if lt[rows[r]]] + [r for r in range(N) if eq[rows[r]]]
    chosen = crichoose_reference(needNum - N1, N1, N2, len(refPoint), [pi[r] for r in order],
                                 [d[r] for r in order])
    Next[Last[np.array(chosen, dtype=bool)]] = True
    return Next


def niche_case(seed, Npop=40, M=3, fronts=4, NZ=None, ties=False):
    rng = np.random.default_rng(seed)
    ObjV = rng.random((Npop, M))
    if ties:
        ObjV = np.round(ObjV * 4) / 4
    levels = rng.integers(1, fronts + 1, Npop).astype(float)
    levels[rng.random(Npop) < 0.1] = INF
    refPoint = spread(M, max(NZ or 3 * M, M))[0]
    return ObjV, levels, refPoint


def critical_front(levels, needNum):
    """The first level at which the count of rows at or below it reaches needNum."""
    for level in sorted(set(levels[np.isfinite(levels)])):
        if (levels <= level).sum() >= needNum:
            return level
    return None


@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("M, ties", [(2, False), (3, False), (3, True), (5, False), (5, True)])
def test_niche_equals_the_stated_selection(seed, M, ties):
    ObjV, levels, refPoint = niche_case(seed * 10 + M, M=M, NZ=[4, 10, 30][seed % 3], ties=ties)
    for needNum in (5, 17, 30):
        cri = critical_front(levels, needNum)
        if cri is None:
            continue
        expected = niche_reference(ObjV, levels, int(cri), needNum, refPoint)
        for parallel in (False, True) if seed < 2 else (False,):
            got = niche(ObjV, levels, int(cri), needNum, refPoint, None, parallel)
            same(got, expected)
            assert got.sum() == needNum


@pytest.mark.parametrize("refPoint", [
    m([1, 0, 0], [0, 1, 0], [0, 0, 1]),
    m([1, 1, 1]),
    m([0.2, 0.3, 0.5], [0.2, 0.3, 0.5], [0.5, 0.3, 0.2]),  # repeated reference points
])
def test_niche_degenerate_extremes_and_references(refPoint):
    # duplicate rows and a row at the ideal point: a zero determinant, intercepts from maxima
    ObjV = m([0, 0, 0], [0, 0, 0], [1, 2, 3], [1, 2, 3], [3, 1, 2], [2, 3, 1], [1, 1, 1],
             [0.5, 0.5, 2], [2, 0.5, 0.5], [0.5, 2, 0.5])
    levels = np.array([1, 1, 2, 2, 2, 2, 2, 2, 3, 3], dtype=float)
    for needNum in (3, 5, 7):
        expected = niche_reference(ObjV, levels, 2, needNum, refPoint)
        same(niche(ObjV, levels, 2, needNum, refPoint), expected)
        same(niche(ObjV, levels, 2, needNum, refPoint, None, True), expected)


def test_niche_with_maxormins_and_any_objective_layout():
    ObjV, levels, refPoint = niche_case(99, Npop=30, M=3)
    signs = np.array([1, -1, 1])
    cri = int(critical_front(levels, 12))
    expected = niche_reference(ObjV, levels, cri, 12, refPoint, signs)
    kept = ObjV.copy()
    for obj in (ObjV, np.asfortranarray(ObjV), ObjV.astype(np.float32).astype(float)):
        same(niche(obj, levels, cri, 12, refPoint, signs), niche_reference(obj, levels, cri, 12,
                                                                              refPoint, signs))
    same(niche(ObjV, levels, cri, 12, refPoint, signs.astype(float)), expected)
    same(niche(ObjV * np.array([1, -1, 1]), levels, cri, 12, refPoint),
         niche_reference(ObjV * np.array([1, -1, 1]), levels, cri, 12, refPoint))
    # 0.5 becomes 0: that objective vanishes
    same(niche(ObjV, levels, cri, 12, refPoint, np.array([0.5, 1, 1])),
         niche_reference(ObjV * np.array([0, 1, 1]), levels, cri, 12, refPoint))
    same(niche(ObjV.astype(np.int32), levels, cri, 12, refPoint),
         niche_reference(ObjV.astype(np.int32), levels, cri, 12, refPoint))
    same(ObjV, kept)


@pytest.mark.parametrize("Npop, needNum", [(3, 3), (3, 5), (0, 0), (4, 4.5), (4, 2**70)])
def test_niche_all_rows_as_indices_without_a_draw(Npop, needNum):
    before = np.random.get_state()
    got = niche(np.ones((Npop, 2)), None, None, needNum, None)
    same(got, np.arange(Npop, dtype=np.int32))
    assert state_unchanged(before)


def test_niche_draws_one_seed_and_seeds_the_c_generator(crand, seeded):
    ObjV, levels, refPoint = niche_case(5)
    cri = int(critical_front(levels, 17))
    for needNum, nothing in [(17, False), (0, True), (-3, True)]:
        delta = seeded(4)
        got = niche(ObjV, levels, cri, needNum, refPoint)
        # one draw from NumPy's generator, and the C generator left as srand(randDelta) leaves it
        after = np.random.rand()
        assert crand.rand() == crand.seq(delta, 1)[0]
        np.random.seed(4)
        np.random.randint(2, 2147483647)
        assert after == np.random.rand()
        if nothing:
            same(got, levels < cri)
    # the selection itself does not depend on the seed
    np.random.seed(1)
    a = niche(ObjV, levels, cri, 17, refPoint)
    np.random.seed(2)
    same(niche(ObjV, levels, cri, 17, refPoint), a)


# The caller's C generator before a call: seeded with this, two numbers drawn.
ELSEWHERE = 987654


@pytest.mark.parametrize("changes, seeds, fails", [
    # a completed call: the niching seeds the C generator with randDelta and draws nothing,
    # serially in either mode
    ({"Parallel": True}, True, False),
    ({"Parallel": True, "needNum": 0}, True, False),
    ({"maxormins": np.array([1, -1, 1])}, True, False),
    # no niching: the C generator is the caller's as it was
    ({"needNum": 40}, False, False),                # every row, as indices
    ({"criLevel": 1, "needNum": 39}, False, True),  # too few in and before the front
    ({"Parallel": 1}, False, True),
], ids=["parallel", "parallel-nothing-to-fill", "maxormins", "every-row", "count", "Parallel-1"])
def test_niche_leaves_the_c_generator(changes, seeds, fails, crand, seeded):
    ObjV, levels, refPoint = niche_case(5)
    kwargs = dict(ObjV=ObjV, levels=levels, criLevel=int(critical_front(levels, 17)),
                  needNum=17, refPoint=refPoint)
    kwargs.update(changes)
    delta = seeded(4)
    crand.srand(ELSEWHERE)
    crand.rand(), crand.rand()
    try:
        niche(**kwargs)
        failed = False
    except RuntimeError:
        failed = True
    got = [crand.rand() for _ in range(4)]
    assert failed == fails
    assert got == (crand.seq(delta, 4) if seeds else crand.seq(ELSEWHERE, 6)[2:])


@pytest.mark.parametrize("levels, cri, needNum, expected", [
    # the fronts before the critical one already hold needNum rows or more
    ([1, 1, 1, 2, 2, 3], 2, 2, [1, 1, 1, 0, 0, 0]),
    ([1, 1, 1, 2, 2, 3], 2, 3, [1, 1, 1, 0, 0, 0]),
    # every critical-front row
    ([1, 1, 2, 2, 3, 3], 2, 4, [1, 1, 1, 1, 0, 0]),
    # no row at the critical level, enough before it
    ([1, 1, 1, 3, 3, 3], 2, 3, [1, 1, 1, 0, 0, 0]),
    # no candidates at all
    ([2, 2, 3, 3, INF, INF], 1, 0, [0, 0, 0, 0, 0, 0]),
    ([2, 2, 3, 3, INF, INF], 1, -5, [0, 0, 0, 0, 0, 0]),
    # rows above the critical level or unsorted never chosen
    ([INF, 1, 2, INF, 2, 9], 2, 3, None),
])
def test_niche_masks(levels, cri, needNum, expected):
    ObjV = m([1, 5], [2, 2], [5, 1], [3, 3], [0.5, 4], [4, 0.5])
    levels = np.array(levels, dtype=float)
    got = niche(ObjV, levels, cri, needNum, m([1, 0], [1, 1], [0, 1]))
    assert got.dtype == np.bool_
    if expected is None:
        assert got.sum() == needNum and not got[np.isinf(levels) | (levels > cri)].any()
        assert got[levels < cri].all()
    else:
        same(got, np.array(expected, dtype=bool))


NICHE_TEXT = {
    "parallel": PARALLEL_TEXT,
    "maxormins": "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "count": "The number of individuals which are in and below the critical level is less than "
             "the required number. (处于临界层及其前面各层的个体总数不能小于所需要选择的个体数目。)",
    "rows": "refPoint must have at least one row. (参考点矩阵refPoint至少要有一行。)",
}

NICHE_GOOD = {"ObjV": m([1, 5], [2, 2], [5, 1], [3, 3]), "levels": np.array([1., 1, 2, 2]),
              "criLevel": 2, "needNum": 3, "refPoint": m([1, 0], [0, 1])}


@pytest.mark.parametrize("spoiled, key, draws", [
    ({"Parallel": 1}, "parallel", False),
    ({"Parallel": np.bool_(True)}, "parallel", False),
    ({"Parallel": 1, "maxormins": [1, 1]}, "parallel", False),
    ({"maxormins": [1, 1]}, "maxormins", False),
    ({"maxormins": m([1, 1])}, "maxormins", False),
    ({"maxormins": np.ones(3)}, "maxormins", False),
    ({"maxormins": np.ones(1), "needNum": 9}, "maxormins", False),
    ({"refPoint": None}, "rows", False),
    ({"refPoint": np.zeros((0, 2))}, "rows", False),
    ({"needNum": 3, "criLevel": 1}, "count", True),
    ({"needNum": 3, "criLevel": 0}, "count", True),
    ({"needNum": 3.7, "criLevel": 1.9}, "count", True),     # int() of both
])
def test_niche_messages_in_check_order(spoiled, key, draws):
    kwargs = dict(NICHE_GOOD, **spoiled)
    before = np.random.get_state()
    raises_message(niche, **kwargs, message=error_message("nichechoose", NICHE_TEXT[key]),
                   draws_nothing=not draws)
    if draws:
        np.random.set_state(before)
        np.random.randint(2, 2147483647)
        expected = np.random.rand()
        np.random.set_state(before)
        with pytest.raises(RuntimeError):
            niche(**kwargs)
        assert np.random.rand() == expected


@pytest.mark.parametrize("spoiled, kind", [
    ({"ObjV": [[1, 5], [2, 2], [5, 1], [3, 3]]}, AttributeError),
    ({"ObjV": np.ones(4)}, ValueError),
    ({"ObjV": np.ones(4), "maxormins": np.ones(1)}, IndexError),
    ({"ObjV": np.ones((4, 2, 1)), "maxormins": np.ones(2)}, ValueError),
    ({"refPoint": [[1, 0]]}, TypeError),
    ({"refPoint": m([1, 0]).ravel()}, ValueError),
    ({"refPoint": m([1, 0], dtype=np.int64)}, ValueError),
    ({"refPoint": m([1, 0, 0])}, ValueError),
    ({"levels": np.array([1., 1, 2])}, IndexError),
    ({"criLevel": None}, TypeError),
    ({"criLevel": "2"}, TypeError),
    ({"needNum": None}, TypeError),
    ({"criLevel": 2**40}, OverflowError),
])
def test_niche_host_errors(spoiled, kind):
    with pytest.raises(kind):
        niche(**dict(NICHE_GOOD, **spoiled))


def test_niche_calls_its_own_cos_simularity_as_it_is_now(monkeypatch):
    calls = []

    def spy(A, B, Parallel):
        calls.append(Parallel)
        return cos_simularity(A, B, Parallel)

    expected = niche(**NICHE_GOOD)
    monkeypatch.setattr(nichechoose, "cos_simularity", spy)
    same(niche(**NICHE_GOOD, Parallel=None), expected)
    assert calls == [False]
    for wrong in (np.ones((3, 2)), np.ones((3, 3)), np.ones((2, 3))):
        monkeypatch.setattr(nichechoose, "cos_simularity", lambda A, B, P, w=wrong: w.copy())
        raises_message(niche, **NICHE_GOOD, draws_nothing=False, message=error_message(
            "nichechoose", "cos_simularity must give one row per candidate and one column per "
            "reference point. (cos_simularity返回的矩阵必须每个候选个体一行、每个参考点一列。)"))
    monkeypatch.setattr(nichechoose, "cos_simularity", lambda A, B, P: np.ones((3, 2), int))
    with pytest.raises(ValueError):
        niche(**NICHE_GOOD)
    monkeypatch.delattr(nichechoose, "cos_simularity")
    with pytest.raises(NameError):
        niche(**NICHE_GOOD)


# ---------------------------------------------------------------- niching kernels

PROBE = """
#include "_nichechoose.hpp"
extern "C" {
void crichoose(int32_t* cri, long NUM, long N1, long N2, long NZ, const int32_t* pi,
               const double* d, unsigned seed) {
    orv::Status s;
    nichechoose_k::cal_Crichoose(cri, NUM, N1, N2, NZ, pi, d, seed, s);
}
void extreme(const double* c, long N, long M, int32_t* e, int par) {
    orv::Status s;
    nichechoose_k::cal_extreme(c, N, M, e, par ? orv::Mode::parallel : orv::Mode::serial, s);
}
void intercepts(const double* c, double* a, long N, long M) {
    nichechoose_k::cal_a(c, a, N, M, orv::Mode::serial);
}
}
"""


@pytest.fixture(scope="module")
def kernels(tmp_path_factory):
    import ctypes
    lib = header_probe(tmp_path_factory.mktemp("niche"), PROBE, "_nichechoose.hpp")
    P = np.ctypeslib.ndpointer
    lib.crichoose.argtypes = [P(np.int32), ctypes.c_long, ctypes.c_long, ctypes.c_long,
                              ctypes.c_long, P(np.int32), P(np.float64), ctypes.c_uint]
    lib.extreme.argtypes = [P(np.float64), ctypes.c_long, ctypes.c_long, P(np.int32),
                            ctypes.c_int]
    lib.intercepts.argtypes = [P(np.float64), P(np.float64), ctypes.c_long, ctypes.c_long]
    return lib


def run_crichoose(lib, NUM, N1, pi, d, NZ, seed=7):
    N2 = len(pi) - N1
    out = np.zeros(N2, dtype=np.int32)
    lib.crichoose(out, NUM, N1, N2, NZ, np.array(pi, dtype=np.int32),
                  np.array(d, dtype=float), seed)
    return list(out)


@pytest.mark.parametrize("NUM, N1, pi, d, NZ, expected", [
    # an empty niche takes its nearest member: positions 1, 5, 7 at 0.4, 0.2, 0.2 -> 5
    (1, 0, [1, 0, 1, 1, 1, 0, 1, 0], [0, .4, 0, 0, 0, .2, 0, .2], 2, [0, 0, 0, 0, 0, 1, 0, 0]),
    # a niche holding two kept members takes its lowest member, however far
    (1, 2, [0, 0, 0, 0], [0, 0, .9, .1], 1, [1, 0]),
    # equal counts: the lower reference first, then the other
    (2, 0, [1, 0, 1, 0], [.1, .5, .2, .3], 2, [0, 0, 0, 1][:0] + [1, 0, 0, 1]),
    (1, 0, [1, 0], [.1, .5], 2, [0, 1]),
    # NUM 0 chooses nothing
    (0, 0, [0, 0], [.1, .2], 1, [0, 0]),
    # a NaN first distance stays; a later NaN never wins
    (1, 0, [0, 0, 0], [NAN, .1, .2], 1, [1, 0, 0]),
    (1, 0, [0, 0, 0], [.3, NAN, .2], 1, [0, 0, 1]),
    # a niche with no members retires and the next one serves
    (2, 1, [0, 1, 1], [0, .5, .4], 3, [1, 1]),
])
def test_crichoose_rules(kernels, NUM, N1, pi, d, NZ, expected):
    for seed in (2, 99, 123456):
        assert run_crichoose(kernels, NUM, N1, pi, d, NZ, seed) == expected


def test_crichoose_equals_the_quadratic_scan(kernels):
    rng = np.random.default_rng(11)
    for _ in range(400):
        NZ = int(rng.integers(1, 7))
        N1, N2 = int(rng.integers(0, 8)), int(rng.integers(1, 12))
        pi = list(rng.integers(0, NZ, N1 + N2))
        d = list(rng.choice([0.0, 0.5, 1.0, 0.25, NAN], N1 + N2))
        NUM = int(rng.integers(0, N2 + 1))
        assert run_crichoose(kernels, NUM, N1, pi, d, NZ) == \
            crichoose_reference(NUM, N1, N2, NZ, pi, d)


def test_extreme_points_and_intercepts(kernels):
    C = m([0, 5], [3, 0])
    e = np.zeros(2, dtype=np.int32)
    for par in (0, 1):
        kernels.extreme(C, 2, 2, e, par)
        assert list(e) == [1, 0]
    kernels.extreme(m([1, 1], [1, 1]), 2, 2, e, 0)
    assert list(e) == [0, 0]
    a = np.zeros(3)
    kernels.intercepts(m([0, 5e-7, 4], [0, 1e-7, 2]), a, 2, 3)
    same(a, np.array([1 / 1e-6, 1 / (5e-7 + 1e-6), 0.25]))


# ---------------------------------------------------------------- guidechoose: reference

def guide_reference(ObjV, refPoint, P_theta, CV=None, Gamma=None, maxormins=None):
    X = np.asarray(ObjV, dtype=float)
    if maxormins is not None:
        X = np.asarray(maxormins).astype(np.int32).astype(float) * X
    R = np.asarray(refPoint, dtype=float)
    P = float(np.float32(P_theta))
    if Gamma is None:
        cos = cosines(R, R)
        np.fill_diagonal(cos, 0.0)
        cos[cos == 1] = 0.0
        Gamma = np.array([arccos(scan_max(list(row))) for row in cos])
    N = len(X)
    cv = np.zeros(N) if CV is None else np.where(CV < 0, 0, CV).sum(axis=1)
    Xt = X - np.array([scan_min(list(X[:, j])) for j in range(X.shape[1])])
    with np.errstate(all="ignore"):
        dist = 1 - cosines(Xt, R)
    norms = unit(Xt)[1]
    assoc = [scan_argmin(list(row)) for row in dist]
    chosen = np.zeros(N, dtype=bool)
    for r in sorted(set(assoc)):
        members = [j for j in range(N) if assoc[j] == r]
        feasible = [j for j in members if cv[j] <= 1e-12]
        if feasible:
            apd = [(P / Gamma[r] * arccos(1 - dist[j, r]) + 1) * norms[j] for j in feasible]
            chosen[feasible[scan_argmin(apd)]] = True
        else:
            chosen[members[scan_argmin([cv[j] for j in members])]] = True
    return chosen, Gamma


def scan_max(values):
    best = values[0]
    for v in values[1:]:
        if v > best:
            best = v
    return best


def guide_case(seed, N=40, M=3, NZ=10, ties=False):
    rng = np.random.default_rng(seed)
    ObjV = rng.random((N, M)) * np.array([1, 3, 10][:M] + [1] * (M - 3))
    if ties:
        ObjV = np.round(ObjV * 3) / 3
    CV = rng.random((N, 2)) - 0.8
    return ObjV, spread(M, NZ)[0], CV


@pytest.mark.parametrize("seed", range(10))
@pytest.mark.parametrize("M, NZ, ties", [(2, 6, False), (3, 10, False), (3, 15, True),
                                         (5, 30, False)])
def test_guide_equals_the_stated_selection(seed, M, NZ, ties):
    ObjV, refPoint, CV = guide_case(seed * 7 + M, M=M, NZ=NZ, ties=ties)
    for P_theta, use_cv in [(0.5, False), (2.0, True), (0.1, True), (0, False)]:
        expected, gamma = guide_reference(ObjV, refPoint, P_theta, CV if use_cv else None)
        for parallel in (False, True, None) if seed < 2 else (False,):
            got, G = guide(ObjV, refPoint, P_theta, CV.copy() if use_cv else None, None, None,
                           parallel)
            same(got, expected)
            same(G, gamma)
            got2, G2 = guide(ObjV, refPoint, P_theta, CV.copy() if use_cv else None, G, None,
                             parallel)
            same(got2, expected)
            assert G2 is G


def test_guide_survivors_per_occupied_reference():
    ObjV, refPoint, CV = guide_case(3, N=60, NZ=10)
    got, _ = guide(ObjV, refPoint, 1.0)
    occupied = set(np.argmax(cosines(ObjV - ObjV.min(0), refPoint), axis=1))
    assert got.sum() == len(occupied)


@pytest.mark.parametrize("refPoint, gamma", [
    (m([1, 2, 3]), [math.pi / 2]),
    (m([1, 0, 0], [0, 1, 0], [0, 0, 1]), [math.pi / 2] * 3),
    (m([1, 1], [1, 0]), [math.pi / 4] * 2),
])
def test_guide_gamma(refPoint, gamma):
    ObjV = m([1, 2, 3, 4][:refPoint.shape[1]], [2, 1, 0, 1][:refPoint.shape[1]])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        got, G = guide(ObjV, refPoint, 1.0)
    np.testing.assert_allclose(G, gamma, rtol=1e-15)
    assert G.dtype == np.float64 and got.sum() >= 1


def test_guide_warns_once_for_coinciding_references():
    refPoint = m([1, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0])
    ObjV = m([1, 2, 3], [3, 1, 2], [2, 3, 1])
    with pytest.warns(RuntimeWarning) as record:
        _, G = guide(ObjV, refPoint, 1.0)
    assert len(record) == 1 and str(record[0].message) == (
        "Warning in guidechoose: Some reference points are so close to the original point."
        "(部分参考点过于接近坐标原点，此时将受到浮点精度限制的影响。)")
    np.testing.assert_allclose(G, [math.pi / 4, math.pi / 4, math.pi / 4, math.pi / 4],
                               rtol=1e-15)
    # turned into an error: the call fails before CV is touched
    CV = m([-1], [2], [-3])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(RuntimeWarning):
            guide(ObjV, refPoint, 1.0, CV)
    same(CV, m([-1], [2], [-3]))


def test_guide_cosines_above_one_stay():
    # twice (1, 1, 1): a cosine of 1 + 2^-52 by rounding, not cleared and no warning; the
    # Gamma of both rows NaN, so their first feasible member survives whatever its APD
    refPoint = m([1, 1, 1], [1, 1, 1], [1, 0, 0])
    ObjV = m([3, 2, 2.5], [1, 1, 1.2], [2, 2, 2], [5, 0.5, 0.5], [4, 0.6, 0.4])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        got, G = guide(ObjV, refPoint, 1.0)
    assert np.isnan(G[:2]).all() and G[2] == math.acos(cosines(refPoint, refPoint)[2, 0])
    expected, gamma = guide_reference(ObjV, refPoint, 1.0)
    same(G, gamma)
    same(got, expected)


def test_guide_feasibility_rules():
    ObjV = m([1, 0.1], [2, 0.2], [3, 0.3], [0.1, 1], [0.2, 2])
    refPoint = m([1, 0], [0, 1])
    # violations of 1e-13 count as feasible, 2e-12 not; a NaN total is infeasible
    CV = m([5], [1e-13], [0], [NAN], [2e-12])
    got, _ = guide(ObjV, refPoint, 1.0, CV)
    same(got, guide_reference(ObjV, refPoint, 1.0, CV)[0])
    # a reference vector of infeasible members only: the smallest violation survives
    CV = m([3], [1], [2], [0], [0])
    got, _ = guide(ObjV, refPoint, 0.0, CV)
    same(got, np.array([0, 1, 0, 1, 0], dtype=bool))
    # all-negative rows become zero rows of the caller's CV and count as feasible
    CV = m([-1, -2], [-1, 5], [-3, -3], [0, -1], [1, 0])
    got, _ = guide(ObjV, refPoint, 0.0, CV)
    same(CV, m([0, 0], [0, 5], [0, 0], [0, 0], [1, 0]))
    same(got, np.array([1, 0, 0, 1, 0], dtype=bool))


def test_guide_ideal_point_row_and_single_row():
    # a row at the column minima has NaN cosines: it joins reference 0 and never displaces
    ObjV = m([2, 1], [0, 0], [1, 2])
    refPoint = m([1, 0], [0, 1])
    same(guide(ObjV, refPoint, 1.0)[0], guide_reference(ObjV, refPoint, 1.0)[0])
    same(guide(m([4, 5]), refPoint, 1.0)[0], np.array([True]))


@pytest.mark.parametrize("ObjV, refPoint, flags, nan_gamma", [
    # a row at the ideal point (the column minima) has no direction: it joins reference 0 with
    # a NaN APD, never displaces an earlier member and stays when it is the first
    (m([2, 1], [0, 0], [1, 2]), m([1, 0], [0, 1]), [1, 0, 1], [0, 0]),
    (m([0, 0], [2, 1], [1, 2]), m([1, 0], [0, 1]), [1, 0, 1], [0, 0]),
    (m([0, 0], [1, 3]), m([1, 0], [0, 1]), [1, 1], [0, 0]),
    (m([4, 5]), m([1, 0], [0, 1]), [1], [0, 0]),
    # twice (1, 1, 1): their cosine rounds above 1, their Gamma is NaN and so is every APD of
    # theirs: the first member survives, however far from the ideal point
    (m([3, 2, 2.5], [1, 1, 1.2], [2, 2, 2], [5, 0.5, 0.5], [4, 0.6, 0.4]),
     m([1, 1, 1], [1, 1, 1], [1, 0, 0]), [1, 0, 0, 0, 1], [1, 1, 0]),
    (m([2, 2, 2], [1, 1, 1.2], [3, 2, 2.5], [5, 0.5, 0.5], [4, 0.6, 0.4]),
     m([1, 1, 1], [1, 1, 1], [1, 0, 0]), [1, 0, 0, 0, 1], [1, 1, 0]),
])
def test_guide_nan_apd_never_displaces(ObjV, refPoint, flags, nan_gamma):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no warning for a cosine above 1
        got, G = guide(ObjV, refPoint, 1.0)
    same(got, np.array(flags, dtype=bool))
    same(np.isnan(G), np.array(nan_gamma, dtype=bool))


@pytest.mark.parametrize("theta, acts_as", [
    (2, 2.0), (0.1, float(np.float32(0.1))), ("0.5", 0.5), (np.float64(0.3), float(np.float32(0.3))),
    (1e39, INF), (3.4028235e38, float(np.finfo(np.float32).max)),
])
def test_guide_theta_in_single_precision(theta, acts_as):
    ObjV, refPoint, _ = guide_case(8, N=30, NZ=6)
    same(guide(ObjV, refPoint, theta)[0], guide_reference(ObjV, refPoint, acts_as)[0])


def test_guide_objective_forms_and_arguments_left_alone():
    ObjV, refPoint, CV = guide_case(12, N=25, NZ=10)
    signs = np.array([1, -1, 1])
    expected = guide_reference(ObjV, refPoint, 1.5, CV, None, signs)[0]
    kept = ObjV.copy(), refPoint.copy(), signs.copy()
    for obj in (ObjV, np.asfortranarray(ObjV)):
        same(guide(obj, refPoint, 1.5, CV.copy(), None, signs)[0], expected)
        same(guide(obj, refPoint.astype(np.float32).astype(float), 1.5, CV.copy(), None,
                   signs.astype(float))[0], expected)
    same(guide(ObjV, refPoint, 1.5, None, None, np.ones(3))[0], guide(ObjV, refPoint, 1.5)[0])
    same(guide(ObjV.astype(np.int64), refPoint, 1.5)[0],
         guide_reference(ObjV.astype(np.int64), refPoint, 1.5)[0])
    for a, b in zip((ObjV, refPoint, signs), kept):
        same(a, b)


def test_guide_no_individuals():
    refPoint = m([1, 0, 0], [1, 0, 0], [0, 1, 0])
    CV = -np.ones((0, 2))
    with pytest.warns(RuntimeWarning):
        got, G = guide(np.zeros((0, 3)), refPoint, 1.0, CV)
    same(got, np.zeros(0, dtype=bool))
    assert G.shape == (3,)
    given = np.ones(3)
    got, G = guide(np.zeros((0, 3)), refPoint, 1.0, None, given)
    assert G is given and got.shape == (0,)


GUIDE_TEXT = {
    "parallel": PARALLEL_TEXT,
    "maxormins": NICHE_TEXT["maxormins"],
    "rows": NICHE_TEXT["rows"],
    "Gamma": "Gamma must have an entry for every reference point. "
             "(Gamma的元素个数不能少于参考点的个数。)",
    "CV": "CV must have a row for every individual. (CV的行数不能少于ObjV的行数。)",
}

GUIDE_GOOD = {"ObjV": m([1, 5], [2, 2], [5, 1]), "refPoint": m([1, 0], [0, 1]), "P_theta": 1.0}


@pytest.mark.parametrize("spoiled, key", [
    ({"Parallel": 1}, "parallel"),
    ({"Parallel": np.bool_(False), "maxormins": [1]}, "parallel"),
    ({"maxormins": [1, -1]}, "maxormins"),
    ({"maxormins": m([1, -1])}, "maxormins"),
    ({"maxormins": np.ones(3)}, "maxormins"),
    ({"maxormins": np.ones(3), "refPoint": None}, "maxormins"),
    ({"refPoint": np.zeros((0, 2))}, "rows"),
    ({"refPoint": np.zeros((0, 2)), "Gamma": np.ones(0)}, "rows"),
    ({"Gamma": np.ones(1)}, "Gamma"),
    ({"Gamma": np.ones(0)}, "Gamma"),
    ({"CV": np.ones((2, 1))}, "CV"),
    ({"CV": np.ones((0, 1))}, "CV"),
])
def test_guide_messages_in_check_order(spoiled, key):
    raises_message(guide, **dict(GUIDE_GOOD, **spoiled),
                   message=error_message("guidechoose", GUIDE_TEXT[key]))


@pytest.mark.parametrize("spoiled, kind", [
    ({"ObjV": [[1, 5], [2, 2]]}, AttributeError),
    ({"ObjV": np.ones(3)}, ValueError),
    ({"ObjV": np.ones(3), "maxormins": np.ones(1)}, IndexError),
    ({"refPoint": [[1, 0], [0, 1]]}, AttributeError),
    ({"refPoint": np.asfortranarray(m([1, 0, 2], [0, 1, 3]).T).T}, ValueError),
    ({"refPoint": m([1, 0, 0])}, ValueError),
    ({"P_theta": None}, TypeError),
    ({"P_theta": 2**1100}, OverflowError),
    ({"Gamma": [1.0, 1.0]}, TypeError),
    ({"Gamma": np.ones(2, dtype=np.float32)}, ValueError),
    ({"Gamma": np.ones((2, 1))}, ValueError),
    ({"Gamma": np.ones(4)[::2]}, ValueError),
    ({"CV": [[0], [0], [0]]}, TypeError),
    ({"CV": np.zeros(3)}, np.exceptions.AxisError if hasattr(np, "exceptions") else ValueError),
])
def test_guide_host_errors(spoiled, kind):
    with pytest.raises(kind):
        guide(**dict(GUIDE_GOOD, **spoiled))


class Untouchable:
    """A refPoint or P_theta that fails the moment it is converted."""

    def astype(self, *args):
        raise AssertionError("refPoint converted")

    def __float__(self):
        raise AssertionError("P_theta converted")


@pytest.mark.parametrize("ObjV, got", [(np.ones(3), 1), (np.ones(3, dtype=np.int32), 1),
                                       (np.ones((2, 2, 2)), 3), (np.float64(2.0), 0)])
@pytest.mark.parametrize("refPoint, P_theta", [
    (np.eye(2), "x"), ([[1, 0], [0, 1]], 1.0), (np.eye(2), None), (Untouchable(), 1.0),
    (np.eye(2), Untouchable()),
])
def test_guide_objv_not_a_matrix_fails_before_later_arguments_convert(ObjV, got, refPoint,
                                                                      P_theta):
    with pytest.raises(ValueError) as info:
        guide(ObjV, refPoint, P_theta)
    assert str(info.value) == f"Buffer has wrong number of dimensions (expected 2, got {got})"


def test_guide_fortran_refpoint_fails_before_cv_changes():
    CV = -np.ones((3, 1))
    with pytest.raises(ValueError):
        guide(GUIDE_GOOD["ObjV"], np.asfortranarray(m([1, 0], [0.5, 1])), 1.0, CV)
    same(CV, -np.ones((3, 1)))


def test_guide_integer_cv_is_cleared_then_fails():
    CV = np.array([[-1, 2], [0, -3], [4, 0]])
    with pytest.raises(ValueError):
        guide(**GUIDE_GOOD, CV=CV)
    same(CV, np.array([[0, 2], [0, 0], [4, 0]]))


def test_guide_calls_its_own_helpers_as_they_are_now(monkeypatch):
    expected, gamma = guide(**GUIDE_GOOD)

    def refuse(*args):
        raise AssertionError("not to be called with a given Gamma")

    monkeypatch.setattr(guidechoose, "cos_simularity_self_and_modify_the_eye_elements", refuse)
    same(guide(**GUIDE_GOOD, Gamma=gamma)[0], expected)
    for wrong in (np.ones((1, 2)), np.ones((2, 3)), np.ones((3, 3))):
        monkeypatch.setattr(guidechoose, "cos_simularity_self_and_modify_the_eye_elements",
                            lambda A, P, w=wrong: w.copy())
        with pytest.raises(RuntimeError, match="cos_simularity_self_and_modify_the_eye_elements"):
            guide(**GUIDE_GOOD)
    monkeypatch.undo()
    for wrong in [(np.ones((2, 2)), np.ones(3)), (np.ones((3, 2)), np.ones(2)),
                  (np.ones((3, 1)), np.ones(3)), (np.ones((3, 3)), np.ones(3))]:
        monkeypatch.setattr(guidechoose, "cos_gapmatrix", lambda A, B, P, w=wrong: w)
        with pytest.raises(RuntimeError, match="cos_gapmatrix must give"):
            guide(**GUIDE_GOOD)
    for wrong, kind in [((np.ones((3, 2)),), ValueError), (3, TypeError),
                        ((1, 2, 3), ValueError), ((np.ones((3, 2), int), np.ones(3)), ValueError)]:
        monkeypatch.setattr(guidechoose, "cos_gapmatrix", lambda A, B, P, w=wrong: w)
        with pytest.raises(kind):
            guide(**GUIDE_GOOD)


# ---------------------------------------------------------------- threads

THREAD_CODE = """
import numpy as np
from orvalin.core import guidechoose, nichechoose, spawnspread
rng = np.random.default_rng(3)
out = []
for M in (3, 5):
    ref = spawnspread.spawnspread(M, 60)[0]
    ObjV = rng.random((1001, M))
    levels = rng.integers(1, 6, 1001).astype(float)
    cri = next(c for c in range(1, 7) if (levels <= c).sum() >= 400)
    CV = rng.random((1001, 2)) - 0.9
    for par in (False, True):
        out.append(nichechoose.nichechoose(ObjV, levels, cri, 400, ref, None, par))
        out += list(guidechoose.guidechoose(ObjV, ref, 0.7, CV.copy(), None, None, par))
        out.append(nichechoose.cos_simularity(ObjV, ref, par))
        out += list(guidechoose.cos_gapmatrix(ObjV, ref, par))
        out.append(guidechoose.cos_simularity_self_and_modify_the_eye_elements(ObjV[:300], par))
half = len(out) // 4
for k in range(2):
    a = out[2 * k * half:(2 * k + 1) * half]
    b = out[(2 * k + 1) * half:(2 * k + 2) * half]
    assert all(np.array_equal(x, y, equal_nan=True) for x, y in zip(a, b))
print(b"".join(np.ascontiguousarray(a).tobytes() for a in out).hex())
"""


def test_same_results_for_any_thread_count(run_threads):
    outputs = {n: run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(set(outputs.values())) == 1


NICHE_TEAM_CODE = """
import os
import numpy as np
from orvalin.core import guidechoose, nichechoose, spawnspread

def threads():
    return len(os.listdir("/proc/self/task"))

rng = np.random.default_rng(4)
ref = spawnspread.spawnspread(5, 400)[0]
ObjV = rng.random((6000, 5))
levels = np.ones(6000)
nichechoose.nichechoose(ObjV, levels, 1, 3000, ref, None, False)  # NumPy's own threads
nichechoose.cos_simularity(ObjV, ref, 0)
before = threads()
nichechoose.nichechoose(ObjV, levels, 1, 3000, ref, None, True)
nichechoose.cos_simularity(ObjV, ref, 1)
niche = threads()
guidechoose.cos_gapmatrix(ObjV, ref, True)
print(before, niche, threads())
"""


def test_nichechoose_opens_no_team_around_numpy(run_threads):
    # nichechoose's steps alternate with NumPy's linear algebra and matrix product: they run on
    # the calling thread, so no OpenMP team is left spinning beside NumPy's threads; a
    # threaded kernel of the same size does open one
    assert_no_team_beside_numpy(run_threads, NICHE_TEAM_CODE)


# ---------------------------------------------------------------- helpers beside the operators

HELPER_FUZZ = r"""
import sys
sys.path.insert(0, {tests!r})
from fuzz.kit import *
from orvalin.core.nichechoose import cos_simularity
from orvalin.core.guidechoose import cos_gapmatrix, cos_simularity_self_and_modify_the_eye_elements
from orvalin.core.spawnspread import comb

def spoiled(x):
    out = [ndim(x, k) for k in (0, 1, 3)] + [norows(x), nocols(x), x.T, fortran(x), strided(x),
           reversed_(x), byteswapped(x), unaligned(x), guard_front(x), x.tolist(), None, 'abc',
           2.5, Shifty(x), resizing_self(x, 0), resizing_self(x, 300)]
    out += [fill(x, s) for s in ('nan', 'inf', '0', '1e308')]
    out += [as_dtype(x, d) for d in ('int8', 'float16', 'bool', 'complex128', 'object', 'str')]
    out += [liar(x, k) for k in LIARS]
    return out

A, B = REF_OBJ(), REF_POINTS()
calls = []
for a in spoiled(A):
    calls += [(cos_simularity, (a, B, True)), (cos_gapmatrix, (a, B, False)),
              (cos_simularity_self_and_modify_the_eye_elements, (a, True)),
              (cos_simularity, (B, a, False)), (cos_gapmatrix, (B, a, True))]
for p in (None, 0, 1, 2, -1, 2.5, 'x', [1], np.bool_(True), np.array([1, 0]), 2**70, nan):
    calls += [(cos_simularity, (A, B, p)), (cos_gapmatrix, (A, B, p)),
              (cos_simularity_self_and_modify_the_eye_elements, (B, p))]
for n, k in [(5, 2), (-1, 2), (2**63, 3), (10**6, 10**6 - 2), (nan, 1), ('5', 2), (None, 1),
             (2.0, 1), (Index(7), 3), (2**200, 2**199)]:
    calls.append((comb, (n, k)))
for fn, args in calls:
    try:
        touch(fn(*args))
    except Exception:
        pass
print("done", len(calls))
"""


def test_helpers_survive_malformed_arguments():
    import pathlib
    from helpers import run_child
    tests = str(pathlib.Path(__file__).resolve().parent)
    code, out, err = run_child(HELPER_FUZZ.format(tests=tests), timeout=300)
    assert code == 0 and out.startswith("done"), err[-2000:]
