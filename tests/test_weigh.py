"""Multi-objective aggregation: peakweigh, penaltyweigh, adaptweigh, randweigh."""
import math

import numpy as np
import pytest

from orvalin.core import adaptweigh, peakweigh, penaltyweigh, randweigh

from helpers import PARALLEL_TEXT, error_message, raises_message

NAN, INF = float("nan"), float("inf")
FLT_MAX = float(np.finfo(np.float32).max)

peak = peakweigh.peakweigh
pbi = penaltyweigh.penaltyweigh
adapt = adaptweigh.adaptweigh
rand = randweigh.randweigh


def m(*rows, dtype=float):
    return np.array(rows, dtype=dtype)


def v(*values, dtype=float):
    return np.array(values, dtype=dtype)


def assert_column(got, expected):
    """A float64 column equal to `expected` (NaN with NaN, zeros with their sign)."""
    expected = np.asarray(expected, dtype=float).reshape(-1, 1)
    assert got.dtype == np.float64 and got.shape == expected.shape
    assert np.array_equal(got, expected, equal_nan=True), (got.ravel(), expected.ravel())
    numbers = ~np.isnan(expected)
    np.testing.assert_array_equal(np.signbit(got[numbers]), np.signbit(expected[numbers]))


# ---------------------------------------------------------------- references

def working(ObjV, CV=None, maxormins=None):
    """The working matrix: ObjV times the int32 signs, then the feasibility rule."""
    F = np.array(ObjV, dtype=float)
    if maxormins is not None:
        F = np.asarray(maxormins).astype(np.int32).astype(float) * F
    if CV is not None:
        top = F[0].copy()
        for row in F[1:]:
            top = np.where(row > top, row, top)
        for i, c in enumerate(np.asarray(CV, dtype=float)):
            s = 0.0
            for x in c:
                if x > 0:
                    s += x
            if s > 0:
                F[i] = top + s
    return F


def chebyshev(f, w, z):
    """max_j |f_j - z_j| * w_j in plain floats: later terms replace only when strictly greater."""
    value = abs(f[0] - z[0]) * w[0]
    for j in range(1, len(f)):
        t = abs(f[j] - z[j]) * w[j]
        if t > value:
            value = t
    return value


def boundary(f, w, z, theta):
    """d1 + d2 * theta in double precision, the sums in objective order."""
    with np.errstate(all="ignore"):
        f, w, z = (np.asarray(a, dtype=float) for a in (f, w, z))
        d1 = nw = no = np.float64(0.0)
        for j in range(len(f)):
            temp = f[j] - z[j]
            nw += w[j] * w[j]
            d1 += w[j] * temp
            no += temp * temp
        nw, no = np.sqrt(abs(nw)), np.sqrt(abs(no))
        d1 = d1 / nw
        d2 = np.float64(0.0) if no == 0 else np.sqrt(abs(1 - (d1 / no) * (d1 / no))) * no
        return float(d1 + d2 * np.float64(theta))


def single(theta):
    """The single-precision value nearest to theta, as a double."""
    with np.errstate(over="ignore"):
        return float(np.float32(theta))


def expected_values(kernel, ObjV, weights, idealPoint=None, CV=None, maxormins=None):
    F = working(ObjV, CV, maxormins)
    z = np.min(F, axis=0) if idealPoint is None else np.asarray(idealPoint, dtype=float)
    W = np.asarray(weights, dtype=float)
    rows = [F[0]] * len(W) if len(F) == 1 else list(F)
    return [kernel(f, w, z) for f, w in zip(rows, W)]


# ---------------------------------------------------------------- peakweigh, penaltyweigh

@pytest.mark.parametrize("args, kwargs, expected", [
    ((m([1, 4], [3, 2]), m([.5, .5], [.2, .8])), {}, [1.0, 0.4]),
    ((m([1, 4]), m([1, 0], [0, 1], [.5, .5]), v(0, 0)), {}, [1.0, 4.0, 2.0]),
    ((m([1, 4], [3, 2]), m([1, 1], [1, 1])), {"maxormins": v(1, -1)}, [0.0, 2.0]),
    # maxormins cast to int32: floats work, 0.5 becomes 0 and zeroes its objective
    ((m([1, 4], [3, 2]), m([1, 1], [1, 1])), {"maxormins": v(1.0, -1.0)}, [0.0, 2.0]),
    ((m([1, 4], [3, 2]), m([1, 1], [1, 1])), {"maxormins": v(0.5, 1)}, [2.0, 0.0]),
    # a given ideal point is used as it stands, not negated
    ((m([1, 4], [3, 2]), m([1, 1], [1, 1]), v(0, 5)), {"maxormins": v(1, -1)}, [9.0, 7.0]),
    ((m([1, 4], [3, 2]), m([1, 1], [1, 1]), v(0, -5)), {"maxormins": v(1, -1)}, [1.0, 3.0]),
    # the largest signed term, not the largest in magnitude
    ((m([1, 2]), m([-1, -3]), v(0, 0)), {}, [-1.0]),
    # ties keep the earlier term (here the sign of zero shows it)
    ((m([0, 0]), m([-1, 1]), v(0, 0)), {}, [-0.0]),
    ((m([0, 0]), m([1, -1]), v(0, 0)), {}, [0.0]),
    # NaN: a first term stays, a later one is passed over
    ((m([NAN, 1], [1, NAN]), m([1, 1], [1, 1]), v(0, 0)), {}, [NAN, 1.0]),
    ((m([INF, 1]), m([0, 1]), v(0, 0)), {}, [NAN]),
    # a NaN in a column makes that coordinate of the default ideal point NaN
    ((m([NAN, 1], [2, 3]), m([1, 1], [1, 1])), {}, [NAN, NAN]),
    # a one-row ObjV is its own ideal point; a zero weight row gives 0
    ((m([3, -7]), m([2, 5], [0, 0], [-1, 1])), {}, [0.0, 0.0, -0.0]),
    # no objectives: every value NaN, for N rows or K weight rows
    ((np.zeros((3, 0)), np.zeros((3, 0))), {}, [NAN] * 3),
    ((np.zeros((1, 0)), np.zeros((2, 0))), {}, [NAN] * 2),
    # no rows with a given ideal point; one row with no weight rows
    ((np.zeros((0, 2)), np.zeros((0, 2)), v(0, 0)), {}, []),
    ((m([1, 2]), np.zeros((0, 2))), {}, []),
])
def test_peakweigh_values(args, kwargs, expected):
    for parallel in (False, True, None):
        assert_column(peak(*args, **kwargs, Parallel=parallel), expected)


@pytest.mark.parametrize("f, w, z, theta, expected", [
    ([4, 3], [3, 4], [0, 0], None, 11.8),
    ([4, 3], [3, 4], [0, 0], 0.5, 5.5),
    ([3, 4], [3, 4], [0, 0], None, 5.0),
    ([3, 4], [6, 8], [0, 0], None, 5.0),
    ([0, 0], [3, 4], [3, 4], None, -5.0),
    ([3, 4], [3, 4], [3, 4], None, 0.0),     # on the ideal point
    ([4, 3], [0, 0], [0, 0], None, NAN),     # a zero weight row
    ([NAN, 3], [3, 4], [0, 0], None, NAN),
])
def test_penaltyweigh_worked_examples(f, w, z, theta, expected):
    got = pbi(m(f), m(w), v(*z), Theta=theta)
    assert_column(got, [expected])
    assert_column(got, [boundary(f, w, z, 5.0 if theta is None else theta)])


def test_penaltyweigh_without_objectives_or_weight_rows():
    assert_column(pbi(np.zeros((3, 0)), np.zeros((3, 0))), [NAN] * 3)
    assert_column(pbi(np.zeros((0, 2)), np.zeros((0, 2)), v(0, 0)), [])
    assert_column(pbi(m([1, 2]), np.zeros((0, 2))), [])
    # one row, no ideal point: every non-zero weight row gives 0
    assert_column(pbi(m([3, -7]), m([2, 5], [-1, 1], [0, 0])), [0.0, 0.0, NAN])


def grid_case(seed, N, M, K=None):
    rng = np.random.default_rng(seed)
    ObjV = rng.integers(-3, 4, (N, M)).astype(float) + rng.choice([0, 0.5, 0.125], (N, M))
    weights = rng.random((K if K is not None else N, M)) - 0.2
    CV = rng.integers(-2, 3, (N, 2)).astype(float)
    maxormins = rng.choice([1, -1], M)
    return ObjV, weights, CV, maxormins


@pytest.mark.parametrize("N, M, K", [(7, 3, None), (40, 5, None), (2, 1, None), (1, 4, 9)])
@pytest.mark.parametrize("use_cv, use_mm, use_ideal", [
    (False, False, False), (True, False, False), (False, True, False), (True, True, False),
    (True, True, True)])
def test_formulas_on_random_grids(N, M, K, use_cv, use_mm, use_ideal):
    ObjV, weights, CV, maxormins = grid_case(N * 100 + M, N, M, K)
    kwargs = {"CV": CV if use_cv else None, "maxormins": maxormins if use_mm else None,
              "idealPoint": np.linspace(-1, 1, M) if use_ideal else None}
    for parallel in (False, True, None):  # None: as False
        assert_column(peak(ObjV, weights, Parallel=parallel, **kwargs),
                      expected_values(chebyshev, ObjV, weights, **kwargs))
        for theta in (5, 0.1, 2.5):
            expected = expected_values(lambda f, w, z: boundary(f, w, z, single(theta)), ObjV,
                                       weights, **kwargs)
            assert_column(pbi(ObjV, weights, Theta=theta, Parallel=parallel, **kwargs), expected)


@pytest.mark.parametrize("fn", [peak, pbi])
def test_default_ideal_point_after_the_penalty(fn):
    ObjV = m([1, 5], [3, 2], [0, 0], [4, 1])
    weights = m([1, 0.5], [0.3, 1], [1, 2], [0.7, 0.2])
    # row 2 is infeasible: raised to the column maxima plus 2, it never sets the ideal point
    CV = m([0, -1], [0, 0], [2, 0], [0, 0])
    assert_column(fn(ObjV, weights, None, CV), fn(ObjV, weights, v(1, 1), CV))
    # every row infeasible: each column's maximum plus the smallest violation sum
    CV = m([1, 0], [0.5, 2], [3, 0], [0, 1.5])
    assert_column(fn(ObjV, weights, None, CV), fn(ObjV, weights, v(5, 6), CV))
    # the signs first, then the penalty on the signed values
    assert_column(fn(ObjV, weights, None, CV, v(-1, 1)), fn(ObjV, weights, v(1, 6), CV,
                                                            v(-1, 1)))
    # a CV without any positive entry changes nothing
    assert_column(fn(ObjV, weights, None, -np.ones((4, 3))), fn(ObjV, weights))


@pytest.mark.parametrize("theta, acts_as", [
    (None, 5.0), (5, 5.0), (5.0, 5.0), (np.float64(2.5), 2.5), (True, 1.0),
    (0.1, single(0.1)),                          # slightly above 0.1
    (1e-50, 0.0),
    (3.4028235e38, FLT_MAX),                     # above FLT_MAX, rounds down to it
    (2.0**128 - 2.0**103 - 2.0**75, FLT_MAX),    # the largest double that still does
    (2**128 - 2**103, INF),                      # halfway: rounds to even, the infinity
    (1e300, INF),
    (NAN, NAN),
])
def test_penaltyweigh_theta_in_single_precision(theta, acts_as):
    f, w, z = [4, 3], [3, 4], [0, 0]
    got = pbi(m(f, [1, 1]), m(w, [1, 0]), v(*z), Theta=theta)
    assert_column(got, [boundary(f, w, z, acts_as), boundary([1, 1], [1, 0], z, acts_as)])


def test_penaltyweigh_theta_is_not_the_double():
    got = pbi(m([4, 3]), m([3, 4]), v(0, 0), Theta=0.1)
    assert got[0, 0] != boundary([4, 3], [3, 4], [0, 0], 0.1)


def test_penaltyweigh_theta_beyond_float_range():
    with pytest.raises(OverflowError):
        pbi(m([4, 3]), m([3, 4]), None, None, None, 2**1100)


def strided(a):
    """The same values, every other element of a buffer twice the size."""
    return np.repeat(a, 2, axis=-1)[..., ::2]


SPOILS = {
    "int64": lambda a: a.astype(np.int64),
    "int32": lambda a: a.astype(np.int32),
    "float32": lambda a: a.astype(np.float32),
    "fortran": lambda a: np.asfortranarray(a) if a.ndim == 2 else strided(a),
    "transposed": lambda a: np.ascontiguousarray(a.T).T if a.ndim == 2 else a[::-1].copy()[::-1],
    "strided": strided,
}


@pytest.mark.parametrize("fn", [peak, pbi])
@pytest.mark.parametrize("spoil", SPOILS.values(), ids=SPOILS.keys())
def test_any_dtype_or_layout_and_arguments_left_alone(fn, spoil):
    ObjV = m([1, 4, 2], [3, 2, 0], [2, 6, -1], [0, 1, 5])
    weights = m([1, 3, 2], [2, 1, 1], [2, 2, 1], [1, 1, 3])
    CV = m([0, 1], [0, 0], [-1, 0], [3, 0])
    mm, z = v(1, -1, 1), v(0, -6, -1)
    args = [spoil(a) for a in (ObjV, weights, z, CV, mm)]
    before = [a.copy() for a in args]
    assert_column(fn(*args), fn(ObjV, weights, z, CV, mm))
    assert_column(fn(args[0], args[1], None, args[3], args[4]), fn(ObjV, weights, None, CV, mm))
    for a, b in zip(args, before):
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("fn", [peak, pbi])
def test_result_is_new_and_caller_objv_unchanged(fn):
    ObjV = m([1, 4], [3, 2])
    kept = ObjV.copy()
    for kwargs in ({}, {"CV": m([1], [0])}, {"maxormins": v(-1, 1)}):
        got = fn(ObjV, m([1, 1], [1, 1]), **kwargs)
        assert not np.shares_memory(got, ObjV)
        np.testing.assert_array_equal(ObjV, kept)


THREAD_CODE = """
import numpy as np
from orvalin.core import peakweigh, penaltyweigh
rng = np.random.default_rng(5)
ObjV, W, CV = rng.random((1003, 4)), rng.random((1003, 4)), rng.random((1003, 2)) - 0.8
one = rng.random((1, 4))
out = []
for par in (False, True):
    out.append(peakweigh.peakweigh(ObjV, W, None, CV, np.array([1, -1, 1, 1]), par))
    out.append(penaltyweigh.penaltyweigh(ObjV, W, None, CV, None, 0.3, par))
    out.append(peakweigh.peakweigh(one, W, None, None, None, par))
    out.append(penaltyweigh.penaltyweigh(one, W, None, None, None, None, par))
assert all(np.array_equal(a, b, equal_nan=True) for a, b in zip(out[:4], out[4:]))
print(b"".join(a.tobytes() for a in out).hex())
"""


def test_same_results_for_any_thread_count(run_threads):
    outputs = {n: run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(set(outputs.values())) == 1


# ---------------------------------------------------------------- their messages

def decomposition_messages(module):
    texts = {
        "parallel": PARALLEL_TEXT,
        "theta_type": "Theta must be a scalar. (Theta必须是一个标量。)",
        "theta_value": "Theta must be bigger than 0. (Theta必须是大于0。)",
        "ObjV": "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)",
        "weights": "weights must be a Numpy ndarray. (weights必须是numpy的array类型矩阵。)",
        "disagree": "weights and ObjV disagree. (weights和ObjV不匹配，详见help()帮助文档。)",
        "maxormins": "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，"
                     "详见help()帮助文档。)",
        "CV": "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
        "ideal_dim": "idealPoint must be a 1-D Numpy ndarray. "
                     "(输入参数idealPoint必须是一个numpy ndarray类型的一维数组。)",
        "ideal_len": "The length of idealPoint must be equal to the column number of ObjV. "
                     "(输入参数idealPoint的长度必须等于ObjV的列数。)",
    }
    return {k: error_message(module, t) for k, t in texts.items()}


GOOD = {"ObjV": m([1, 4], [3, 2]), "weights": m([1, 1], [1, 2])}

CHECK_ORDER = [
    ({"Parallel": 1}, "parallel"),
    ({"Parallel": np.bool_(True)}, "parallel"),
    ({"Parallel": 1, "ObjV": [[1, 4], [3, 2]]}, "parallel"),
    ({"ObjV": [[1, 4], [3, 2]]}, "ObjV"),
    ({"ObjV": v(1, 4)}, "ObjV"),
    ({"ObjV": np.ones((2, 2, 1))}, "ObjV"),
    ({"ObjV": [[1, 4], [3, 2]], "weights": [[1, 1]]}, "ObjV"),
    ({"weights": [[1, 1], [1, 2]]}, "weights"),
    ({"weights": v(1, 1)}, "weights"),
    ({"weights": m([1, 1, 1], [1, 1, 1])}, "disagree"),
    ({"weights": m([1, 1], [1, 1], [1, 1])}, "disagree"),
    ({"ObjV": m([1, 4]), "weights": m([1, 1, 1])}, "disagree"),
    ({"weights": m([1, 1]), "maxormins": [1, 1]}, "disagree"),
    ({"maxormins": [1, -1]}, "maxormins"),
    ({"maxormins": m([1, -1])}, "maxormins"),
    ({"maxormins": v(1, -1, 1)}, "maxormins"),
    ({"CV": v(1, 0)}, "CV"),
    ({"CV": m([1], [0], [0])}, "CV"),
    ({"CV": np.ones((2, 1, 1))}, "CV"),
    ({"idealPoint": [0, 0]}, "ideal_dim"),
    ({"idealPoint": m([0, 0])}, "ideal_dim"),
    ({"idealPoint": v(0, 0, 0)}, "ideal_len"),
    ({"maxormins": v(1), "CV": v(1, 0), "idealPoint": [0]}, "maxormins"),
    ({"CV": v(1, 0), "idealPoint": [0]}, "CV"),
]
THETA_ORDER = [
    ({"Theta": "5"}, "theta_type"),
    ({"Theta": np.int64(5)}, "theta_type"),
    ({"Theta": np.float32(5)}, "theta_type"),
    ({"Theta": [5]}, "theta_type"),
    ({"Theta": 0}, "theta_value"),
    ({"Theta": False}, "theta_value"),
    ({"Theta": -1}, "theta_value"),
    ({"Theta": -0.5}, "theta_value"),
    ({"Theta": -INF}, "theta_value"),
    ({"Theta": "5", "Parallel": 1}, "parallel"),
    ({"Theta": 0, "ObjV": [[1]]}, "theta_value"),
    ({"Theta": None, "ObjV": [[1]]}, "ObjV"),
]


@pytest.mark.parametrize("fn, name, cases", [
    (peak, "peakweigh", CHECK_ORDER), (pbi, "penaltyweigh", CHECK_ORDER + THETA_ORDER)])
def test_decomposition_messages_in_check_order(fn, name, cases):
    msgs = decomposition_messages(name)
    for spoiled, key in cases:
        kwargs = dict(GOOD, **spoiled)
        before = {k: np.copy(a) for k, a in kwargs.items() if isinstance(a, np.ndarray)}
        raises_message(fn, **kwargs, message=msgs[key])
        for k, a in before.items():
            np.testing.assert_array_equal(kwargs[k], a)


@pytest.mark.parametrize("fn", [peak, pbi])
def test_cv_is_not_type_tested(fn):
    with pytest.raises(AttributeError):
        fn(GOOD["ObjV"], GOOD["weights"], CV=[[0], [1]])


@pytest.mark.parametrize("fn", [peak, pbi])
def test_no_rows_and_no_ideal_point_is_numpy_error(fn):
    with pytest.raises(ValueError) as e:
        fn(np.zeros((0, 2)), np.zeros((0, 2)))
    with pytest.raises(ValueError) as numpy_error:
        np.min(np.zeros((0, 2)), 0)
    assert str(e.value) == str(numpy_error.value)


# ---------------------------------------------------------------- adaptweigh

def adaptive(F):
    """The adaptive weights and values of a two-column working matrix in plain floats."""
    F = [[float(x) for x in row] for row in F]
    zp = [max(r[j] for r in F) for j in range(2)]
    zm = [min(r[j] for r in F) for j in range(2)]
    weight = [(F[0][j] - zm[j]) / (zp[j] - zm[j] + 0.1) for j in range(2)]
    for row in F[1:]:
        weight = [weight[j] + (row[j] - zm[j]) / (zp[j] - zm[j] + 0.1) for j in range(2)]
    return [weight[0] * r[0] + weight[1] * r[1] for r in F]


@pytest.mark.parametrize("ObjV, kwargs", [
    (m([1, 4], [3, 2], [2, 6]), {}),
    (m([1, 4], [3, 2], [2, 6]), {"maxormins": v(-1, -1)}),
    (m([1, 4], [3, 2], [2, 6]), {"maxormins": v(1, -1), "CV": m([0], [1.5], [-1])}),
    (m([0.5, -4], [3, 2.25], [2, 6], [-7, 1e3]), {"CV": m([2, 1], [0, 0], [0, 3], [0, 0])}),
])
def test_adaptweigh_formula(ObjV, kwargs):
    F = working(ObjV, kwargs.get("CV"), kwargs.get("maxormins"))
    assert_column(adapt(ObjV, **kwargs), adaptive(F))


def test_adaptweigh_worked_example():
    got = adapt(m([1, 4], [3, 2], [2, 6]))
    r0, r1 = 2.0 + 0.1, 4.0 + 0.1
    w0, w1 = 0 / r0 + 2 / r0 + 1 / r0, 2 / r1 + 0 / r1 + 4 / r1
    assert_column(got, [w0 * 1 + w1 * 4, w0 * 3 + w1 * 2, w0 * 2 + w1 * 6])
    np.testing.assert_allclose(got.ravel(), [7.282230, 7.212544, 11.637631], atol=1e-6)


@pytest.mark.parametrize("ObjV, expected", [
    (m([3, -2, 7]), [0.0]),                         # one row: every weight 0
    (m([1, 5], [1, 5], [1, 5]), [0.0, 0.0, 0.0]),    # identical rows
    (m([2, 1], [2, 3]), [2 / (2.0 + 0.1) * 1, 2 / (2.0 + 0.1) * 3]),  # an equal column: weight 0
    (m([NAN, 1], [1, 2]), [NAN, NAN]),
])
def test_adaptweigh_edges(ObjV, expected):
    assert_column(adapt(ObjV), expected)


def test_adaptweigh_maxormins_negates_and_cv_copies():
    ObjV = m([1, 4], [3, 2], [2, 6])
    kept = ObjV.copy()
    assert_column(adapt(ObjV, None, v(-1, -1)), adapt(-ObjV))
    assert_column(adapt(ObjV, -np.ones((3, 2))), adapt(ObjV))
    adapt(ObjV, m([1], [0], [0]))
    np.testing.assert_array_equal(ObjV, kept)


# ---------------------------------------------------------------- randweigh

def drawn(seed, M):
    np.random.seed(seed)
    return np.random.rand(M)


@pytest.mark.parametrize("ObjV, kwargs", [
    (m([1, 4], [3, 2], [2, 6]), {}),
    (m([1, 4], [3, 2], [2, 6]), {"maxormins": v(1, -1)}),
    (m([0.5, -4], [3, 2.25], [2, 6]), {"CV": m([2, 1], [0, 0], [0, 3]), "maxormins": v(-1, 1)}),
    (m([1, 4], [3, 2], [2, 6], dtype=np.int64), {"maxormins": v(-1, 1)}),
])
@pytest.mark.parametrize("seed", [0, 7])
def test_randweigh_replays_one_draw(ObjV, kwargs, seed):
    r = drawn(seed, 2)
    after = np.random.get_state()
    w = r / (r[0] + r[1])
    F = working(ObjV, kwargs.get("CV"), kwargs.get("maxormins"))
    np.random.seed(seed)
    assert_column(rand(ObjV, **kwargs), [float(w[0]) * a + float(w[1]) * b for a, b in F])
    state = np.random.get_state()
    assert state[2] == after[2] and np.array_equal(state[1], after[1])


def test_randweigh_draws_afresh_and_edges():
    ObjV = m([1, 4], [3, 2])
    np.random.seed(3)
    first, second = rand(ObjV), rand(ObjV)
    assert not np.array_equal(first, second)
    # one objective: the weight is 1
    np.random.seed(3)
    assert_column(rand(m([2.5], [-1], [7]), m([0], [1], [0])), [2.5, 7 + 1, 7])
    # no rows: M draws, an empty column
    np.random.seed(4)
    assert rand(np.zeros((0, 3))).shape == (0, 1)
    assert np.random.rand() == drawn(4, 4)[3]


# ---------------------------------------------------------------- dtypes and messages

@pytest.mark.parametrize("dtype, kwargs, adapt_dtype", [
    (np.float64, {}, np.float64),
    (np.float32, {}, np.float32),
    (np.float32, {"maxormins": v(1, -1, dtype=np.int64)}, np.float64),
    (np.float32, {"CV": m([0], [1], [0])}, np.float64),
    (np.int64, {}, np.float64),
    (np.int32, {}, np.float64),
    (np.int64, {"maxormins": v(1, -1, dtype=np.int64)}, np.float64),
    (np.int32, {"CV": m([0], [1], [0])}, np.float64),
])
def test_result_dtypes(dtype, kwargs, adapt_dtype):
    ObjV = m([1, 4], [3, 2], [2, 6], dtype=dtype)
    assert adapt(ObjV, **kwargs).dtype == adapt_dtype
    assert rand(ObjV, **kwargs).dtype == np.float64
    W = np.ones((3, 2), dtype=dtype)
    assert peak(ObjV, W, **kwargs).dtype == np.float64
    assert pbi(ObjV, W, **kwargs).dtype == np.float64


def aggregate_messages(module):
    texts = {
        "ObjV": "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)",
        "maxormins": "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，"
                     "详见help()帮助文档。)",
        "CV": "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    }
    return {k: error_message(module, t) for k, t in texts.items()}


AGGREGATE_ORDER = [
    ({"ObjV": [[1, 4], [3, 2]]}, "ObjV"),
    ({"ObjV": [[1, 4], [3, 2]], "maxormins": [1]}, "ObjV"),
    ({"maxormins": [1, -1]}, "maxormins"),
    ({"maxormins": m([1, -1])}, "maxormins"),
    ({"maxormins": v(1, -1, 1)}, "maxormins"),
    ({"maxormins": v(1), "CV": v(1, 0)}, "maxormins"),
    ({"CV": v(0, 1)}, "CV"),
    ({"CV": m([0], [0], [1])}, "CV"),
]


@pytest.mark.parametrize("fn, name", [(adapt, "adaptweigh"), (rand, "randweigh")])
def test_aggregate_messages_in_check_order(fn, name):
    msgs = aggregate_messages(name)
    for spoiled, key in AGGREGATE_ORDER:
        kwargs = dict({"ObjV": m([1, 4], [3, 2])}, **spoiled)
        raises_message(fn, **kwargs, message=msgs[key])  # randweigh draws nothing


@pytest.mark.parametrize("fn", [adapt, rand])
@pytest.mark.parametrize("kwargs, kind", [
    ({"CV": [[0], [1]]}, AttributeError),           # CV is not type-tested
    ({"ObjV": v(1, 2), "maxormins": v(1)}, IndexError),
    ({"ObjV": v(1, 2), "CV": m([0], [1])}, IndexError),
])
def test_aggregate_host_errors(fn, kwargs, kind):
    kwargs = dict({"ObjV": m([1, 4], [3, 2])}, **kwargs)
    before = np.random.get_state()
    with pytest.raises(kind):
        fn(**kwargs)
    assert np.array_equal(np.random.get_state()[1], before[1])


def test_randweigh_vector_objv_fails_before_the_draw():
    raises_message(rand, v(1, 2), message="tuple index out of range", kind=IndexError)


def test_randweigh_multiplies_the_signs_as_passed():
    # int8 times int8 stays int8 (wrapping), with no cast of the signs to int32
    ObjV, signs = m([100, 1], [1, 3], dtype=np.int8), v(2, 1, dtype=np.int8)
    r = drawn(11, 2)
    w = r / (r[0] + r[1])
    np.random.seed(11)
    assert_column(rand(ObjV, None, signs), [float(w[0]) * -56 + float(w[1]), float(w[0]) * 2 +
                                            float(w[1]) * 3])


def test_no_rows_with_a_cv_of_no_rows():
    none, cv = np.zeros((0, 2)), np.zeros((0, 1))
    assert_column(peak(none, none, v(0, 0), cv), [])
    assert_column(pbi(none, none, v(0, 0), cv, v(1, -1)), [])
    with pytest.raises(ValueError):
        peak(none, none, None, cv)
    with pytest.raises(ValueError):
        adapt(none, cv)
    np.random.seed(2)
    assert_column(rand(none, cv), [])
    assert np.random.rand() == drawn(2, 3)[2]
