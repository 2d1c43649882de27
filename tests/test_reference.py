"""Reference points and reference-guided selection: spawnspread and comb, nichechoose and
cos_simularity, guidechoose and its cosine helpers."""
import itertools
import math
import warnings

import numpy as np
import pytest

from orvalin.core import guidechoose, nichechoose, spawnspread

from conftest import PARALLEL_TEXT, error_message, header_probe, raises_message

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


def cosines(A, B):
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
        same(cos_simularity(A, B, parallel), cosines(*plain))
        C, norms = cos_gap(A, B, parallel)
        same(C, 1 - cosines(*plain))
        same(norms, unit(plain[0])[1])
        S = cosines(plain[0], plain[0])
        np.fill_diagonal(S, 0.0)
        same(cos_self(A, parallel), S)
    for a, b in zip((A, B), kept):
        same(a, b)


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
