"""Reference points: spawnideal and spawngrid (spawnspread is in test_reference.py)."""
import itertools

import numpy as np
import pytest

from orvalin.core import spawngrid, spawnideal

from helpers import error_message, raises_message

NAN = float("nan")

ideal = spawnideal.spawnideal
grid = spawngrid.spawngrid


def m(*rows, dtype=float):
    return np.array(rows, dtype=dtype)


def v(*values, dtype=float):
    return np.array(values, dtype=dtype)


def assert_point(got, expected):
    """A new 1-D float64 array equal to `expected` (NaN with NaN, zeros with their sign)."""
    expected = np.asarray(expected, dtype=float)
    assert type(got) is np.ndarray and got.dtype == np.float64 and got.shape == expected.shape
    assert np.array_equal(got, expected, equal_nan=True), (got, expected)
    numbers = ~np.isnan(expected)
    np.testing.assert_array_equal(np.signbit(got[numbers]), np.signbit(expected[numbers]))


# ---------------------------------------------------------------- spawnideal

IDEAL_TEXT = {
    "reverse": "reverse must be None, True or False. (传入参数reverse必须是None,True或者False。)",
    "ObjV": "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)",
    "maxormins": "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "CV": "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    "old": "old_idealPoint must be a 1-D Numpy ndarray. "
           "(输入参数old_idealPoint必须是一个Numpy ndarray类型的一维数组。)",
    "short": "old_idealPoint must have as many elements as ObjV has columns. "
             "(old_idealPoint的元素个数必须等于ObjV的列数。)",
}
IDEAL_MSG = {key: error_message("spawnideal", text) for key, text in IDEAL_TEXT.items()}


def penalised(ObjV, CV=None, maxormins=None):
    """ObjV times the int32 signs, then the feasibility rule, in plain loops."""
    F = np.array(ObjV, dtype=float)
    if maxormins is not None:
        F = np.asarray(maxormins).astype(np.int32).astype(float) * F
    if CV is not None:
        top = F[0].copy()
        for row in F[1:]:
            top = np.where(row > top, row, top)
        for i, c in enumerate(np.asarray(CV, dtype=float)):
            s = sum(x for x in c if x > 0)
            if s > 0:
                F[i] = top + s
    return F


def ideal_reference(ObjV, CV=None, maxormins=None, old=None, reverse=False):
    F = penalised(ObjV, CV, maxormins)
    extreme = np.max if reverse else np.min
    if old is None:
        return extreme(F, axis=0)
    zm = F[0] if len(F) == 1 else extreme(F, axis=0)
    old = np.asarray(old, dtype=float)
    keep = [(z <= o) if reverse else (o <= z) for o, z in zip(old, zm)]
    return np.array([o if k else z for o, z, k in zip(old, zm, keep)])


O2 = m([1, 5], [3, 2])
CV2 = m([0], [2])


@pytest.mark.parametrize("args, kwargs, expected", [
    ((O2,), {}, [1, 2]),
    ((O2,), {"reverse": True}, [3, 5]),
    ((O2,), {"reverse": None}, [1, 2]),
    ((O2, None, v(1, -1)), {}, [1, -5]),
    ((O2, None, v(1, -1)), {"reverse": True}, [3, -2]),
    # maxormins is used as int32: fractions truncated toward zero
    ((O2, None, v(1.7, -1.2)), {}, [1, -5]),
    ((O2, None, v(0.5, 1)), {}, [0, 2]),
    # the second row penalised to [5, 7]
    ((O2, CV2), {}, [1, 5]),
    ((O2, CV2), {"reverse": True}, [5, 7]),
    ((O2, CV2, v(1, -1)), {}, [1, -5]),
    ((O2, CV2, v(1, -1)), {"reverse": True}, [5, 0]),
    # violations of 0 or less (and NaN) add nothing
    ((O2, m([0, -1], [-3, NAN])), {}, [1, 2]),
    ((O2, m([0, 0], [0, 0]), None, v(0, 9)), {}, [0, 2]),
    ((O2, None, None, v(0, 9)), {}, [0, 2]),
    ((O2, None, None, v(0, 9)), {"reverse": True}, [3, 9]),
    # one row with an earlier point: the row itself is the candidate
    ((m([4, 1]), None, None, v(2, 2)), {}, [2, 1]),
    ((m([4, 1]), None, None, v(2, 2)), {"reverse": True}, [4, 2]),
    ((m([4, 1]),), {}, [4, 1]),
    # ties keep the earlier value, also of two zeros of opposite sign
    ((m([0.0]), None, None, v(-0.0)), {}, [-0.0]),
    ((m([0.0]), None, None, v(-0.0)), {"reverse": True}, [-0.0]),
    ((m([-0.0]), None, None, v(0.0)), {}, [0.0]),
    ((m([-0.0], [0.0]), None, None, v(0.0)), {"reverse": True}, [0.0]),
    # a NaN on either side of the merge takes the candidate
    ((m([0, NAN]), None, None, v(NAN, 1)), {}, [0, NAN]),
    ((m([0, NAN]), None, None, v(NAN, 1)), {"reverse": True}, [0, NAN]),
    # without an earlier point NumPy's reductions let a NaN through
    ((m([NAN, 1], [2, 3]),), {}, [NAN, 1]),
    ((m([2, 1], [NAN, 3]),), {"reverse": True}, [NAN, 3]),
    # with one: the reduction's NaN meets the earlier value
    ((m([2, 1], [NAN, 3]), None, None, v(0, 0)), {}, [NAN, 0]),
    # of equal values NumPy keeps the later one
    ((m([0.0, -0.0], [-0.0, 0.0]),), {}, [-0.0, 0.0]),
    ((m([0.0, -0.0], [-0.0, 0.0]),), {"reverse": True}, [-0.0, 0.0]),
    # an earlier point longer than M contributes its first M values
    ((O2, None, None, v(0, 9, -50, -50)), {}, [0, 2]),
    # integer, non-contiguous and object earlier points are converted
    ((O2, None, None, np.arange(8)[::3]), {}, [0, 2]),
    ((O2, None, None, v(0, 9, dtype=object)), {"reverse": True}, [3, 9]),
    # no objectives
    ((np.empty((3, 0)),), {}, []),
    ((np.empty((1, 0)), m([1], [1], [1])[:1], None, v()), {}, []),
    # any numeric dtype and layout of ObjV
    ((np.array([[1, 3], [5, 2]], dtype=np.int8).T,), {}, [1, 2]),
    ((np.asfortranarray(O2), None, np.array([-1, 1], dtype=np.int64)), {}, [-3, 2]),
])
def test_spawnideal_values(args, kwargs, expected):
    assert_point(ideal(*args, **kwargs), expected)


@pytest.mark.parametrize("N, M", [(1, 3), (2, 1), (7, 4)])
@pytest.mark.parametrize("with_CV, with_signs, with_old, reverse",
                         list(itertools.product([False, True], repeat=4)))
def test_spawnideal_against_steps(N, M, with_CV, with_signs, with_old, reverse):
    # values drawn from a small set, so that ties, signed zeros and NaNs meet
    rng = np.random.default_rng(N * 100 + M)
    pool = np.array([-1.5, -0.0, 0.0, 2.0, 3.0, NAN])
    ObjV = rng.choice(pool, size=(N, M))
    CV = rng.choice(np.array([-1.0, 0.0, 0.5, NAN, 2.0]), size=(N, 2)) if with_CV else None
    signs = rng.choice(np.array([1, -1]), size=M) if with_signs else None
    old = rng.choice(pool, size=M + 1) if with_old else None
    expected = ideal_reference(ObjV, CV, signs, old, reverse)
    assert_point(ideal(ObjV, CV, signs, old, reverse), expected)


def one_column_cases():
    """Columns of nine rows and more where zeros of both signs (or NaNs of several kinds) tie."""
    rng = np.random.default_rng(7)
    neg_nan = -np.float64(NAN)
    payload = np.frombuffer(np.uint64(0x7FF8000000000123).tobytes(), np.float64)[0]
    for N in (9, 10, 16, 17, 33, 100):
        last_negative = np.zeros(N)
        last_negative[-1] = -0.0
        last_positive = np.full(N, -0.0)
        last_positive[-1] = 0.0
        yield f"{N}-zeros-then--0", last_negative
        yield f"{N}--0s-then-0", last_positive
        yield f"{N}-mixed-zeros", rng.choice([0.0, -0.0, 1.0, -1.0], size=N)
        yield f"{N}-nans", rng.choice([0.0, -0.0, 1.0, NAN, neg_nan, payload], size=N)


ONE_COLUMN = list(one_column_cases())


@pytest.mark.parametrize("column", [c for _, c in ONE_COLUMN], ids=[i for i, _ in ONE_COLUMN])
@pytest.mark.parametrize("reverse", [False, True])
def test_spawnideal_one_column_is_numpys_reduction(column, reverse):
    # NumPy's min/max of a single column is one contiguous reduction; which of two tied zeros
    # (or which NaN) it returns is its own: the result must be NumPy's, bit for bit
    ObjV = column.reshape(-1, 1)
    expected = ObjV.max(axis=0) if reverse else ObjV.min(axis=0)
    assert ideal(ObjV, reverse=reverse).tobytes() == expected.tobytes()
    # the same candidate meets an earlier point that never wins (a NaN candidate is taken too)
    old = v(-np.inf if reverse else np.inf)
    assert ideal(ObjV, None, None, old, reverse).tobytes() == expected.tobytes()
    # and with several columns, each column is NumPy's reduction along axis 0
    wide = np.column_stack([column, column[::-1], np.roll(column, 3)])
    expected = wide.max(axis=0) if reverse else wide.min(axis=0)
    assert ideal(wide, reverse=reverse).tobytes() == expected.tobytes()


def _numpy_keeps_first_zero():
    # NumPy 2's min/max of one column returns the first of two tied zeros; NumPy 1.x (1.23.5
    # at least) the last, and a single column's extreme is NumPy's own (test above)
    X = np.zeros((9, 1))
    X[-1, 0] = -0.0
    return not np.signbit(X.min(axis=0)[0])


@pytest.mark.skipif(not _numpy_keeps_first_zero(),
                    reason="this NumPy's reduction returns the other of two tied zeros")
def test_spawnideal_one_column_zero_tie_example():
    X = np.zeros((9, 1))
    X[-1, 0] = -0.0
    assert_point(ideal(X), [0.0])
    Y = np.full((9, 1), -0.0)
    Y[-1, 0] = 0.0
    assert_point(ideal(Y, reverse=True), [-0.0])


BAD_OLD = m([0, 0])
SHORT_OLD = v(0)


@pytest.mark.parametrize("args, kwargs, key", [
    ((O2,), {"reverse": 1}, "reverse"),
    ((O2,), {"reverse": 0}, "reverse"),
    ((O2,), {"reverse": np.bool_(True)}, "reverse"),
    # reverse first, before every other check
    (([[1, 2]], [1], [1, 2, 3], BAD_OLD, "no"), {}, "reverse"),
    (([[1, 5], [3, 2]],), {}, "ObjV"),
    ((v(1, 2),), {}, "ObjV"),
    ((np.ones((2, 2, 1)), [1], [1, 2, 3], BAD_OLD), {}, "ObjV"),
    ((O2, None, v(1, -1, 1)), {}, "maxormins"),
    ((O2, None, m([1, -1])), {}, "maxormins"),
    ((O2, None, [1, -1]), {}, "maxormins"),
    ((O2, v(1, 2), [1, -1], BAD_OLD), {}, "maxormins"),
    ((O2, v(0, 2)), {}, "CV"),
    ((O2, m([0], [2], [1])), {}, "CV"),
    ((O2, m([0], [2], [1]), None, BAD_OLD), {}, "CV"),
    ((O2, None, None, BAD_OLD), {}, "old"),
    ((O2, None, None, [0, 9]), {}, "old"),
    ((O2, CV2, v(1, -1), BAD_OLD, True), {}, "old"),
    # the earlier point must hold M values; its dimensions are checked first
    ((O2, None, None, SHORT_OLD), {}, "short"),
    ((O2, CV2, None, v(), True), {}, "short"),
    ((O2, None, None, m([0])), {}, "old"),
])
def test_spawnideal_messages(args, kwargs, key):
    raises_message(ideal, *args, message=IDEAL_MSG[key], **kwargs)


@pytest.mark.parametrize("args, kind, text", [
    # ObjV is converted before maxormins is examined
    ((m(["a", 1], [2, 3], dtype=object), None, [1, 2]), ValueError, "could not convert"),
    # maxormins is converted (and applied) before CV is examined
    ((O2, v(1, 2), v("a", 1, dtype=object)), ValueError, "invalid literal"),
    # the penalty is applied before old_idealPoint is examined
    ((O2, m(["a"], [1], dtype=object), None, BAD_OLD), ValueError, "could not convert"),
    # CV gets no type test
    ((O2, [[0], [2]]), AttributeError, "'list' object has no attribute 'ndim'"),
    # no rows: NumPy's error for an empty reduction, whatever else is given
    ((np.empty((0, 2)),), ValueError, "zero-size array to reduction operation minimum"),
    ((np.empty((0, 2)), np.empty((0, 1)), v(1, 1), v(0, 0)), ValueError,
     "zero-size array to reduction operation minimum"),
    ((np.empty((0, 2)), np.empty((0, 1)), None, v(0, 0), True), ValueError,
     "zero-size array to reduction operation maximum"),
])
def test_spawnideal_host_errors_in_step_order(args, kind, text):
    with pytest.raises(kind, match=text):
        ideal(*args)


def test_spawnideal_leaves_its_arguments_alone():
    # already C-contiguous float64 and alone: the result is still a new array
    ObjV = m([1, 5], [3, 2])
    got = ideal(ObjV)
    assert not np.may_share_memory(got, ObjV)
    got[:] = 99
    np.testing.assert_array_equal(ObjV, m([1, 5], [3, 2]))

    args = [m([1, 5], [3, 2]), m([0], [2]), np.array([1, -1]), v(0, 9, 4)]
    before = [a.copy() for a in args]
    for old in (args[3], np.array([0, 9, 4])[::1], np.asfortranarray(args[3])):
        for rows in (args[0], args[0][:1]):
            got = ideal(rows, args[1][:len(rows)], args[2], old)
            assert all(got is not a and not np.may_share_memory(got, a) for a in args + [old])
    for a, b in zip(args, before):
        np.testing.assert_array_equal(a, b)


def test_spawnideal_keywords():
    assert_point(ideal(ObjV=O2, CV=CV2, maxormins=v(1, -1), old_idealPoint=v(0, 0),
                       reverse=True), [5, 0])
    with pytest.raises(TypeError):
        ideal(O2, idealPoint=v(0, 0))
    with pytest.raises(TypeError):
        ideal()


def test_spawnideal_tracks_the_best_over_calls():
    # a run's ideal point: the merge of every generation's point, in order
    rng = np.random.default_rng(5)
    point, seen = None, []
    for _ in range(6):
        gen = rng.normal(size=(rng.integers(1, 5), 3))
        seen.append(gen)
        point = ideal(gen, None, None, point)
    np.testing.assert_array_equal(point, np.vstack(seen).min(axis=0))


THREAD_CODE = """
import hashlib
import numpy as np
from orvalin.core.spawnideal import spawnideal
from orvalin.core.spawngrid import spawngrid
rng = np.random.default_rng(3)
ObjV = rng.normal(size=(5000, 4))
CV = rng.normal(size=(5000, 2)) - 1
old = rng.normal(size=4)
out = [spawnideal(ObjV, CV, np.array([1, -1, 1, -1]), old, r) for r in (False, True)]
out += [spawnideal(ObjV), spawngrid(4, 10**4)[0]]
print(hashlib.sha256(b"".join(a.tobytes() for a in out)).hexdigest())
"""


def test_same_results_for_any_thread_count(run_threads):
    outputs = {n: run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(set(outputs.values())) == 1


# ---------------------------------------------------------------- spawngrid

GRID_MSG = error_message("spawngrid", "The NUM is too small to build a grid. "
                                      "(期望得到的点集大小NUM太小以至于无法生成一个完整的网格点集。)")


def grid_steps(Dim, NUM):
    """The grid by NumPy's own functions, step by step."""
    n = int(NUM ** (1 / Dim))
    if n < 2:
        raise RuntimeError(GRID_MSG)
    lins = np.linspace(0, 1, n)
    Xis = []
    for _ in range(Dim):
        Xis.append(lins)
    X = np.meshgrid(*Xis)
    n_power_Dim = int(n ** Dim)
    Point = np.zeros((n_power_Dim, 0))
    for i in range(Dim):
        Point = np.hstack([Point, X[i].reshape(n_power_Dim, 1)])
    return Point, Point.shape[0]


@pytest.mark.parametrize("Dim, NUM, rows", [
    (2, 9, [(0, 0), (0.5, 0), (1, 0), (0, 0.5), (0.5, 0.5), (1, 0.5), (0, 1), (0.5, 1), (1, 1)]),
    (3, 8, [(0, 0, 0), (0, 0, 1), (1, 0, 0), (1, 0, 1), (0, 1, 0), (0, 1, 1), (1, 1, 0),
            (1, 1, 1)]),
    (1, 5, [(0,), (0.25,), (0.5,), (0.75,), (1,)]),
    (2, 4, [(0, 0), (1, 0), (0, 1), (1, 1)]),
])
def test_spawngrid_worked_grids(Dim, NUM, rows):
    got = grid(Dim, NUM)
    assert type(got) is tuple and len(got) == 2
    Point, Sizes = got
    assert type(Sizes) is int and Sizes == len(rows)
    assert Point.dtype == np.float64 and Point.flags.c_contiguous
    np.testing.assert_array_equal(Point, np.array(rows, dtype=float))


@pytest.mark.parametrize("Dim, NUM, n", [
    (1, 2, 2), (1, 7.9, 7), (2, 100, 10), (2, 100.0, 10), (2, 10, 3), (4, 81, 3), (3, 27, 3),
    # a root just short of an integer in double precision
    (3, 64, 3), (3, 65, 4), (3, 125, 4), (3, 1000, 9),
    (5, 1024, 4), (6, 4096, 3), (7, 300, 2), (3, 10**6, 99),
    (np.int64(3), 27, 3), (True, 3, 3), (2, np.float64(16), 4),
])
def test_spawngrid_matches_the_steps(Dim, NUM, n):
    Point, Sizes = grid(Dim, NUM)
    ref, ref_sizes = grid_steps(Dim, NUM)
    assert Sizes == ref_sizes == n ** int(Dim)
    assert Point.shape == (n ** int(Dim), int(Dim)) and Point.dtype == np.float64
    np.testing.assert_array_equal(Point, ref)
    assert not np.signbit(Point).any()


@pytest.mark.parametrize("Dim, NUM", [
    (1, 1), (2, 3), (3, 7.99), (1, 1.99), (2, 0), (-1, 3),
    # the steps' own failures: division, a complex root, int() of NaN and infinity, range()
    (0, 5), (2, -4), (2, NAN), (2, float("inf")), (2.0, 9), ("2", 9), (2, "9"),
    # NumPy's limits on the number of axes, before any copy
    (40, 2**40), (70, 1e300),
])
def test_spawngrid_failures_as_the_steps_fail(Dim, NUM):
    with pytest.raises(Exception) as ours:
        grid(Dim, NUM)
    with pytest.raises(Exception) as steps:
        grid_steps(Dim, NUM)
    assert (type(ours.value), str(ours.value)) == (type(steps.value), str(steps.value))


@pytest.mark.parametrize("Dim, NUM", [(1, 1), (2, 3), (3, 7)])
def test_spawngrid_message(Dim, NUM):
    raises_message(grid, Dim, NUM, message=GRID_MSG)


@pytest.mark.parametrize("Dim, NUM", [(-1, 0.25), (-2, 0.01)])
def test_spawngrid_negative_dim_follows_the_steps(Dim, NUM):
    Point, Sizes = grid(Dim, NUM)
    ref, ref_sizes = grid_steps(Dim, NUM)
    assert Sizes == ref_sizes == 0 and Point.shape == ref.shape == (0, 0)
    assert Point.dtype == np.float64


def test_spawngrid_arguments():
    Point, Sizes = grid(NUM=9, Dim=2)
    np.testing.assert_array_equal(Point, grid(2, 9)[0])
    for call in (lambda: grid(2), lambda: grid(2, 9, 1), lambda: grid(Dim=2, num=9)):
        with pytest.raises(TypeError):
            call()
    # every call makes a new array
    assert not np.may_share_memory(grid(2, 9)[0], Point)
