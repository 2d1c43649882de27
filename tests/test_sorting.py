"""Non-dominated sorts (frontsorttree, frontsortseq, frontsortcull) and crowding distances
(elbowroom): fronts against a brute-force peeling, the ends of a sort, the NaN rules, the
working matrix, messages and their order, crowding distances exactly."""
import ctypes

import numpy as np
import pytest

from orvalin.core import elbowroom, frontsortcull, frontsortseq, frontsorttree

from helpers import error_message, header_probe, raises_message

INF, NAN = np.inf, np.nan
TREE, SEQ = frontsorttree.frontsorttree, frontsortseq.frontsortseq
CULL = frontsortcull.frontsortcull
SORTS = {"frontsorttree": TREE, "frontsortseq": SEQ, "frontsortcull": CULL}
crowd = elbowroom.elbowroom

MAXORMINS = "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)"
CV_DIM = "CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)"
CV_ROWS = "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)"
PARALLEL = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
DISAGREE = ("ObjV and levels disagree. "
            "(目标函数矩阵ObjV行数必须和帕累托分级Numpy ndarray一维数组levels的长度相同。)")


def peel(X):
    """Fronts by brute force: each front the rows that no remaining row dominates."""
    X = np.asarray(X, dtype=float)
    levels, f = np.full(len(X), INF), 0
    while np.isinf(levels).any():
        f += 1
        rest = np.flatnonzero(np.isinf(levels))
        R = X[rest]
        beaten = ((R[:, None] <= R[None]).all(2) & (R[:, None] < R[None]).any(2)).any(0)
        levels[rest[~beaten]] = f
    return levels, f


def rows(*r):
    return np.array(r, dtype=float)


# ---------------------------------------------------------------- fronts

@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("name", SORTS)
def test_sorts_equal_brute_force_peeling(name, seed):
    rng = np.random.default_rng(seed)
    for _ in range(60):
        N, M = rng.integers(1, 41), rng.integers(1, 5)
        X = rng.integers(0, rng.integers(1, 6), (N, M)).astype(float)
        levels, criLevel = SORTS[name](X)
        expected, fronts = peel(X)
        np.testing.assert_array_equal(levels, expected)
        assert criLevel == fronts


@pytest.mark.parametrize("seed", range(3))
@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("M", [2, 3, 4, 5, 6, 9])
def test_large_random_sorts_equal_brute_force(name, M, seed):
    # every kind of front the sorts keep: minima, staircases, blocks of rows
    rng = np.random.default_rng(seed)
    X = np.round(rng.random((400, M)), 2)
    X[rng.integers(0, 400, 40)] = X[rng.integers(0, 400, 40)]  # duplicates
    levels, criLevel = SORTS[name](X)
    expected, fronts = peel(X)
    np.testing.assert_array_equal(levels, expected)
    assert criLevel == fronts


def fronts_input(kind, N, M, rng):
    """Objective matrices of a known shape: uniform, few values (ties and duplicates), one
    front (rows on a plane x_0 + ... + x_M-1 = 1, none dominating another), a chain (N
    fronts, row order shuffled) with the level of each row, or None where it is not known."""
    if kind == "uniform":
        return rng.random((N, M)), None
    if kind == "ties":
        return rng.integers(0, 3, (N, M)).astype(float), None
    if kind == "one front":
        X = rng.random((N, M)) + 0.01
        return X / X.sum(1, keepdims=True), np.ones(N)
    order = rng.permutation(N)
    return order[:, None] + rng.random((N, M)) * 0.9, order + 1.0


@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("kind", ["uniform", "ties", "one front", "chain"])
@pytest.mark.parametrize("M", [4, 7, 12])
def test_many_objectives_equal_brute_force(name, kind, M):
    rng = np.random.default_rng(M)
    X, known = fronts_input(kind, 700, M, rng)
    levels, criLevel = SORTS[name](X)
    expected, fronts = (known, int(known.max())) if known is not None else peel(X)
    np.testing.assert_array_equal(levels, expected)
    assert criLevel == fronts


BITS_PROBE = r"""
#include "_family_frontrank.hpp"
extern "C" long long rank(const double* rows, long long K, long long M, int* level,
                          long long budget) {
    orv::Status status;
    return frontrank::rank_bits(rows, K, M, level, status, budget);
}
"""


@pytest.fixture(scope="module")
def rank_bits(tmp_path_factory):
    fn = header_probe(tmp_path_factory.mktemp("bits"), BITS_PROBE, "_family_frontrank.hpp").rank
    fn.restype = ctypes.c_longlong
    fn.argtypes = [ctypes.c_void_p, ctypes.c_longlong, ctypes.c_longlong, ctypes.c_void_p,
                   ctypes.c_longlong]
    return fn


def earlier_passes(X):
    """Fronts by passes over rows in their given order: a row is dominated by an earlier row
    at or below it in every column from the second on (NaN fails)."""
    N = len(X)
    with np.errstate(invalid="ignore"):
        D = (X[None, :, 1:] >= X[:, None, 1:]).all(2) & np.tri(N, k=-1, dtype=bool).T
    levels, f = np.zeros(N), 0
    while (levels == 0).any():
        f += 1
        rest = levels == 0
        levels[rest & ~D[rest].any(0)] = f
    return levels, f


# the snapshots of prefix sets every 32 rows, fewer and wider (a budget of 2 KiB), or one
# holding every row (a budget of 1 byte): rows are then taken out of it, not added
@pytest.mark.parametrize("budget", [1, 2048, 1 << 25])
@pytest.mark.parametrize("seed", range(4))
def test_dominating_sets_under_any_snapshot_spacing(rank_bits, budget, seed):
    rng = np.random.default_rng(seed)
    for _ in range(12):
        K, M = int(rng.integers(1, 300)), int(rng.integers(4, 10))
        X = rng.integers(0, rng.integers(2, 6), (K, M)).astype(float)
        if rng.random() < 0.5:
            X += rng.random((K, M))
        X[rng.random(X.shape) < 0.05] = NAN
        X[rng.random(X.shape) < 0.05] = -0.0
        level = np.zeros(K, dtype=np.int32)
        F = rank_bits(X.ctypes.data, K, M, level.ctypes.data, budget)
        expected, fronts = earlier_passes(X)
        np.testing.assert_array_equal(level, expected)
        assert F == fronts


@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("X, levels, criLevel", [
    # each distinct value of one objective is a front of its own
    (rows([3], [1], [2], [1]), [3, 1, 2, 1], 3),
    (rows([1, 5], [2, 3], [3, 4], [4, 1]), [1, 1, 2, 1], 2),
    (rows([2, 1], [1, 1]), [2, 1], 2),
    (rows([1, 5], [2, 2], [3, 1], [3, 3], [4, 4], [2, 2]), [1, 1, 1, 2, 3, 1], 3),
    # three objectives: (4, 5, 5) alone in front 2, dominated by (0, 3, 3)
    (rows([0, 3, 3], [1, 1, 4], [2, 4, 0], [3, 2, 2], [4, 5, 5], [5, 0, 6]),
     [1, 1, 1, 1, 2, 1], 2),
    (rows([7, 7]), [1], 1),
])
def test_small_sorts(name, X, levels, criLevel):
    got, c = SORTS[name](X)
    assert got.dtype == np.float64 and got.shape == (len(X),)
    np.testing.assert_array_equal(got, levels)
    assert type(c) is int and c == criLevel


FIVE = rows([1, 1], [2, 2], [3, 3], [4, 4], [5, 5])
DUPS = rows([1, 5], [2, 2], [3, 1], [3, 3], [4, 4], [2, 2])


# the ends of a sort: (ObjV, needNum, needLevel, levels, criLevel of tree and seq, of cull)
@pytest.mark.parametrize("X, needNum, needLevel, levels, first, cull", [
    (FIVE, None, 2, [1, 2, INF, INF, INF], 3, 2),
    (FIVE, None, 0, [INF] * 5, 1, 0),
    (FIVE, None, -3, [INF] * 5, 1, 0),
    (FIVE, 0, None, [INF] * 5, 0, 0),
    (FIVE, -4, 2, [INF] * 5, 0, 0),
    (FIVE, 2, 2, [1, 2, INF, INF, INF], 2, 2),       # the count reaches needNum at needLevel
    (FIVE, None, 5, [1, 2, 3, 4, 5], 5, 5),
    (FIVE, 9, None, [1, 2, 3, 4, 5], 5, 5),
    (FIVE, 3.9, None, [1, 2, 3, INF, INF], 3, 3),
    (FIVE, np.int64(2), np.float64(4.5), [1, 2, INF, INF, INF], 2, 2),
    (DUPS, 4, None, [1, 1, 1, INF, INF, 1], 1, 1),   # front 1 is completed
    (DUPS, 5, None, [1, 1, 1, 2, INF, 1], 2, 2),
    (DUPS, None, 2, [1, 1, 1, 2, INF, 1], 3, 2),
    (DUPS, 1, None, [1, 1, 1, INF, INF, 1], 1, 1),
    (rows([1, 1], [1, 1], [1, 1], [2, 2], [3, 3]), 2, None, [1, 1, 1, INF, INF], 1, 1),
    (np.zeros((0, 3)), None, None, [], 0, 0),
    (np.zeros((0, 3)), 5, 5, [], 0, 0),
])
@pytest.mark.parametrize("name", SORTS)
def test_ends_of_the_sort(name, X, needNum, needLevel, levels, first, cull):
    got, c = SORTS[name](X, needNum, needLevel)
    np.testing.assert_array_equal(got, levels)
    assert c == (cull if name == "frontsortcull" else first)


# objectives with no columns: one distinct row that dominates nobody
@pytest.mark.parametrize("N, needNum, needLevel, levels, first, cull", [
    (4, None, None, [1.0] * 4, 1, 1),
    (4, None, 0, [INF] * 4, 1, 0),
    (4, 0, None, [INF] * 4, 0, 0),
    (0, None, None, [], 0, 0),
])
@pytest.mark.parametrize("name", SORTS)
def test_no_objectives(name, N, needNum, needLevel, levels, first, cull):
    got, c = SORTS[name](np.zeros((N, 0)), needNum, needLevel)
    np.testing.assert_array_equal(got, levels)
    assert c == (cull if name == "frontsortcull" else first)


@pytest.mark.parametrize("needNum, error", [
    (1e20, OverflowError), (2**31, OverflowError), (INF, OverflowError), (NAN, ValueError),
    ("3", TypeError), (None, None),
])
def test_needNum_conversions(needNum, error):
    # frontsortcull caps needNum at N by a comparison before converting it
    X = FIVE
    for sort in (TREE, SEQ):
        if error:
            with pytest.raises(error):
                sort(X, needNum)
        else:
            assert sort(X, needNum)[1] == 5
    if needNum is NAN:
        with pytest.raises(ValueError):
            CULL(X, needNum)
    elif isinstance(needNum, str):
        with pytest.raises(TypeError, match="not supported"):
            CULL(X, needNum)
    else:
        np.testing.assert_array_equal(CULL(X, needNum)[0], [1, 2, 3, 4, 5])


@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("needLevel, error", [
    (2**31, OverflowError), (NAN, ValueError), ("2", TypeError), (INF, OverflowError),
])
def test_needLevel_conversions(name, needLevel, error):
    with pytest.raises(error):
        SORTS[name](FIVE, None, needLevel)


# ---------------------------------------------------------------- NaN rules

@pytest.mark.parametrize("X, tree, seq, cull, criLevels", [
    # seq with two objectives asks the newest row of a front alone: a newest NaN dominates
    # nobody; the tree asks every row; elimination takes NaN as a tie
    (rows([0, 1], [1, NAN], [2, 5]), [1, 1, 2], [1, 1, 1], [1, 2, 3], (2, 1, 3)),
    # NaN in the first objective sorts last and is never compared by tree and seq
    (rows([NAN, 1], [0, 2]), [1, 1], [1, 1], [1, 2], (1, 1, 2)),
    (rows([NAN], [1], [2]), [3, 1, 2], [3, 1, 2], [1, 1, 2], (3, 3, 2)),
    # NaN in a later objective: front 1, dominating nobody
    (rows([0, 0, NAN], [1, 1, 1], [2, 2, 2]), [1, 1, 2], [1, 1, 2], [1, 2, 3], (2, 2, 3)),
    # identical rows holding NaN are never merged and never dominate each other
    (rows([1, NAN], [1, NAN], [0, 0]), [1, 1, 1], [1, 1, 1], [2, 2, 1], (1, 1, 2)),
    # elimination: three rows each dominating the next are never sorted
    (rows([0, NAN, 1], [1, 0, NAN], [NAN, 1, 0]), [1, 1, 1], [1, 1, 1], [INF] * 3, (1, 1, 3)),
])
def test_nan_rules(X, tree, seq, cull, criLevels):
    for sort, expected, c in zip((TREE, SEQ, CULL), (tree, seq, cull), criLevels):
        levels, criLevel = sort(X)
        np.testing.assert_array_equal(levels, expected, err_msg=sort.__name__)
        assert criLevel == c, sort.__name__


def passes(X, newest_only):
    """The pass-by-pass sort of the distinct rows: a row joins front f when no earlier member
    (only the newest, with newest_only) is at or below it in every objective from the second
    on; a comparison with NaN fails."""
    u, loc = np.unique(X, axis=0, return_inverse=True)
    K, M = u.shape
    lv, f = np.zeros(K), 0
    while (lv == 0).any():
        f += 1
        for i in range(K):
            if lv[i]:
                continue
            members = [j for j in range(i - 1, -1, -1) if lv[j] == f][:1 if newest_only else K]
            if not any((u[i, 1:] >= u[j, 1:]).all() for j in members):
                lv[i] = f
    return lv[loc.ravel()], f


@pytest.mark.parametrize("seed", range(6))
def test_nan_rules_equal_the_passes(seed):
    # rows holding NaN are ordered as NumPy's unique orders them, also past 16 rows where its
    # sort no longer keeps identical ones in place
    rng = np.random.default_rng(seed)
    for _ in range(40):
        N, M = rng.integers(1, 80), rng.integers(1, 7)
        X = rng.integers(0, 3, (N, M)).astype(float)
        X[rng.random(X.shape) < 0.15] = NAN
        X[rng.integers(0, N, N // 3)] = X[rng.integers(0, N, N // 3)]  # identical rows
        for sort, newest_only in ((TREE, False), (SEQ, M == 2)):
            levels, criLevel = sort(X)
            expected, fronts = passes(X, newest_only)
            np.testing.assert_array_equal(levels, expected, err_msg=f"{sort.__name__} {X}")
            assert criLevel == fronts


@pytest.mark.parametrize("sort", [TREE, SEQ])
@pytest.mark.parametrize("N", [5, 17, 40])
def test_identical_nan_rows_take_numpys_order(sort, N):
    # each copy of the row is a distinct row of its own, dominated by every one before it
    X = np.array([[NAN, 1.0]] * N)
    inverse = np.unique(X, return_inverse=True, axis=0)[1]
    levels, criLevel = sort(X)
    np.testing.assert_array_equal(levels, inverse.ravel() + 1)
    assert criLevel == N
    # needNum ends the sort after the first `need` rows of that order
    levels, criLevel = sort(X, 3)
    np.testing.assert_array_equal(levels, np.where(inverse.ravel() < 3, inverse.ravel() + 1, INF))
    assert criLevel == 3


@pytest.mark.parametrize("sort", [TREE, SEQ, CULL])
def test_infinite_rows_come_last(sort):
    # a failed evaluation stored as +inf in every objective is dominated by every finite row
    X = rows([INF, INF], [0, 1], [1, 0], [INF, INF], [0.5, 0.5], [2, 2])
    levels, criLevel = sort(X)
    np.testing.assert_array_equal(levels, [3, 1, 1, 3, 1, 2])
    assert criLevel == 3


def test_nan_cycle_ends_at_needLevel():
    X = rows([0, NAN, 1], [1, 0, NAN], [NAN, 1, 0], [5, 5, 5])
    levels, criLevel = CULL(X, None, 5)
    np.testing.assert_array_equal(levels, [INF] * 4)
    assert criLevel == 5
    assert CULL(X, None, 2**31 - 1)[1] == 2**31 - 1  # no pass after the first that sorts nobody


CYCLE = rows([0, NAN, 1], [1, 0, NAN], [NAN, 1, 0])


@pytest.mark.parametrize("X, needNum, needLevel, levels, criLevel", [
    # a front built before the cycle stalls: criLevel is still needLevel, not that front
    (np.vstack([rows([-1, -1, -1]), CYCLE]), None, None, [1, INF, INF, INF], 4),
    (np.vstack([rows([-1, -1, -1]), CYCLE]), None, 7, [1, INF, INF, INF], 7),
    (np.vstack([rows([-1, -1, -1]), CYCLE]), 2, None, [1, INF, INF, INF], 4),
    # fronts 1 and 2 before the cycle, which dominates the last row
    (np.vstack([rows([-2, -2, -2], [-1, -1, -1]), CYCLE, rows([5, 5, 5])]), None, None,
     [1, 2, INF, INF, INF, INF], 6),
    # needNum reached before the cycle is met: the last front built
    (np.vstack([rows([-2, -2, -2], [-1, -1, -1]), CYCLE]), 2, None, [1, 2, INF, INF, INF], 2),
])
def test_nan_cycle_after_fronts_ends_at_needLevel(X, needNum, needLevel, levels, criLevel):
    got, c = CULL(X, needNum, needLevel)
    np.testing.assert_array_equal(got, levels)
    assert c == criLevel and type(c) is int


@pytest.mark.parametrize("seed", range(4))
def test_cull_with_nan_equals_elimination_by_hand(seed):
    rng = np.random.default_rng(seed)
    X = rng.integers(0, 3, (30, 3)).astype(float)
    X[rng.random(X.shape) < 0.1] = NAN
    levels, f, rest = np.full(30, INF), 0, list(range(30))
    while rest:
        R = X[rest]
        with np.errstate(invalid="ignore"):
            beaten = (~(R[:, None] > R[None]).any(2) & (R[:, None] < R[None]).any(2)).any(0)
        if beaten.all():  # a cycle: no pass sorts anybody again, up to needLevel (30)
            f = 30
            break
        f += 1
        levels[[r for k, r in enumerate(rest) if not beaten[k]]] = f
        rest = [r for k, r in enumerate(rest) if beaten[k]]
    got, criLevel = CULL(X)
    np.testing.assert_array_equal(got, levels)
    assert criLevel == f


# ---------------------------------------------------------------- the working matrix

@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("maxormins, levels", [
    (np.array([1, -1]), [1, 2]),
    (np.array([1.0, -1.0]), [1, 2]),
    (np.array([1.9, -1.9]), [1, 2]),       # truncated toward zero
    (np.array([0.5, 1]), [2, 1]),          # the first objective counts as 0 for everyone
    (np.array([-1, -1], dtype=np.int8), [1, 1]),
    (np.array([[1, -1]])[0], [1, 2]),
])
def test_maxormins_cast_to_int32(name, maxormins, levels):
    X = rows([1, 2], [2, 1])
    np.testing.assert_array_equal(SORTS[name](X, None, None, None, maxormins)[0], levels)


@pytest.mark.parametrize("name", SORTS)
def test_constraint_violations(name):
    X = rows([1, 4], [0, 0], [4, 1], [2, 2])
    CV = np.array([[0], [2], [0], [5]])
    levels, criLevel = SORTS[name](X, None, None, CV)
    np.testing.assert_array_equal(levels, [1, 2, 1, 3])
    assert criLevel == 3
    # several columns: only positive entries count, and equal sums share a front
    CV = np.array([[-1, 0], [2, -3], [1, 1], [0, 0.5]])
    np.testing.assert_array_equal(SORTS[name](X, None, None, CV)[0], [1, 3, 3, 2])


@pytest.mark.parametrize("name", SORTS)
def test_caller_arrays_unchanged(name):
    X = np.array([[3.0, 1], [1, 3], [2, 2], [3, 3]])
    CV = np.array([[0.0], [1], [0], [0]])
    mm = np.array([1, -1])
    before = [a.copy() for a in (X, CV, mm)]
    expected = {
        (False, False): [1, 1, 1, 2], (True, False): [3, 1, 2, 2],
        (False, True): [1, 3, 1, 2], (True, True): [2, 3, 1, 1],
    }
    for (use_mm, use_cv), levels in expected.items():
        got = SORTS[name](X, None, None, CV if use_cv else None, mm if use_mm else None)[0]
        np.testing.assert_array_equal(got, levels)
    for a, b in zip((X, CV, mm), before):
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("name", SORTS)
def test_any_layout_and_dtype(name):
    X = np.array([[3, 1, 2], [1, 3, 3], [2, 2, 2], [3, 3, 1], [1, 3, 3]])
    expected = SORTS[name](X.astype(float))
    for variant in (X, np.asfortranarray(X), X.astype(np.int32)[:, ::-1][:, ::-1],
                    X.astype(np.float32)):
        got = SORTS[name](variant)
        np.testing.assert_array_equal(got[0], expected[0])
        assert got[1] == expected[1]


# ---------------------------------------------------------------- messages and their order

@pytest.mark.parametrize("name", SORTS)
@pytest.mark.parametrize("kwargs, text", [
    ({"maxormins": [1, 1]}, MAXORMINS),
    ({"maxormins": np.array([[1, 1]])}, MAXORMINS),
    ({"maxormins": np.array([1, 1, 1])}, MAXORMINS),
    ({"CV": np.zeros(3)}, CV_DIM),
    ({"CV": np.zeros((4, 1))}, CV_ROWS),
    ({"CV": np.zeros(3), "maxormins": np.array([1])}, MAXORMINS),
    ({"CV": np.zeros((2, 1)), "maxormins": np.array([1, 1])}, CV_ROWS),
])
def test_messages(name, kwargs, text):
    X = rows([1, 2], [2, 1], [0, 3])
    raises_message(SORTS[name], X, message=error_message(name, text), **kwargs)


@pytest.mark.parametrize("name", SORTS)
def test_cv_checked_before_needNum_only_by_cull(name):
    # frontsortcull runs the CV step before it converts needNum; the other two after
    X, CV = rows([1, 2], [2, 1]), np.zeros(2)
    if name == "frontsortcull":
        raises_message(CULL, X, NAN, None, CV, message=error_message(name, CV_DIM))
    else:
        with pytest.raises(ValueError):
            SORTS[name](X, NAN, None, CV)
    # needLevel is converted last by all three
    raises_message(SORTS[name], X, None, "x", CV, message=error_message(name, CV_DIM))


@pytest.mark.parametrize("name", SORTS)
def test_host_errors(name):
    with pytest.raises(AttributeError):
        SORTS[name]([[1.0, 2.0]])
    with pytest.raises(IndexError):
        SORTS[name](np.ones(3), None, None, None, np.array([1]))
    # a one-dimensional working matrix: the host's buffer error; M read first by elimination
    with pytest.raises(IndexError if name == "frontsortcull" else ValueError):
        SORTS[name](np.ones(3))
    with pytest.raises(AttributeError):
        SORTS[name](FIVE, None, None, [[0]] * 5)


# the row scaling each sort exports: m_mul_row_int(a, b, r, Nind, Lind, Parallel)
@pytest.mark.parametrize("name", SORTS)
def test_exported_row_scaling(name):
    module = {"frontsorttree": frontsorttree, "frontsortseq": frontsortseq,
              "frontsortcull": frontsortcull}[name]
    fn = ctypes.CDLL(module.__file__).m_mul_row_int
    fn.restype = None
    D, I = ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int32)
    fn.argtypes = [D, I, D, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    a = np.arange(12.0).reshape(6, 2) - 5
    b = np.array([-1, 3], dtype=np.int32)
    for par, expected in ((0, a * b), (1, a * b), (2, np.full((6, 2), 7.0))):
        r = np.full((6, 2), 7.0)
        fn(a.ctypes.data_as(D), b.ctypes.data_as(I), r.ctypes.data_as(D), 6, 2, par)
        np.testing.assert_array_equal(r, expected)


# ---------------------------------------------------------------- crowding distances

GAP = 3 / (3 + 1e-6)


def crowding_reference(ObjV, levels, enhance):
    """The crowding distances by whole-array steps."""
    def fronts(X, lv):
        dis = np.zeros(len(X))
        values = np.unique(lv)
        if len(values) and np.isinf(values[-1]):
            values = values[:-1]
        for v in values:
            idx = np.flatnonzero(lv == v)
            mat = np.ascontiguousarray(X[idx].T)
            rank = np.argsort(mat, 1, kind="mergesort")
            srt = np.take_along_axis(mat, rank, 1)
            sums = np.zeros(mat.shape)
            if len(idx) >= 3:
                sums[:, 1:-1] = (srt[:, 2:] - srt[:, :-2]) / (srt[:, -1:] - srt[:, :1] + 1e-6)
            sums[:, 0] = sums[:, -1] = INF
            sums = np.take_along_axis(sums, np.argsort(rank, 1, kind="mergesort"), 1)
            total = np.zeros(len(idx))
            for row in sums:
                total = total + row
            dis[idx] = total
        return dis

    levels = np.asarray(levels, dtype=float)
    if not enhance:
        return fronts(np.asarray(ObjV, dtype=float), levels)
    _, first = np.unique(ObjV, return_index=True, axis=0)
    rep = np.setdiff1d(np.arange(len(ObjV)), first)
    dis = np.zeros(len(ObjV))
    dis[first] = fronts(np.asarray(ObjV[first], dtype=float), levels[first])
    dis[rep] = fronts(np.asarray(ObjV[rep], dtype=float), levels[rep])
    finite = dis[rep][dis[rep] != INF]
    if len(finite):
        dis[first] += np.max(finite)
    return dis


@pytest.mark.parametrize("ObjV, levels, enhance, expected", [
    (rows([1], [4], [2]), [1, 1, 1], False, [INF, INF, GAP]),
    (rows([2], [2], [5]), [1, 1, 1], False, [INF, GAP, INF]),       # ties keep index order
    # an objective all members share adds 0 inside, +inf at its ends (index order)
    (rows([1, 0], [4, 0], [2, 0], [3, 0]), [1] * 4, False, [INF, INF, 2 / (3 + 1e-6), INF]),
    (rows([1], [9]), [1, 1], False, [INF, INF]),
    (rows([1], [9], [5]), [1, 2, 3], False, [INF, INF, INF]),
    (rows([1], [9], [5]), [INF, INF, INF], False, [0, 0, 0]),
    (rows([1], [9], [5]), [INF, INF, INF], True, [0, 0, 0]),
    (rows([1], [2], [3], [4]), [1, 1, 1, INF], False, [INF, 2 / (2 + 1e-6), INF, 0]),
    (rows([1], [2], [3], [4]), [0.5, 7, 0.5, 0.5], False, [INF, INF, GAP, INF]),
    (rows([1], [2], [3], [4]), [-INF, -INF, -INF, 1], False, [INF, 2 / (2 + 1e-6), INF, INF]),
    (np.zeros((0, 2)), [], False, []),
    (np.zeros((0, 2)), [], True, []),
    # a NaN objective sorts last (an end: +inf) and makes its objective's span NaN, so every
    # member inside that objective totals NaN, also one at an end of another objective
    (rows([0, 1], [1, 0], [0.5, 0.5], [NAN, 0.4], [0.7, 0.1]), [1] * 5, False,
     [INF, NAN, NAN, INF, NAN]),
    # repeats: (0,0) three times between the ends of their own front
    (rows([0, 0], [0, 0], [0, 0], [0, 0], [1, 1]), [1] * 5, True,
     [INF, INF, 0, INF, INF]),
    (rows([0], [1], [1], [1], [1], [2]), [1, 1, 1, 1, 1, INF], True,
     [INF, INF, INF, 0, INF, 0.0]),
])
def test_crowding_exact(ObjV, levels, enhance, expected):
    got = crowd(ObjV, np.array(levels, dtype=float), enhance)
    assert got.dtype == np.float64 and got.shape == (len(ObjV),)
    np.testing.assert_array_equal(got, expected)


def test_enhanced_mode_raises_first_occurrences():
    # repeats of 1, 2 and 3 form a front of their own; the largest finite repeat distance is
    # added to every first occurrence, the unsorted one (7) included
    ObjV = rows([0], [1], [2], [3], [1], [2], [3], [7])
    levels = np.array([1, 1, 1, 1, 1, 1, 1, INF])
    inner, R = 2 / (3 + 1e-6), 2 / (2 + 1e-6)
    np.testing.assert_array_equal(crowd(ObjV, levels, True),
                                  [INF, inner + R, inner + R, INF, INF, R, INF, R])
    # the only finite repeat distance is 0: first occurrences keep theirs
    ObjV = rows([0], [1], [1], [1], [1], [2])
    np.testing.assert_array_equal(crowd(ObjV, np.ones(6), True), [INF, R, INF, 0, INF, INF])


def test_enhanced_mode_reads_rows_before_conversion():
    # 2**53 and 2**53 + 1 are distinct as ints, one value as floats: no repeat
    ObjV = np.array([[2**53], [2**53 + 1], [0]], dtype=np.int64)
    got = crowd(ObjV, np.ones(3), True)
    assert np.isfinite(got[0]) and got[1] == INF and got[2] == INF
    np.testing.assert_array_equal(crowd(ObjV.astype(float), np.ones(3), True), [INF] * 3)


@pytest.mark.parametrize("flag, enhanced", [
    (False, False), (0, False), (0.0, False), (None, True), (True, True), (1, True), ("", True),
])
def test_enhance_flag(flag, enhanced):
    ObjV = rows([0, 3], [1, 1], [1, 1], [1, 1], [2, 0])
    levels = np.ones(5)
    np.testing.assert_array_equal(crowd(ObjV, levels, flag),
                                  crowding_reference(ObjV, levels, enhanced))


@pytest.mark.parametrize("seed", range(6))
@pytest.mark.parametrize("enhance", [False, True])
def test_crowding_equals_reference(seed, enhance):
    rng = np.random.default_rng(seed)
    for _ in range(40):
        N, M = rng.integers(0, 30), rng.integers(1, 4)
        ObjV = rng.integers(0, 4, (N, M)).astype(float)
        if rng.random() < 0.4:
            ObjV += np.round(rng.random((N, M)), 1)
        levels = rng.integers(1, 4, N).astype(float)
        levels[rng.random(N) < 0.2] = INF
        expected = crowding_reference(ObjV, levels, enhance)
        for par in (False, True):
            assert crowd(ObjV, levels, enhance, par).tobytes() == expected.tobytes()


@pytest.mark.parametrize("args, message", [
    ((rows([1], [2]), np.ones(2), False, 1), PARALLEL),
    ((rows([1], [2]), np.ones(3), False, "x"), PARALLEL),
    ((rows([1], [2]), np.ones(3)), DISAGREE),
    ((rows([1], [2]), np.ones(3), None, None), DISAGREE),
])
def test_crowding_messages(args, message):
    raises_message(crowd, *args, message=error_message("elbowroom", message))


@pytest.mark.parametrize("enhance", [False, True])
def test_crowding_host_errors(enhance):
    with pytest.raises(IndexError):
        crowd(rows([1], [2], [3]), np.array([1, NAN, 1]), enhance)
    with pytest.raises(ValueError):
        crowd(rows([1], [2]), np.ones((2, 1)), enhance)
    with pytest.raises(AttributeError):
        crowd([[1.0], [2.0]], np.ones(2), enhance)


def test_crowding_leaves_arguments_unchanged():
    ObjV = np.array([[3, 1], [1, 3], [2, 2], [2, 2]], dtype=np.int32)
    levels = np.array([1, 1, 1, 1], dtype=np.int64)
    before = ObjV.copy(), levels.copy()
    for enhance in (False, True):
        crowd(ObjV, levels, enhance)
        crowd(np.asfortranarray(ObjV), levels, enhance, True)
    np.testing.assert_array_equal(ObjV, before[0])
    np.testing.assert_array_equal(levels, before[1])


THREAD_CODE = """
import hashlib, numpy as np
from orvalin.core.elbowroom import elbowroom
rng = np.random.default_rng(5)
X = np.round(rng.random((3000, 4)), 2)
X[::7] = X[1::7][:len(X[::7])]
levels = rng.integers(1, 9, 3000).astype(float)
out = [elbowroom(X, levels, e, p).tobytes() for e in (False, True) for p in (False, True)]
assert out[0] == out[1] and out[2] == out[3]
print(hashlib.sha256(b"".join(out)).hexdigest())
"""


def test_crowding_does_not_depend_on_threads(run_threads):
    assert len({run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}) == 1
