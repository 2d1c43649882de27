"""Fitness assignment: the feasibility rule, ranking, scaling, exponfit, joinbreach."""
import ctypes
import decimal
import math

import numpy as np
import pytest

from orvalin.core import exponfit, joinbreach, ranking, scaling

from helpers import PARALLEL_TEXT, col, error_message, raises_message

NAN = float("nan")


def cv(*rows):
    return np.array(rows, dtype=float)


def assert_same(got, expected):
    """Equal values (NaN with NaN), float64 column."""
    assert got.dtype == np.float64
    np.testing.assert_array_equal(got, np.asarray(expected, dtype=float).reshape(-1, 1))


def shared_messages(module):
    """The maxormins, CV dimension and CV rows messages, worded alike by the fitness modules."""
    return tuple(error_message(module, text) for text in (
        "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
        "CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)",
        "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    ))


# ---------------------------------------------------------------- the feasibility rule

# Seen through exponfit with k = 1, whose fitness is (m - v) / (m - min v) of the penalised
# column v, and through ranking with a Mask, which lays the worst-to-best order bare.
@pytest.mark.parametrize("objv, CV, penalised", [
    ((3, 1, 2), cv([0], [2], [-1]), (3, 5, 2)),
    # the maximum includes the row that is then rewritten
    ((10, 0, 5), cv([1], [0], [0]), (11, 0, 5)),
    # negative entries do not offset violations
    ((1, 2, 3), cv([-5, 0.5], [0, 0], [-1, 0]), (3.5, 2, 3)),
    # every row infeasible: column maximum plus each row's own sum
    ((4, 9, 1), cv([1, 0], [0.5, 0.25], [2, 1]), (10, 9.75, 12)),
])
def test_rule_rewrites_infeasible_rows(objv, CV, penalised):
    m, low = max(penalised), min(penalised)
    expected = [(m - v) / (m - low) for v in penalised]
    assert_same(exponfit.exponfit(col(*objv), CV), expected)


def test_rule_leaves_feasible_column_bit_for_bit():
    objv = col(0.1, -0.0, 7.25, 1e300)
    got = scaling.scaling(objv, cv([0, -1], [0, 0], [-2, 0], [-0.0, -3]))
    assert_same(got, scaling.scaling(objv))


@pytest.mark.parametrize("objv, CV, fitness", [
    # NaN in row 0 is the column maximum: the rewritten row becomes NaN (a best position)
    ((NAN, 1, 2), cv([0], [0], [1]), (20, 10, 20)),
    # NaN in a later row is never the maximum: row 2 becomes 2 + 1
    ((1, NAN, 2), cv([0], [0], [1]), (20, 30, 10)),
    # a NaN violation adds nothing
    ((1, 2, 3), cv([NAN], [0], [0]), (30, 20, 10)),
])
def test_rule_nan(objv, CV, fitness):
    got = ranking.ranking(col(*objv), CV, Mask=np.array([10, 20, 30]))
    np.testing.assert_array_equal(got, np.array(fitness).reshape(-1, 1))


def test_rule_equal_sums_tie_whatever_the_objective():
    got = ranking.ranking(col(1, 2, 0), cv([1], [1], [0]), Mask=np.array([10, 20, 30]))
    np.testing.assert_array_equal(got.ravel(), [10, 10, 30])


@pytest.mark.parametrize("fn", [ranking.ranking, scaling.scaling, exponfit.exponfit])
def test_rule_reads_any_cv_layout_and_leaves_arguments_alone(fn):
    objv = col(5, 1, 4, 2, 3, dtype=np.int64)
    objv_before = objv.copy()
    ints = np.array([[0, 3, 0, 1, 0], [0, 0, -2, 0, 0]], dtype=np.int32).T  # transposed view
    ints_before = ints.copy()
    reference = fn(objv.astype(float), np.ascontiguousarray(ints, dtype=float))
    assert_same(fn(objv, ints), reference)
    np.testing.assert_array_equal(objv, objv_before)
    np.testing.assert_array_equal(ints, ints_before)


# The rule as each module exports it: the C symbol modifyObjV(ObjV, CV, Nind, M, CVNum).
@pytest.fixture(params=["ranking", "scaling", "exponfit"])
def exported_rule(request):
    module = {"ranking": ranking, "scaling": scaling, "exponfit": exponfit}[request.param]
    rule = ctypes.CDLL(module.__file__).modifyObjV
    rule.restype = None
    rule.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double),
                     ctypes.c_int, ctypes.c_int, ctypes.c_int]

    def apply(objv, CV, sizes=None):
        objv = np.array(objv, dtype=float)
        CV = np.array(CV, dtype=float)
        CV_before = CV.copy()
        sizes = sizes or (objv.shape[0], objv.shape[1], CV.shape[1])
        rule(objv.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
             CV.ctypes.data_as(ctypes.POINTER(ctypes.c_double)), *sizes)
        np.testing.assert_array_equal(CV, CV_before)  # only read
        return objv

    return apply


@pytest.mark.parametrize("objv, CV, expected", [
    ([[3], [1], [2]], [[0], [2], [-1]], [[3], [5], [2]]),
    ([[1, 9], [4, 2]], [[0.5, 0.25], [0, -3]], [[4.75, 9.75], [4, 2]]),
    ([[10], [0]], [[1], [0]], [[11], [0]]),
    ([[1], [2], [3]], [[-5, 0.5], [0, 0], [0, 0]], [[3.5], [2], [3]]),
    ([[NAN, 1], [1, 2]], [[0], [1]], [[NAN, 1], [NAN, 3]]),   # NaN in row 0 is the maximum
    ([[1], [NAN], [2]], [[0], [0], [1]], [[1], [NAN], [3]]),  # NaN later is never taken
    ([[1], [2]], [[NAN], [0]], [[1], [2]]),                   # a NaN violation adds nothing
])
def test_exported_rule(exported_rule, objv, CV, expected):
    np.testing.assert_array_equal(exported_rule(objv, CV), np.array(expected, dtype=float))


@pytest.mark.parametrize("sizes", [(0, 1, 1), (-2, 1, 1), (2, 0, 1), (2, 1, 0), (2, 1, -1)])
def test_exported_rule_without_rows_columns_or_constraints(exported_rule, sizes):
    got = exported_rule([[3], [1]], [[1], [2]], sizes)
    np.testing.assert_array_equal(got, [[3], [1]])


# ---------------------------------------------------------------- ranking

@pytest.mark.parametrize("objv, kwargs, expected", [
    ((1, 2, 3, 4, 5), {}, (2, 1.5, 1, 0.5, 0)),
    ((1, 2, 3, 4, 5), {"SP": 1.5}, (1.5, 1.25, 1, 0.75, 0.5)),
    ((1, 2, 3, 4, 5), {"SP": 1}, (1, 1, 1, 1, 1)),
    # ties share the value of the group's worst position
    ((1, 1, 2), {}, (1, 1, 0)),
    ((2, 2, 1), {}, (0, 0, 2)),
    ((0.0, -0.0, 1), {}, (1, 1, 0)),
    ((1, 2, 3), {"maxormins": np.array([-1])}, (0, 1, 2)),
    ((1, 2, 3), {"CV": cv([5], [0], [0])}, (0, 2, 1)),
    ((1, 2, 3), {"CV": cv([5], [0], [0]), "maxormins": np.array([-1.0])}, (0, 1, 2)),
    ((7,), {}, (1,)),  # one individual, linear table
    ((1, 2, 3), {"RM": 1, "SP": 1}, (1, 1, 1)),
    ((1, 2, 3), {"RM": True, "SP": 1.0}, (1, 1, 1)),
    ((1, 2), {"SP": NAN}, (NAN, NAN)),
    # a NaN objective sorts after every number: the best position
    ((1, NAN, 0), {}, (0, 2, 1)),
    ((NAN, 3, NAN, 1), {}, (4 / 3, 0, 4 / 3, 2 / 3)),
    ((1, float("inf"), 0), {}, (1, 0, 2)),   # +inf, the worst: what NaN may be replaced by
])
def test_ranking_tables(objv, kwargs, expected):
    assert_same(ranking.ranking(col(*objv), **kwargs), expected)


@pytest.mark.parametrize("n", [2, 3, 7, 100_000])
@pytest.mark.parametrize("SP", [NAN, np.float64("nan")])
def test_ranking_geometric_table_of_nan_sp_has_no_root(n, SP):
    # NaN passes the range tests; the root finder then refuses the NaN coefficients, before
    # CV is looked at (here it has the wrong number of rows)
    with pytest.raises(np.linalg.LinAlgError) as e:
        ranking.ranking(col(*range(n)), np.ones((n + 1, 1)), None, 1, SP)
    assert str(e.value) == "Array must not contain infs or NaNs"


@pytest.mark.parametrize("n", [0, 1])
def test_ranking_geometric_table_of_nan_sp_without_companion(n):
    # fewer than two coefficients: no root is found, and the first one is missing
    with pytest.raises(IndexError) as expected:
        np.roots(np.full(n, np.nan))[0]
    with pytest.raises(IndexError) as e:
        ranking.ranking(np.zeros((n, 1)), None, None, 1, NAN)
    assert str(e.value) == str(expected.value)


def test_ranking_linear_formula():
    objv = col(3.5, -1, 8, 2, 2, 0.25, 9, -4)
    n, SP = 8, 1.7
    table = [(2 - SP) + (2 * (SP - 1) * k) / (n - 1) for k in range(n)]
    # worst (largest) first; the tied pair takes the lower of its two positions
    positions = {9: 0, 8: 1, 3.5: 2, 2: 3, 0.25: 5, -1: 6, -4: 7}
    expected = [table[positions[v]] for v in objv.ravel()]
    assert_same(ranking.ranking(objv, None, None, 0, SP), expected)


def geometric_table(n, SP):
    """The table built on the positive root, worked out in 50-digit decimal arithmetic: y = 1/x
    solves y + y^2 + ... + y^(n-1) = (n - SP) / SP, and position k gets y^(n-1-k) / sum * n."""
    if SP == 1:
        return np.ones(n)  # y = 1
    with decimal.localcontext() as ctx:
        ctx.prec = 50
        sp = decimal.Decimal(SP)
        target = (n - sp) / sp
        lo, hi = decimal.Decimal(0), decimal.Decimal(1)
        for _ in range(200):
            y = (lo + hi) / 2
            if y * (1 - y ** (n - 1)) / (1 - y) < target:
                lo = y
            else:
                hi = y
        t = [decimal.Decimal(1)]
        for _ in range(n - 1):
            t.append(t[-1] * lo)
        total = sum(t)
        return np.array([float(v / total * n) for v in reversed(t)])


# every value, down to the smallest normal double, agrees with the exact table to rounding,
# small roots (SP near Nind) and roots near 1 (SP near 1) included
@pytest.mark.parametrize("n, SP", [(3, 1), (10, 1.5), (10, 8), (93, 1), (93, 2), (93, 50),
                                   (93, 91), (200, 198), (1000, 997.5), (5000, 4998),
                                   (5000, 1 + 1e-12)])
def test_ranking_geometric_table(n, SP):
    objv = col(*range(n, 0, -1))  # row k stands at position k
    got = ranking.ranking(objv, None, None, 1, SP).ravel()
    np.testing.assert_allclose(got, geometric_table(n, SP), rtol=1e-12, atol=1e-300)
    assert np.all(np.isfinite(got)) and np.all(np.diff(got) >= 0)
    assert got[-1] == pytest.approx(SP, rel=1e-12)
    assert got.sum() == pytest.approx(n, rel=1e-12)


def test_ranking_geometric_table_equal_sp_is_all_ones():
    np.testing.assert_array_equal(ranking.ranking(col(*range(93)), None, None, 1, 1), np.ones((93, 1)))


@pytest.mark.parametrize("mask", [np.array([1, 3, 5, 7, 9]), np.array([1, 3, 5, 7, 9], np.int8),
                                  np.array([-1.5, 0, 2, 2, 3], np.float32)])
def test_ranking_mask_is_the_table(mask):
    got = ranking.ranking(col(1, 2, 3, 4, 5), None, None, 7, 100, mask)
    assert got.dtype == mask.dtype and got.shape == (5, 1)
    np.testing.assert_array_equal(got.ravel(), mask[::-1])


def test_ranking_no_rows():
    for CV in (None, np.empty((0, 2))):
        got = ranking.ranking(np.empty((0, 1)), CV)
        assert got.shape == (0, 1) and got.dtype == np.float64


MSG_R_OBJV = "error in ranking: ObjV must be a n*1 Numpy ndarray. (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)"
MSG_R_MAXORMINS, MSG_R_CVDIM, MSG_R_CVROWS = shared_messages("ranking")
MSG_R_MASK = ("error in ranking: Mask must be a vector and its length must be the same as the number of "
              "individuals. (Mask必须是一个Numpy ndarray一维数组，且其长度必须等于种群规模，详见ranking帮助文档。)")
MSG_R_SP0 = "error in ranking: SP must be in [1,2] when PM = 0. (当PM为0时，SP必须在[1,2]范围内，详见ranking帮助文档。)"
MSG_R_SP1 = ("error in ranking: SP must be in [1,Nind] when PM = 1, Nind is the number of individuals. "
             "(当PM为1时，SP必须在[1,Nind]范围内，Nind为种群规模，详见ranking帮助文档。)")
MSG_R_RM = "error in ranking: PM must be in 0 or 1. (PM必须是0或1。)"

C3 = col(1, 2, 3)


@pytest.mark.parametrize("args, kwargs, message", [
    (([[1], [2]],), {}, MSG_R_OBJV),
    ((np.array([[1, 2]]),), {}, MSG_R_OBJV),
    ((np.array([1, 2]),), {}, MSG_R_OBJV),
    # maxormins before Mask, table and CV
    ((C3, np.ones(3), [-1], 5, 5, np.ones(2)), {}, MSG_R_MAXORMINS),
    ((C3, None, np.array([[-1]])), {}, MSG_R_MAXORMINS),
    ((C3, None, np.array([-1, 1])), {}, MSG_R_MAXORMINS),
    ((C3, np.ones(3), None, 0, 2, np.ones(2)), {}, MSG_R_MASK),
    ((C3, None, None, 0, 2, np.ones((3, 1))), {}, MSG_R_MASK),
    ((C3,), {"SP": 0.99}, MSG_R_SP0),
    ((C3,), {"SP": 2.01}, MSG_R_SP0),
    ((C3,), {"RM": 1, "SP": 1.5}, MSG_R_SP1),
    ((C3,), {"RM": 1.0, "SP": 0.5}, MSG_R_SP1),
    ((np.empty((0, 1)),), {"RM": 1, "SP": 1}, MSG_R_SP1),
    ((C3,), {"RM": None}, MSG_R_RM),
    ((C3,), {"RM": 2}, MSG_R_RM),
    ((C3,), {"RM": 0.5}, MSG_R_RM),
    # the table's checks come before CV's
    ((C3, np.ones(3), None, 2), {}, MSG_R_RM),
    ((C3, np.ones(3)), {}, MSG_R_CVDIM),
    ((C3, np.ones((4, 1))), {}, MSG_R_CVROWS),
])
def test_ranking_errors(args, kwargs, message):
    raises_message(ranking.ranking, *args, message=message, **kwargs)


def test_ranking_sp_bounds_inclusive():
    assert_same(ranking.ranking(C3, SP=2), (2, 1, 0))
    got = ranking.ranking(col(*range(5)), RM=1, SP=3).ravel()
    np.testing.assert_allclose(got, geometric_table(5, 3)[::-1], rtol=1e-12)


def group_starts(values):
    """Each row's group position by counting: the non-NaN values strictly greater stand before
    it (-0.0 equals 0.0); a NaN row follows every non-NaN value."""
    v = np.asarray(values, dtype=float).ravel()
    rising = np.sort(v[~np.isnan(v)])
    starts = len(rising) - np.searchsorted(rising, v, side="right")
    starts[np.isnan(v)] = len(rising)
    return starts


def _mixed(n, pool, seed, nan_share=0.0):
    rng = np.random.RandomState(seed)
    v = rng.choice(np.array(pool, dtype=float), n)
    v[rng.rand(n) < nan_share] = np.nan
    return v


_NAN_BITS = np.array([0x7FF8000000000000, 0xFFF8000000000000, 0x7FF800000000BEEF,
                      0xFFF0000000000001], dtype=np.uint64).view(np.float64)
_EXTREMES = [5e-324, -5e-324, 2.2250738585072014e-308, 1e308, -1e308, np.inf, -np.inf, 0.0,
             -0.0, 1.0, np.nextafter(1.0, 2.0), np.nextafter(1.0, 0.0)]


# few rows take the comparison sort, from 1024 on the radix sort
@pytest.mark.parametrize("values", [
    np.random.RandomState(0).rand(3000),
    _mixed(3000, [3, 1, 4, 1, 5, 9, 2, 6], 1, nan_share=0.05),  # many ties
    _mixed(1023, [0.0, -0.0, 2.5, -2.5], 2, nan_share=0.1),
    _mixed(1024, [0.0, -0.0, 2.5, -2.5], 3, nan_share=0.1),
    _mixed(1025, [0.0, -0.0, 2.5, -2.5], 4, nan_share=0.1),
    _mixed(1500, _EXTREMES, 5, nan_share=0.05),
    _mixed(12, _EXTREMES, 6, nan_share=0.2),
    _mixed(2000, list(_NAN_BITS) + [1.0, -1.0], 7),  # NaNs of any sign and payload: one group
    np.full(2000, np.nan),
    np.full(2000, 7.0),
    _mixed(2000, [0.0, -0.0], 8),                       # one group of zeros
    np.random.RandomState(9).randn(5000) * 1e-300,      # keys differing in low bits only
    np.arange(4096.0)[::-1],                            # already in order
])
def test_ranking_groups_by_counting(values):
    # a Mask of 0 .. n-1 returns each row's group position itself
    n = len(values)
    got = ranking.ranking(values.reshape(-1, 1), None, None, 0, 2, np.arange(n))
    np.testing.assert_array_equal(got.ravel(), group_starts(values))
    # and the linear table at those positions
    table = np.array([(2 - 1.5) + (2 * (1.5 - 1) * k) / (n - 1) for k in range(n)])
    assert_same(ranking.ranking(values.reshape(-1, 1), SP=1.5), table[group_starts(values)])


@pytest.mark.parametrize("dtype", [np.int64, np.int32, np.int16, np.float32, np.float64])
def test_ranking_mask_gives_its_element_type(dtype):
    # the usage text's example: the Mask is the table, read worst to best, in its own type
    got = ranking.ranking(col(1, 2, 3, 4, 5), Mask=np.array([1, 3, 5, 7, 9], dtype=dtype))
    assert got.dtype == dtype and got.shape == (5, 1)
    np.testing.assert_array_equal(got.ravel(), [9, 7, 5, 3, 1])


# ---------------------------------------------------------------- scaling

def scaled(values, Smul):
    """The kernel's arithmetic, step by step, in Python doubles."""
    old_max = values[0]
    for v in values[1:]:
        if v > old_max:
            old_max = v
    F = [old_max - v for v in values]
    total, hi, lo = F[0], F[0], F[0]
    for f in F[1:]:
        total += f
        hi = f if f > hi else hi
        lo = f if f < lo else lo
    mean = total / len(F)
    t = (mean * Smul - hi) / (Smul - 1.0)
    if lo >= t:
        delta = hi - mean
        a = ((Smul - 1.0) * mean) / delta
        b = ((hi - mean * Smul) * mean) / delta
    else:
        delta = mean - lo
        a = mean / delta
        b = (-lo) * a
    return [a * f + b for f in F]


@pytest.mark.parametrize("objv, kwargs, expected", [
    ((0, 5, 5, 5, 5), {}, (2, 0.75, 0.75, 0.75, 0.75)),
    ((0, 5, 5, 5, 5), {"Smul": 3}, (3, 0.5, 0.5, 0.5, 0.5)),
    ((0, 0, 1), {}, (1, 1, 0)),
    ((0, 5, 5, 5, 5), {"maxormins": np.array([-1])}, (0, 5, 5, 5, 5)),
    ((0, 0, 1), {"Smul": NAN}, (1, 1, 0)),
    ((0, 0, 1), {"Smul": np.float64(2.5)}, (1, 1, 0)),
    ((4,), {}, (1,)),
    ((3, 3, 3), {"Smul": 10}, (1, 1, 1)),
    ((1, 2, 3), {"maxormins": np.array(["-1"])}, (0, 1, 2)),  # float() of the element
    ((1, 2), {"CV": cv([1], [0])}, (0, 1)),
    ((1, 2), {"CV": cv([1], [0.0]), "maxormins": np.array([2])}, (0, 1)),
    ((1, 2), {"CV": cv([1], [1])}, (1, 1)),  # equal after the penalty
    ((1, NAN, 3), {}, (NAN, NAN, NAN)),
    ((1, 2, 3), {"CV": np.empty((3, 0))}, (2, 1, 0)),
])
def test_scaling_examples(objv, kwargs, expected):
    assert_same(scaling.scaling(col(*objv), **kwargs), expected)


@pytest.mark.parametrize("seed, Smul", [(1, 2.0), (2, 2.0), (3, 3.7), (4, 50.0)])
def test_scaling_kernel_arithmetic(seed, Smul):
    rng = np.random.default_rng(seed)
    values = rng.normal(size=40) * rng.choice([1, 1e-3, 1e4], size=40)
    if seed == 2:
        values[0] = -100.0  # one outstanding best: the branch that keeps the worst at 0
    assert_same(scaling.scaling(values.reshape(-1, 1), Smul=Smul), scaled(list(values), Smul))


MSG_S_OBJV = "error in scaling: ObjV must be a n*1 Numpy ndarray. (种群的目标函数值矩阵必须是n行1列的Numpy ndarray类型矩阵。)"
MSG_S_MAXORMINS, MSG_S_CVDIM, MSG_S_CVROWS = shared_messages("scaling")
MSG_S_SMUL_TYPE = "error in scaling: Smul must be a sclar. (传入本函数的参数Smul必须为一个标量。)"
MSG_S_SMUL_RANGE = "error in scaling: Smul must be or more than 2. (传入本函数的参数Smul必须不小于2。)"


@pytest.mark.parametrize("args, kwargs, message", [
    ((C3.T,), {}, MSG_S_OBJV),
    ((C3.tolist(),), {}, MSG_S_OBJV),
    ((C3, np.ones(3), [-1], "x"), {}, MSG_S_MAXORMINS),
    ((C3, None, np.array([[1]]), 1), {}, MSG_S_MAXORMINS),
    ((C3, None, np.array([1, 1])), {}, MSG_S_MAXORMINS),
    ((C3, np.ones(3), None, np.int64(3)), {}, MSG_S_SMUL_TYPE),
    ((C3, None, None, "2"), {}, MSG_S_SMUL_TYPE),
    ((C3, np.ones(3), None, 1.999), {}, MSG_S_SMUL_RANGE),
    ((C3, None, None, True), {}, MSG_S_SMUL_RANGE),
    ((C3, np.ones(3)), {}, MSG_S_CVDIM),
    ((C3, np.ones((4, 1))), {}, MSG_S_CVROWS),
])
def test_scaling_errors(args, kwargs, message):
    raises_message(scaling.scaling, *args, message=message, **kwargs)


@pytest.mark.parametrize("fn", [scaling.scaling, exponfit.exponfit])
def test_no_rows_fails_at_the_shortcut(fn):
    with pytest.raises(IndexError):
        fn(np.empty((0, 1)))


@pytest.mark.parametrize("columns", [2**31, 2**32])
@pytest.mark.parametrize("call", [
    lambda CV: scaling.scaling(np.empty((0, 1)), CV),
    lambda CV: scaling.scaling(np.empty((0, 1)), CV, np.array([-1.0])),
    lambda CV: exponfit.exponfit(np.empty((0, 1)), CV),
    lambda CV: exponfit.exponfit(np.empty((0, 1)), CV, np.array([-1.0]), 2),
    lambda CV: joinbreach.joinbreach(CV),
    lambda CV: joinbreach.joinbreach(CV, None, True),
    lambda CV: joinbreach.joinbreach(CV, 0.5, True, True),
], ids=["scaling", "scaling-maxormins", "exponfit", "exponfit-maxormins", "joinbreach",
        "joinbreach-count", "joinbreach-parallel"])
def test_constraint_counts_beyond_32_bits(call, columns):
    # the rule's (or the kernels') sizes are C ints: the conversion fails before the
    # all-equal shortcut would raise for the missing first row, and before any result
    with pytest.raises(OverflowError) as e:
        call(np.empty((0, columns)))
    assert str(e.value) == "value too large to convert to int"


def test_scaling_result_is_new():
    objv = col(0.0, 5, 5, 5, 5)
    got = scaling.scaling(objv)
    assert got is not objv and not np.shares_memory(got, objv)
    assert_same(objv, (0, 5, 5, 5, 5))


# ---------------------------------------------------------------- exponfit

@pytest.mark.parametrize("objv, kwargs, expected", [
    ((1, 2, 3), {}, (1, 0.5, 0)),
    ((1, 2, 3), {"k": 2}, (1, 0.25, 0)),
    ((1, 2, 3), {"k": 0.5}, (1, math.sqrt(0.5), 0)),
    ((1, 2, 3), {"k": True}, (1, 0.5, 0)),
    ((1, 2, 3), {"k": None}, (1, 0.5, 0)),
    ((1, 2, 3), {"k": np.float64(2)}, (1, 0.25, 0)),
    ((1, 2, 3), {"maxormins": np.array([-1])}, (0, 0.5, 1)),
    ((1, 3, 2), {"k": NAN}, (1, NAN, NAN)),  # 1 ** NaN is 1
    ((1, NAN, 3), {}, (NAN, NAN, NAN)),
    ((5,), {"k": 3}, (1,)),
    ((2, 2), {}, (1, 1)),
    ((1, 2), {"CV": cv([1], [0])}, (0, 1)),
])
def test_exponfit_examples(objv, kwargs, expected):
    got = exponfit.exponfit(col(*objv), **kwargs)
    assert got.dtype == np.float64 and got.shape == (len(objv), 1)
    np.testing.assert_allclose(got, np.array(expected, float).reshape(-1, 1), rtol=1e-15, atol=0)


@pytest.mark.parametrize("k", [0.3, 1, 2.5])
def test_exponfit_best_one_worst_zero(k):
    got = exponfit.exponfit(col(4, -2, 7, 0.5), k=k).ravel()
    assert got[1] == 1 and got[2] == 0


@pytest.mark.parametrize("maxormins", [np.array([-1 + 0j]), np.array([-1], dtype=object)])
# NumPy's ComplexWarning, by its text: NumPy 1.23 and 1.24 have no numpy.exceptions
@pytest.mark.filterwarnings("ignore:Casting complex values to real:RuntimeWarning")
def test_exponfit_direction_of_other_dtypes_is_read_as_float64(maxormins):
    got = exponfit.exponfit(col(1, 2, 3), cv([0], [0], [1]), maxormins)
    # negated: (-1, -2, -3); row 2 becomes -1 + 1 = 0
    assert_same(got, (1 / 2, 1, 0))


MSG_E_OBJV = "error in exponfit: ObjV must be an n*1 array.  (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)"
MSG_E_MAXORMINS, MSG_E_CVDIM, MSG_E_CVROWS = shared_messages("exponfit")
MSG_E_K_TYPE = "error in exponfit: k must be a sclar. (传入本函数的参数k必须为一个标量。)"
MSG_E_K_RANGE = "error in exponfit: The k must be more than 0. (传入本函数的参数k必须大于0。)"


@pytest.mark.parametrize("args, kwargs, message", [
    ((np.ones((3, 2)),), {}, MSG_E_OBJV),
    ((np.ones(3),), {}, MSG_E_OBJV),
    ((C3, np.ones(3), [-1], 0), {}, MSG_E_MAXORMINS),
    ((C3, None, None, np.int64(2)), {}, MSG_E_K_TYPE),
    ((C3, np.ones(3), None, "1"), {}, MSG_E_K_TYPE),
    ((C3, np.ones(3), None, 0), {}, MSG_E_K_RANGE),
    ((C3, None, None, -1.0), {}, MSG_E_K_RANGE),
    ((C3, None, None, False), {}, MSG_E_K_RANGE),
    ((C3, np.ones((1, 3, 1))), {}, MSG_E_CVDIM),
    ((C3, np.ones((2, 1))), {}, MSG_E_CVROWS),
])
def test_exponfit_errors(args, kwargs, message):
    raises_message(exponfit.exponfit, *args, message=message, **kwargs)


# ---------------------------------------------------------------- joinbreach

CVJ = cv([1, -2, 3], [0, 0, 0], [-1, 0.5, 0])


@pytest.mark.parametrize("Threshold, violation, count", [
    (None, (4, 0, 0.5), 1),
    (0.5, (4, 0, 0.5), 2),
    (True, (4, 0, 0.5), 2),
    (np.float64(-1), (4, 0, 0.5), 0),
    (NAN, (4, 0, 0.5), 0),
    (np.array([0, 1, 1], np.float64), (4, 0, 0), 2),
    (np.array([0, 1, 1], np.int32), (4, 0, 0), 2),
    (np.array([0, 1, 1], np.int64), (4, 0, 0), 2),
    (np.array([0, 1, 1], np.float32), (4, 0, 0), 2),
    (np.array([0, 0, 1]), (4, 0, 0.5), 1),
    (np.array([-5, -5, -5]), (2, 0, -0.5), 2),
    (np.array([NAN, 0, 0]), (3, 0, 0.5), 1),
    (np.array([0, 9, 1, 9, 1, 9])[::2], (4, 0, 0), 2),  # strided threshold
])
@pytest.mark.parametrize("Parallel", [False, True])
def test_joinbreach_merges(Threshold, violation, count, Parallel):
    got = joinbreach.joinbreach(CVJ, Threshold, False, Parallel)
    assert_same(got, violation)
    got, n = joinbreach.joinbreach(CVJ, Threshold, True, Parallel)
    assert_same(got, violation)
    assert n == count and type(n) is int


@pytest.mark.parametrize("CV", [
    np.array([[1, -2, 3], [0, 0, 0], [-1, 0, 2]], np.int32),
    np.array([[1, -2, 3], [0, 0, 0], [-1, 0.5, 2]], np.float32),
    np.asfortranarray(cv([1, -2, 3], [0, 0, 0], [-1, 0.5, 2])),
    cv([1, 9, -2, 9, 3], [0, 9, 0, 9, 0], [-1, 9, 0.5, 9, 2])[:, ::2],
])
def test_joinbreach_reads_any_layout(CV):
    before = CV.copy()
    reference = np.ascontiguousarray(CV, dtype=float)
    for Parallel in (False, True):
        got, n = joinbreach.joinbreach(CV, np.array([0, 0, 1]), True, Parallel)
        np.testing.assert_array_equal(got, joinbreach.joinbreach(reference, np.array([0, 0, 1])))
        assert n == 1
    np.testing.assert_array_equal(CV, before)


def test_joinbreach_nan_entries_skipped_and_rows_independent():
    CV = cv([5, NAN], [0, 0], [NAN, -1], [0, 0])
    for Parallel in (False, True):
        got, n = joinbreach.joinbreach(CV, None, True, Parallel)
        assert_same(got, (5, 0, 0, 0))
        assert n == 3


@pytest.mark.parametrize("shape, Threshold, count", [
    ((0, 3), None, 0),
    ((0, 3), np.zeros(3), 0),
    ((4, 0), 0, 4),
    ((4, 0), -0.5, 0),
    ((4, 0), np.zeros(0), 4),
])
def test_joinbreach_empty(shape, Threshold, count):
    got, n = joinbreach.joinbreach(np.empty(shape), Threshold, True)
    assert_same(got, np.zeros(shape[0]))
    assert n == count


MSG_J_P = error_message("joinbreach", PARALLEL_TEXT)
MSG_J_V = "error in joinbreach: CV cannot be None. (传入参数CV必须不为None。)"
MSG_J_E = ("error in joinbreach: The elementtype of Threshold must be int or float when Threshold is a "
           "Numpy ndarray. (当传入参数Threshold是个Numpy ndarray一维数组时，其元素的类型必须是int或float。)")
MSG_J_D = ("error in joinbreach: The dimension of Threshold must be 1 when Threshold is a Numpy ndarray. "
           "(当传入参数Threshold是个Numpy ndarray类型数组时，它必须是个一维数组。)")
MSG_J_L = ("error in joinbreach: The length of Threshold must be equal to the column number of CV. "
           "(当传入参数Threshold是个Numpy ndarray类型一维数组时，它的长度必须等于CV的列数。)")
MSG_J_T = "error in joinbreach: Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)"
MSG_J_R = "error in joinbreach: Type of return_count error. (当传入参数return_count的类型不合法，详见API文档。)"
MSG_J_CVDIM = shared_messages("joinbreach")[1]


@pytest.mark.parametrize("args, message", [
    ((None, None, False, 1), MSG_J_P),
    ((None,), MSG_J_V),
    ((CVJ, np.float32(1)), MSG_J_T),
    ((CVJ, np.int64(1)), MSG_J_T),
    ((CVJ, [0, 0, 0]), MSG_J_T),
    ((CVJ, "0"), MSG_J_T),
    ((CVJ, np.array(0.0)), MSG_J_D),
    ((CVJ, np.zeros((1, 3))), MSG_J_D),
    ((CVJ, np.zeros((1, 3), bool)), MSG_J_E),  # element type before dimension
    ((CVJ, np.zeros(3, np.uint8)), MSG_J_E),
    ((CVJ, np.zeros(3, np.float16)), MSG_J_E),
    ((CVJ, np.zeros(3, complex)), MSG_J_E),
    ((CVJ, np.zeros(3, ">f8")), MSG_J_E),
    ((CVJ, np.zeros(2)), MSG_J_L),
    ((CVJ, np.zeros(2), 1), MSG_J_L),
    ((CVJ, None, 1), MSG_J_R),
    ((CVJ, None, "yes"), MSG_J_R),
    ((np.zeros((2, 3, 4)), np.zeros(3)), MSG_J_CVDIM),
])
def test_joinbreach_errors(args, message):
    raises_message(joinbreach.joinbreach, *args, message=message)


def test_joinbreach_host_errors():
    with pytest.raises(IndexError):
        joinbreach.joinbreach(np.zeros(3))
    with pytest.raises(AttributeError):
        joinbreach.joinbreach([[0, 1]])

    class Shaped:
        shape = (2, 2)

    with pytest.raises(TypeError):
        joinbreach.joinbreach(Shaped())


class Tall(np.ndarray):
    """An array that reports more rows than its buffer holds."""

    @property
    def shape(self):
        return (4,) + np.ndarray.shape.__get__(self)[1:]


@pytest.mark.parametrize("Threshold", [None, np.zeros(3)])
@pytest.mark.parametrize("Parallel", [False, True])
def test_joinbreach_rejects_a_shape_its_buffer_does_not_hold(Threshold, Parallel):
    raises_message(joinbreach.joinbreach, np.ones((2, 3)).view(Tall), Threshold, True, Parallel,
           message=MSG_J_CVDIM)


def test_joinbreach_independent_of_thread_count(run_threads):
    code = (
        "import hashlib, numpy as np\n"
        "from orvalin.core import joinbreach\n"
        "rng = np.random.default_rng(7)\n"
        "CV = rng.normal(size=(5003, 17))\n"
        "CV[rng.random(CV.shape) < 0.01] = np.nan\n"
        "out = []\n"
        "for T in (None, np.linspace(-1, 1, 17)):\n"
        "    for P in (False, True):\n"
        "        v, n = joinbreach.joinbreach(CV, T, True, P)\n"
        "        out.append(hashlib.sha256(v.tobytes()).hexdigest() + ':' + str(n))\n"
        "print(' '.join(out))\n"
    )
    runs = {n: run_threads(code, n).split() for n in (1, 2, 3, 8)}
    first = runs[1]
    assert first[0] == first[1] and first[2] == first[3]  # serial equals parallel
    assert all(r == first for r in runs.values())
