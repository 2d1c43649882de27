"""Selection II (fillpick, permpick, bestclone, blindpick) and the dispatchers."""
import importlib

import numpy as np
import pytest

from orvalin.core.bestclone import bestclone
from orvalin.core.blindpick import blindpick
from orvalin.core.fillpick import fillpick
from orvalin.core.permpick import permpick

OPERATORS = ["rankclone", "bestclone", "eliteduel", "pairsurvive", "fillpick", "permpick",
             "wheelpick", "spokepick", "tour", "blindpick"]


def shared_messages(module):
    """The three FitnV_N messages and the Nsel message every operator shares."""
    p = f"error in {module}: "
    return {
        "int": p + "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. "
                   "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)",
        "shape": p + "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. "
                     "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)",
        "type": p + "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. "
                    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)",
        "nsel": p + "Nsel must be an integer and be or bigger than 1. "
                    "(要选择的个体数Nsel必须是int类型而且要不小于1。)",
        "parallel": p + "Parallel must be None, True or False. "
                        "(传入参数Parallel必须是None,True或者False。)",
    }


def raises_message(fn, *args, message):
    state = np.random.get_state()[1].copy()
    with pytest.raises(RuntimeError) as e:
        fn(*args)
    assert str(e.value) == message
    # a rejected call draws nothing
    assert np.array_equal(np.random.get_state()[1], state)


def column(values, dtype=float):
    return np.asarray(values, dtype=dtype).reshape(-1, 1)


def strided(values):
    """An n x 1 float column that is not C-contiguous."""
    wide = np.zeros((len(values), 2))
    wide[:, 1] = values
    return wide[:, 1:]


# ---------------------------------------------------------------------------------------------
# fillpick

FILL = shared_messages("fillpick")
FILL_EMPTY = ("error in fillpick: FitnV_N must be a n*1 (n > 0) Numpy ndarray when it is not an "
              "integer. (当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵，n必须大于0。)")
FILL_TYPE = ("error in fillpick: FitnV_N must be a n*1 Numpy ndarray while n > 0 or FitnV_N is an "
             "integer that bigger than 0. (输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)")


def expected_shift(crand, delta, n):
    rg = 0 if n == 1 else crand.seq(delta, 1)[0] % (n - 1) + 1
    return (np.arange(n) + rg) % n


@pytest.mark.parametrize("make", [
    lambda n: n,
    lambda n: column(np.full(n, np.nan)),
    lambda n: column(np.arange(n), np.int8),
    lambda n: strided(np.arange(n)),
], ids=["int", "nan-column", "int8-column", "strided"])
@pytest.mark.parametrize("n", [2, 5, 97])
@pytest.mark.parametrize("parallel", [False, True, None])
def test_fillpick_is_one_cyclic_shift(crand, seeded, make, n, parallel):
    for seed in (1, 2024):
        delta = seeded(seed)
        got = fillpick(make(n), "count", "ignored", parallel)
        assert got.dtype == np.int32
        assert np.array_equal(got, expected_shift(crand, delta, n))
        assert not np.any(got == np.arange(n))


def test_fillpick_single_individual_takes_no_draw(crand, seeded):
    delta = seeded(7)
    assert fillpick(1).tolist() == [0]
    # the C generator was seeded and left untouched
    assert crand.rand() == crand.seq(delta, 1)[0]


def test_fillpick_two_individuals_swap():
    for seed in range(5):
        np.random.seed(seed)
        assert fillpick(2).tolist() == [1, 0]


def test_fillpick_thread_count_does_not_matter(run_threads):
    code = ("import numpy as np; from orvalin.core.fillpick import fillpick; "
            "np.random.seed(3); print(fillpick(100003, None, None, True).sum(), "
            "fillpick(100003, None, None, True)[:5].tolist())")
    assert run_threads(code, 1) == run_threads(code, 4)


@pytest.mark.parametrize("args, message", [
    ((5, None, None, 1), FILL["parallel"]),
    ((0, None, None, "yes"), FILL["parallel"]),
    ((0,), FILL["int"]),
    ((-1,), FILL["int"]),
    ((False,), FILL["int"]),
    ((np.ones(3),), FILL["shape"]),
    ((np.ones((3, 2)),), FILL["shape"]),
    ((np.ones((3, 1, 1)),), FILL["shape"]),
    ((np.ones((0, 1)),), FILL_EMPTY),
    ((2.0,), FILL_TYPE),
    (([[1], [2]],), FILL_TYPE),
    ((np.int64(3),), FILL_TYPE),
])
def test_fillpick_errors(args, message):
    raises_message(fillpick, *args, message=message)


# ---------------------------------------------------------------------------------------------
# permpick

PERM = shared_messages("permpick")
PERM_NSEL = ("error in permpick: Nsel must be an integer bigger than 0 and not bigger than N. "
             "(Nsel必须是一个大于0且不大于N的正整数。)")


def expected_permutation(crand, delta, n, m):
    """A partial Fisher-Yates shuffle: each pick takes position r % rest and moves the last
    live position into it."""
    pool = list(range(n))
    out = []
    for i, r in enumerate(crand.seq(delta, m)):
        rest = n - i
        k = r % rest
        out.append(pool[k])
        pool[k] = pool[rest - 1]
    return out


@pytest.mark.parametrize("fitness, nsel, n, m", [
    (5, None, 5, 5),
    (5, 5, 5, 5),
    (10, 3, 10, 3),
    (1, 1, 1, 1),
    (column([np.nan] * 7), None, 7, 7),
    (column([1, 0, 1, 1], bool), 2, 4, 2),
    (column(["a", "b", "c"], object), True, 3, 1),
    (strided(range(300)), 299, 300, 299),
])
def test_permpick_replays_the_draws(crand, seeded, fitness, nsel, n, m):
    delta = seeded(11)
    got = permpick(fitness, nsel, "params2", True)
    assert got.dtype == np.int32
    expected = expected_permutation(crand, delta, n, m)
    assert got.tolist() == expected
    assert len(set(expected)) == m
    # the C generator is left after exactly m draws
    assert crand.rand() == crand.seq(delta, m + 1)[m]


def test_permpick_without_rows_returns_nothing():
    got = permpick(np.ones((0, 1)))
    assert got.dtype == np.int32 and got.shape == (0,)


def test_permpick_worked_example_covers_all_ordered_pairs():
    seen = set()
    for seed in range(200):
        np.random.seed(seed)
        seen.add(tuple(permpick(3, 2).tolist()))
    assert seen == {(0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)}


@pytest.mark.parametrize("args, message", [
    ((0,), PERM["int"]),
    ((-3,), PERM["int"]),
    ((False, 1), PERM["int"]),
    ((np.ones(3),), PERM["shape"]),
    ((np.array(3.0),), PERM["shape"]),
    ((np.ones((3, 2)),), PERM["shape"]),
    (([1, 2],), PERM["type"]),
    ((None,), PERM["type"]),
    ((np.int64(5),), PERM["type"]),
    ((5, 6), PERM_NSEL),
    ((5, 0), PERM_NSEL),
    ((5, -1), PERM_NSEL),
    ((5, 2.0), PERM_NSEL),
    ((5, np.int64(2)), PERM_NSEL),
    ((5, 2**70), PERM_NSEL),
    ((np.ones((0, 1)), 1), PERM_NSEL),
])
def test_permpick_errors(args, message):
    raises_message(permpick, *args, message=message)


# ---------------------------------------------------------------------------------------------
# bestclone and blindpick

@pytest.mark.parametrize("fitness, nsel, expected", [
    (5, 3, [0, 0, 0]),
    (column([1, 3, 3, 2]), 2, [1, 1]),
    (column([5, 1, np.nan, 9]), 4, [2, 2, 2, 2]),
    (column([4, 4, 4]), 7, [0] * 7),
    (column([-3, -1, -2], np.int32), 1, [1]),
    (strided([0.5, 2.5, 1.5]), 3, [1, 1, 1]),
])
def test_bestclone_copies_the_first_best(fitness, nsel, expected):
    got = bestclone(fitness, nsel, "params2", True)
    assert got.dtype == np.dtype(int)
    assert got.tolist() == expected


@pytest.mark.parametrize("fitness, n", [(1, 1), (3, 3), (column([np.nan] * 5), 5),
                                        (strided(range(4)), 4)])
@pytest.mark.parametrize("nsel", [1, 7])
def test_blindpick_draws_from_numpy(crand, fitness, n, nsel):
    np.random.seed(5)
    expected = np.random.randint(n, size=nsel)
    np.random.seed(5)
    crand.srand(99)
    got = blindpick(fitness, nsel, "params2", True)
    assert got.dtype == np.dtype(int)
    assert np.array_equal(got, expected)
    # the C generator is not touched
    assert crand.rand() == crand.seq(99, 1)[0]


@pytest.mark.parametrize("fn", [bestclone, blindpick], ids=["bestclone", "blindpick"])
@pytest.mark.parametrize("args, case", [
    ((0, 3), "int"),
    ((False, 3), "int"),
    ((-2, 0), "int"),
    ((np.ones(3), 2), "shape"),
    ((np.ones((3, 2)), 2), "shape"),
    ((np.int64(3), 2), "type"),
    (([[1.0]], 2), "type"),
    ((3, 3.0), "nsel"),
    ((3, 0), "nsel"),
    ((3, None), "nsel"),
])
def test_bestclone_blindpick_errors(fn, args, case):
    raises_message(fn, *args, message=shared_messages(fn.__name__)[case])


@pytest.mark.parametrize("fn", [bestclone, blindpick], ids=["bestclone", "blindpick"])
def test_bestclone_blindpick_without_rows_raise_numpy_error(fn):
    with pytest.raises(ValueError):
        fn(np.ones((0, 1)), 2)
