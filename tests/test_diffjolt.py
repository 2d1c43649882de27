"""Differential-evolution mutation (diffjolt): results recomputed from randDelta and the C
library's rand, the bound repair of the mutations, messages and their order."""
import ctypes
import math

import numpy as np
import pytest

from orvalin.core.diffjolt import diffjolt

from helpers import (CRand, delta_for, error_message, header_probe, not_arrays, outcome,
                     raises_message, repair, round_half_away)

SCALE = 2.0 ** -31
WIDEN = 0.499999

MSG = {n: error_message("diffjolt", text) for n, text in {
    1: "Encoding must be RI. (染色体编码必须是实整数值编码。)",
    2: "FieldDR must be a Numpy ndarray in 'diffjolt'. (译码矩阵FieldDR必须是numpy的array类型。)",
    3: "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    4: "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)",
    5: "Mask_N must be bigger than 0 when it is a integer. (当传入参数Mask_N是int类型时，它必须是正整数。)",
    6: "The dimension of Mask_N must be 2 when it is a Numpy ndarray. (当传入参数Mask_N是Numpy ndarray类型时，它必须是2维的。)",
    7: "The element of Mask_N must be True or False when Mask_N is a Numpy ndarray. (当传入参数Mask_N是Numpy ndarray类型时，它的元素必须是True或False。)",
    8: "Mask_N type error. (传入参数Mask_N的类型错误，详见API文档。)",
    9: "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
    10: "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)",
    11: "F1 must be a scalar. (变异缩放因子F1必须是一个标量。)",
    12: "F must be a scalar or a list. (输入参数F必须是一个标量或者list列表。)",
    13: "All the F must be a bigger than 0. (所有的缩放因子F必须大于0。)",
    14: "XrList must be a list. (XrList必须是list类型。)",
    15: "The length of XrList must not be over than 5. (输入参数XrList所包含的元素个数必须不超过5个)",
    16: "The length of r0 must be equal to others. (向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
    17: "Some elements of r0 is illegal. (基向量索引序列r0的某些元素不合法。)",
    18: "The row number of Xr0 must be equal to others, and its column number must be equal to Lind. (基向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则传入的基向量组成的矩阵的行数必须等于Mask_N。)",
    19: "Data error of the parameter r0(or Xr0). (基向量索引r0或基向量矩阵Xr0的数据格式不正确，详见help(diffjolt)帮助文档。)",
    20: "r1 and OldChrom disagree. (差分向量索引序列r1的长度必须和种群规模相等。)",
    21: "The row number of Xr1 must be equal to others, and its column number must be equal to Lind. (差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)",
    22: "Data error of the parameter r1(or Xr1). (差分量索引r1或差分向量矩阵Xr1的数据格式不正确，详见help(diffjolt)帮助文档。)",
    23: "The length of r2 must be equal to others. (向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
    24: "Some elements of r2 is illegal. (差分向量索引序列r2的某些元素不合法。)",
    25: "The row number of Xr2 must be equal to others, and its column number must be equal to Lind. (差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)",
    26: "Data error of the parameter r2(or Xr2). (差分量索引r2或差分向量矩阵Xr2的数据格式不正确，详见help(diffjolt)帮助文档。)",
    27: "The length of r3 must be equal to others. (向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
    28: "Some elements of r3 is illegal. (差分向量索引序列r3的某些元素不合法。)",
    29: "The row number of Xr3 must be equal to others, and its column number must be equal to Lind. (差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)",
    30: "Data error of the parameter r3(or Xr3). (差分量索引r3或差分向量矩阵Xr3的数据格式不正确，详见help(diffjolt)帮助文档。)",
    31: "The length of r4 must be equal to others. (向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
    32: "Some elements of r4 is illegal. (差分向量索引序列r4的某些元素不合法。)",
    33: "The row number of Xr4 must be equal to others, and its column number must be equal to Lind. (差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)",
    34: "Data error of the parameter r4(or Xr4). (差分量索引r4或差分向量矩阵Xr4的数据格式不正确，详见help(diffjolt)帮助文档。)",
    # rejections of this implementation
    "r1 illegal": "Some elements of r1 is illegal. (差分向量索引序列r1的某些元素不合法。)",
    "F2": "F2 must be a scalar. (变异缩放因子F2必须是一个标量。)",
    "mask cols": "Mask_N must have as many columns as OldChrom. "
                 "(掩码矩阵Mask_N的列数必须与种群染色体矩阵OldChrom的列数相同。)",
    "empty": "OldChrom must have at least one row when difference vectors are drawn from it. "
             "(需要从种群中抽取差分向量时，种群染色体矩阵OldChrom至少要有一行。)",
    "dims": "OldChrom must be a matrix with 2 dimensions. "
            "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
}.items()}


# ---------------------------------------------------------------- the reference computation

class Pool:
    """The draw without replacement over a swap map, with its refill."""

    def __init__(self, n):
        self.n, self.flags, self.rest = n, [-1] * n, n

    def update(self):
        if self.rest != 1:
            self.rest -= 1
        else:
            self.flags, self.rest = [-1] * self.n, self.n

    def draw(self, rand):
        k = rand() % self.rest
        v = self.flags[k] if self.flags[k] != -1 else k
        last = self.rest - 1
        self.flags[k] = self.flags[last] if self.flags[last] != -1 else last
        self.update()
        return v


def expected(X, FDR, XrList, F1, F2, fix, delta, parallel, rows=None, mask=None):
    """diffjolt's result, item by item as the kernels compute it, from the C generator."""
    crand = CRand()
    X = np.asarray(X, dtype=float)
    N, L = X.shape
    lbs, ubs = FDR[0].astype(float), FDR[1].astype(float)
    kinds = FDR[2].astype(np.int32)
    lbs = np.where(kinds == 1, lbs - WIDEN, lbs)
    ubs = np.where(kinds == 1, ubs + WIDEN, ubs)
    span = np.abs(ubs - lbs)
    XrList = list(XrList or [])
    pairs = 2 if len(XrList) >= 4 else 1
    sources = (XrList + [None] * 5)[:2 * pairs + 1]
    if mask is not None:
        rows = mask.shape[0]
        items = [(p // L, [p % L]) for p in np.flatnonzero(mask)]
    else:
        rows = N if rows is None else rows
        items = [(i, range(L)) for i in range(rows)]
    if not parallel:
        crand.srand(delta)
    out = []
    for k, (i, genes) in enumerate(items):
        if parallel:
            crand.srand(delta + k)
        pool = Pool(N)
        if rows == N:
            pool.flags[i] = N - 1
            pool.update()
        V = []
        for s in sources:
            if s is None:
                V.append(X[pool.draw(crand.rand)])
            elif np.ndim(s) == 1:
                V.append(X[int(s[i])])
            else:
                V.append(np.asarray(s, dtype=float)[i])
        f1 = crand.rand() * SCALE if F1 < 0 else F1
        f2 = (crand.rand() * SCALE if F2 < 0 else F2) if pairs == 2 else 0.0
        for j in genes:
            if span[j] <= 1e-15:
                v = lbs[j]
            else:
                c = (V[1][j] - V[2][j]) * f1 + V[0][j]
                if pairs == 2:
                    c = c + (V[3][j] - V[4][j]) * f2
                v = repair(float(c), lbs[j], ubs[j], span[j], fix, crand.rand)
            out.append(round_half_away(v) if kinds[j] == 1 else v)
    out = np.array(out, dtype=float).reshape(-1 if mask is not None else (rows, L))
    if mask is None:
        out = out.reshape(rows, L)
    return out.astype(np.int32) if (kinds != 0).all() else out


def population(n, L=5, seed=3):
    return np.random.default_rng(seed).uniform(-4, 9, (n, L))


def field(L=5):
    """Reals on [0, 5] and [-1, 1], integers on [0, 6] and [-3, 3], a real with lb = ub."""
    lb = [0, -1, 0, -3, 2][:L]
    ub = [5, 1, 6, 3, 2][:L]
    kinds = [0, 0, 1, 1, 0][:L]
    return np.array([lb, ub, kinds], dtype=float)


def index(n, N, seed=1):
    return np.random.default_rng(seed).integers(0, N, n) + 0.75


def matrix(n, L=5, seed=2):
    return np.random.default_rng(seed).uniform(-6, 11, (n, L))


# ---------------------------------------------------------------- results replayed

# name: (Nind, XrList (as a function of the result rows), F, FixType, Mask_N)
SCENARIOS = {
    "one pair drawn": (7, lambda n: None, 0.5, 1, None),
    "two pairs drawn, random factors, random repair": (9, lambda n: [None] * 5, None, 4, None),
    "two pairs, F2 drawn after the vectors": (9, lambda n: [None] * 4, [0.5, None], 2, None),
    "one row": (1, lambda n: [], None, 3, None),
    "two rows": (2, lambda n: [], 0.9, 2, None),
    "three rows": (3, lambda n: [], 0.7, 4, None),
    "five rows, two pairs: the pool runs dry": (5, lambda n: [None] * 5, 1.3, 4, None),
    "six rows, two pairs": (6, lambda n: [None] * 5, 0.6, 4, None),
    "fewer result rows: no exclusion": (6, lambda n: [], 0.4, 4, 4),
    "more result rows: no exclusion": (4, lambda n: [], 0.4, 3, 9),
    "given and drawn": (8, lambda n: [index(n, 8), None, matrix(n), None, index(n, 8, 5)],
                        [0.3, 1.7], 4, None),
    "all given": (6, lambda n: [matrix(n), index(n, 6), matrix(n, seed=7)], 0.8, 4, None),
    "mask": (7, lambda n: [], None, 4, "mask"),
    "mask of fewer rows, two pairs": (7, lambda n: [index(n, 7), None, None, matrix(n)],
                                      [None, 0.25], 4, "mask3"),
    "mask of more rows": (3, lambda n: [None, index(n, 3)], 0.5, 2, "mask5"),
}


def scenario_args(name, L=5):
    nind, xr, F, fix, mask_spec = SCENARIOS[name]
    X = population(nind, L)
    mask = None
    if isinstance(mask_spec, str):
        r = {"mask": nind, "mask3": 3, "mask5": 5}[mask_spec]
        mask = np.random.default_rng(4).random((r, L)) < 0.6
        rows, Mask_N = r, mask
    else:
        rows, Mask_N = (mask_spec or nind), mask_spec
    return X, field(L), xr(rows), F, fix, Mask_N, rows, mask


def factors(F):
    if F is None:
        return -1.0, -1.0
    if isinstance(F, list):
        a, b = F
        if a is None and b is None:
            return -1.0, -1.0
        a = b if a is None else a
        b = a if b is None else b
        return float(a), float(b)
    return float(F), float(F)


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("name", list(SCENARIOS))
def test_results_replayed(name, parallel, seeded):
    X, FDR, XrList, F, fix, Mask_N, rows, mask = scenario_args(name)
    for seed in (5, 6):
        delta = seeded(seed)
        got = diffjolt("RI", X, FDR, XrList, F, fix, Mask_N, parallel)
        F1, F2 = factors(F)
        want = expected(X, FDR, XrList, F1, F2, fix, delta, parallel, rows, mask)
        assert got.dtype == want.dtype and got.shape == want.shape
        np.testing.assert_array_equal(got, want)


# Calls with nothing to compute: the serial kernel still seeds the C generator with randDelta.
NO_ITEMS = {
    "no rows, all drawn": (np.zeros((0, 5)), None, None),
    "no rows, two pairs drawn": (np.zeros((0, 5)), [None] * 5, None),
    "no rows, r0 given, the rest drawn": (np.zeros((0, 5)), [np.zeros(0)], None),
    "no rows, an empty mask": (np.zeros((0, 5)), None, np.zeros((3, 5), bool)),
    "rows, an empty mask": (population(4), None, np.zeros((4, 5), bool)),
    "no rows, all given": (np.zeros((0, 5)), [np.zeros((0, 5))] * 3, None),
}


@pytest.mark.parametrize("name", list(SCENARIOS) + list(NO_ITEMS))
def test_serial_generator_left_where_the_draws_end(name, seeded, crand):
    # serially the kernel seeds the C generator with randDelta once and leaves it after the
    # call's last draw: the caller's next rand() continues that sequence
    if name in NO_ITEMS:
        X, XrList, Mask_N = NO_ITEMS[name]
        FDR, F, fix, rows, mask = field(), None, 4, None, Mask_N
    else:
        X, FDR, XrList, F, fix, Mask_N, rows, mask = scenario_args(name)
    delta = seeded(21)
    F1, F2 = factors(F)
    expected(X, FDR, XrList, F1, F2, fix, delta, False, rows, mask)
    after = [crand.rand() for _ in range(4)]
    crand.srand(987654)  # the caller's generator elsewhere before the call
    np.random.seed(21)
    diffjolt("RI", X, FDR, XrList, F, fix, Mask_N, False)
    assert [crand.rand() for _ in range(4)] == after


# The caller's C generator before a call: seeded with this, two numbers drawn.
ELSEWHERE = 987654

# name: (OldChrom, XrList, F, Mask_N, numbers each result row draws serially); FixType 4 (the
# random repair) throughout
DRAW_COUNTS = {
    "no rows": (np.zeros((0, 5)), [None] * 5, None, None, 0),
    "a mask of no rows": (population(4), None, None, np.zeros((0, 5), bool), 0),
    "a mask with nothing set": (population(4), [None] * 5, None, np.zeros((4, 5), bool), 0),
    # every vector given: one number per random factor, no repair within the bounds
    "given vectors, one random factor": (np.full((3, 5), 0.5),
                                        [np.full((3, 5), 0.5)] * 3, None, None, 1),
    "given vectors, two random factors": (np.full((3, 5), 0.5),
                                         [np.full((3, 5), 0.5)] * 5, None, None, 2),
}


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("name", list(DRAW_COUNTS))
def test_where_the_c_generator_is_left(name, parallel, seeded, crand):
    # serially: seeded with randDelta once, then exactly the draws of the rows; in parallel
    # every item draws from a state of its own and the caller's generator is untouched
    X, XrList, F, Mask_N, per_row = DRAW_COUNTS[name]
    delta = seeded(8)
    crand.srand(ELSEWHERE)
    crand.rand(), crand.rand()
    out = diffjolt("RI", X, field(), XrList, F, 4, Mask_N, parallel)
    got = [crand.rand() for _ in range(4)]
    rows = 0 if Mask_N is not None else len(X)
    assert out.size == rows * 5
    if parallel:
        assert got == crand.seq(ELSEWHERE, 6)[2:]
    else:
        assert got == crand.seq(delta, rows * per_row + 4)[rows * per_row:]


# randDelta for the long loops below: drawn, or fixed near 2^31 by a patched randint, so that
# the items' seeds run up to and past 2^31 - 2, where the blocks of 16 seeds stop.
DELTAS = [None, 2147483646, 2147483646 - 40, 2147483646 - 1000]


@pytest.mark.parametrize("parallel", [True, False], ids=["parallel", "serial"])
@pytest.mark.parametrize("randDelta", DELTAS)
@pytest.mark.parametrize("pairs", [1, 2])
def test_long_loops_of_short_items_replayed(pairs, randDelta, parallel, seeded, monkeypatch):
    # every vector given and the factors drawn: each masked element draws one number per
    # pair, and a loop of many elements takes them from blocks of 16 consecutive seeds
    N, L = 40, 5
    X, FDR = population(N, L), field(L)
    mask = np.random.default_rng(6).random((300, L)) < 0.8
    XrList = [index(300, N, seed=k) if k % 2 else matrix(300, L, seed=k)
              for k in range(2 * pairs + 1)]
    if randDelta is None:
        delta = seeded(17)
    else:
        monkeypatch.setattr(np.random, "randint", lambda *args, **kwargs: randDelta)
        delta = randDelta
    got = diffjolt("RI", X, FDR, XrList, None, 1, mask, parallel)
    want = expected(X, FDR, XrList, -1.0, -1.0, 1, delta, parallel, mask=mask)
    assert mask.sum() >= 1000
    np.testing.assert_array_equal(got, want)


def test_serial_and_parallel_agree_on_the_first_item():
    X, FDR = population(12), field()
    for args in [(None, None, 4, None), ([None] * 5, [None, 0.5], 2, None),
                 (None, None, 4, np.ones((12, 5), bool))]:
        np.random.seed(8)
        serial = diffjolt("RI", X, FDR, *args, False)
        np.random.seed(8)
        parallel = diffjolt("RI", X, FDR, *args, True)
        if args[-1] is None:
            np.testing.assert_array_equal(serial[0], parallel[0])
            assert not np.array_equal(serial[1:], parallel[1:])
        else:
            assert serial[0] == parallel[0] and not np.array_equal(serial[5:], parallel[5:])


def test_masked_elements_are_items_of_their_own(seeded):
    # a mask over a whole row does not give that row as the unmasked kernel builds it
    X, FDR = population(8), field()
    mask = np.zeros((8, 5), bool)
    mask[2] = True
    delta = seeded(11)
    got = diffjolt("RI", X, FDR, None, None, 4, mask)
    np.testing.assert_array_equal(got, expected(X, FDR, None, -1, -1, 4, delta, False, mask=mask))
    np.random.seed(11)
    whole = diffjolt("RI", X, FDR, None, None, 4)
    assert not np.array_equal(got, whole[2])


THREAD_CODE = """
import numpy as np
from orvalin.core.diffjolt import diffjolt
rng = np.random.default_rng(0)
X = rng.uniform(-3, 8, (1001, 6))
F = np.array([[0, -1, 0, -3, 2, 0], [5, 1, 6, 3, 2, 1], [0, 0, 1, 1, 0, 1]], dtype=float)
mask = rng.random((999, 6)) < 0.3
idx = rng.integers(0, 1001, 999).astype(float)
for args in [(None, None, 4, None), ([None] * 5, 0.4, 2, None), (None, None, 3, mask),
             ([idx, None, None, X[:999]], [None, 0.3], 4, 999)]:
    np.random.seed(3)
    print(diffjolt("RI", X, F, *args, True).tolist())
"""


def test_parallel_results_do_not_depend_on_threads(run_threads):
    outs = {run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1


# ---------------------------------------------------------------- the vectors

def test_the_exact_order_of_operations():
    # every vector given: ((Xr1 - Xr2) * F1 + Xr0) + (Xr3 - Xr4) * F2, no repair on wide bounds
    rng = np.random.default_rng(5)
    n, L = 40, 6
    V = [rng.uniform(-1, 1, (n, L)) * 10.0 ** rng.integers(-3, 17, (n, L)) for _ in range(5)]
    FDR = np.array([[-1e300] * L, [1e300] * L, [0] * L])
    X = rng.uniform(0, 1, (n, L))
    F1, F2 = 0.37, 1.91
    one = diffjolt("RI", X, FDR, V[:3], F1)
    two = diffjolt("RI", X, FDR, V, [F1, F2])
    want_one = (V[1] - V[2]) * F1 + V[0]
    want_two = want_one + (V[3] - V[4]) * F2
    np.testing.assert_array_equal(one, want_one)
    np.testing.assert_array_equal(two, want_two)
    # the data tells the orders apart
    assert not np.array_equal(want_one, V[0] + (V[1] * F1 - V[2] * F1))
    assert not np.array_equal(want_two, V[0] + ((V[1] - V[2]) * F1 + (V[3] - V[4]) * F2))


def test_row_indices_truncate_toward_zero():
    X = np.arange(5.0)[:, None] * np.ones((1, 2)) * 10
    FDR = np.array([[-100.0] * 2, [100] * 2, [0] * 2])
    r0 = np.array([4.9, -0.5, 2.0, 0.99, 3.5])
    zero = np.zeros((5, 2))
    out = diffjolt("RI", X, FDR, [r0, zero, zero], 0.5)
    assert out[:, 0].tolist() == [40.0, 0.0, 20.0, 0.0, 30.0]
    # an int32 index vector is converted first
    out = diffjolt("RI", X, FDR, [np.array([4, 0, 2, 0, 3], np.int32), zero, zero], 0.5)
    assert out[:, 0].tolist() == [40.0, 0.0, 20.0, 0.0, 30.0]


def distinct_rows(n, L=3):
    return np.arange(n * L, dtype=float).reshape(n, L)


WIDE = np.array([[-1e9] * 3, [1e9] * 3, [0] * 3])


@pytest.mark.parametrize("parallel", [False, True])
def test_own_row_is_left_out_only_with_as_many_result_rows(parallel):
    X = distinct_rows(4)

    def own_rows(Mask_N, seeds=range(40)):
        hits = 0
        for s in seeds:
            np.random.seed(s)
            out = diffjolt("RI", X, WIDE, None, 0.0, 1, Mask_N, parallel)
            if isinstance(Mask_N, np.ndarray):
                rows = np.flatnonzero(Mask_N) // 3
                hits += sum(out[k] == X[i, k % 3] for k, i in enumerate(rows))
            else:
                hits += sum(np.array_equal(out[i], X[i]) for i in range(min(len(out), 4)))
        return hits

    # F = 0: every row is its base vector, drawn first
    assert own_rows(None) == 0
    assert own_rows(np.ones((4, 3), bool)) == 0
    assert own_rows(3) > 0 and own_rows(5) > 0
    assert own_rows(np.ones((3, 3), bool)) > 0


def test_small_populations():
    # one row: every vector is row 0
    out = diffjolt("RI", np.array([[1.0, 2.0, 3.0]]), WIDE, None, 0.9)
    assert out.tolist() == [[1.0, 2.0, 3.0]]
    # two rows, one pair: the base is the other row, the pair both rows in either order
    X = distinct_rows(2)
    signs = set()
    for s in range(20):
        np.random.seed(s)
        d = diffjolt("RI", X, WIDE, None, 1.0) - X[::-1]
        for row in d:
            assert np.array_equal(row, X[1] - X[0]) or np.array_equal(row, X[0] - X[1])
            signs.add(row[0] > 0)
    assert signs == {True, False}
    # three rows, one pair: base and first difference vector are the two other rows
    X = distinct_rows(3)
    for s in range(20):
        np.random.seed(s)
        out = diffjolt("RI", X, WIDE, [None, None, np.zeros((3, 3))], 1.0)
        for i, row in enumerate(out):
            others = [X[k] for k in range(3) if k != i]
            assert any(np.array_equal(row, a + b) for a in others for b in others
                       if a is not b)


# ---------------------------------------------------------------- the bound repair

def repaired(values, lb, ub, kind, fix, seed=None):
    """diffjolt with F = 0 and Xr0 = the values: each gene is its value repaired."""
    x = np.array([values], dtype=float)
    kinds = kind if isinstance(kind, list) else [kind] * x.shape[1]
    FDR = np.array([[lb] * x.shape[1], [ub] * x.shape[1], kinds], dtype=float)
    zero = np.zeros_like(x)
    if seed is not None:
        np.random.seed(seed)
    return diffjolt("RI", x, FDR, [x, zero, zero], 0.0, fix)[0].tolist()


WORKED = [  # x, cyclic, reflection on [0, 2]
    (2.1, 0.1, 1.9), (3.1, 1.1, 0.9), (4.1, 0.1, 1.9), (4.0, 0.0, 2.0),
    (-2.1, 1.9, 0.1), (-3.1, 0.9, 1.1), (2.0, 2.0, 2.0), (0.0, 0.0, 0.0), (1.5, 1.5, 1.5),
]


@pytest.mark.parametrize("fix, col", [(2, 1), (3, 2)])
def test_cyclic_and_reflection_repairs(fix, col):
    got = repaired([w[0] for w in WORKED], 0, 2, 0, fix)
    want = [repair(w[0], 0.0, 2.0, 2.0, fix, None) for w in WORKED]
    assert got == want
    assert got == pytest.approx([w[col] for w in WORKED], abs=1e-12)


@pytest.mark.parametrize("fix, lb, ub, values, want", [
    (1, 0, 2, [5, -1, 2, 0, 1.5], [2, 0, 2, 0, 1.5]),
    (1, 5, 3, [4], [5]),  # lower test first
    (2, 5, 3, [4], [6]),  # upper test first: lb + fmod(1, 2)
    (3, 5, 3, [4], [2]),  # upper test first: ub - fmod(1, 2)
    (4, 0, 2, [0, 2, 1], [0, 2, 1]),  # in range: unchanged
])
def test_repair_codes(fix, lb, ub, values, want):
    assert repaired(values, lb, ub, 0, fix) == want


@pytest.mark.parametrize("fix", [1, 2, 3, 4])
def test_nan_and_degenerate_ranges(fix):
    got = repaired([np.nan, 1.0], 0, 2, 0, fix)
    assert math.isnan(got[0]) and got[1] == 1.0
    assert math.isnan(repaired([np.nan, 0.0], 0, 6, [1, 0], fix)[0])  # an integer NaN stays NaN
    # a real with lb = ub takes lb, whatever the candidate, and draws nothing
    assert repaired([9.0, -9.0, np.nan, np.inf], 3, 3, 0, fix) == [3.0] * 4
    # an integer with lb = ub = 7 has span 0.999998: every candidate becomes 7
    assert repaired([100.0, -100.0, 7.2, 6.6], 7, 7, 1, fix) == [7] * 4


def test_random_repair_replayed(crand):
    # reals on [1, 3]: 1 + 2 * rand() / 2^31 for each out-of-range value, in gene order
    values = [5.0, 2.0, -4.0, 3.0, 1.0, 3.5]
    got = repaired(values, 1, 3, 0, 4, seed=21)
    delta = delta_for(21)
    draws = iter(crand.seq(delta, 3))
    want = [1 + next(draws) * 2.0 * SCALE if not 1 <= v <= 3 else v for v in values]
    assert got == want
    # integers on [1, 3]: widened to [0.500001, 3.499999], then rounded
    got = repaired(values, 1, 3, 1, 4, seed=21)
    draws = iter(crand.seq(delta, 3))
    span = 2 + 2 * WIDEN
    want = [round_half_away(1 - WIDEN + next(draws) * span * SCALE) if not 1 <= v <= 3 else v
            for v in values]
    assert got == want and set(got) <= {1, 2, 3}


def test_guard_comes_before_the_candidate():
    # an infinite difference would make a NaN candidate; the guard never forms it
    X = np.array([[0.0, 0.0]])
    inf = np.array([[np.inf, np.inf]])
    FDR = np.array([[4.0, 0], [4, 10], [0, 0]])
    out = diffjolt("RI", X, FDR, [X, inf, inf], 1.0)
    assert out[0, 0] == 4.0 and math.isnan(out[0, 1])


FIX_PROBE = r"""
#include "_fixValue.hpp"
#include <cmath>
#include <cstdlib>
// the mutations' repair alone, on bounds as given (no widening), after srand(seed)
extern "C" double fix(double x, double lb, double ub, int kind, int code, unsigned seed) {
    double lbs[1] = {lb}, ubs[1] = {ub}, span[1] = {std::fabs(ub - lb)};
    int32_t kinds[1] = {kind};
    std::srand(seed);
    orv::CRand gen;
    return fixValue::fixValue(x, span, lbs, ubs, kinds, 0, code, gen);
}
"""


@pytest.fixture(scope="module")
def fix(tmp_path_factory):
    f = header_probe(tmp_path_factory.mktemp("fixValue"), FIX_PROBE, "_fixValue.hpp").fix
    f.restype = ctypes.c_double
    f.argtypes = [ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_int, ctypes.c_int,
                  ctypes.c_uint]
    return f


def test_the_repair_routine_has_no_guard_and_no_rounding(fix, crand):
    # the guard and the rounding belong to the write-back: the routine itself repairs only
    assert fix(1.4, 0, 2, 1, 1, 1) == 1.4 and fix(2.6, 0, 2, 1, 1, 1) == 2.0
    assert math.isnan(fix(5.0, 3, 3, 0, 2, 1)) and math.isnan(fix(1.0, 3, 3, 0, 3, 1))
    assert fix(5.0, 3, 3, 0, 1, 1) == 3.0
    for code in (0, 5, -1):
        assert fix(9.0, 0, 2, 0, code, 1) == 9.0
    r = crand.seq(77, 1)[0]
    assert fix(5.0, 1, 3, 1, 4, 77) == 1 + r * 2.0 * SCALE


# ---------------------------------------------------------------- the result type

@pytest.mark.parametrize("masked", [False, True])
def test_integer_result_switch(masked):
    x = np.array([[2.7, 5.3, 3.2, 0.6]])
    zero = np.zeros_like(x)
    mask = np.ones((1, 4), bool) if masked else None

    def call(kinds, fix=3):
        FDR = np.array([[0.0] * 4, [5.0] * 4, kinds])
        return diffjolt("RI", x, FDR, [x, zero, zero], 0.0, fix, mask)

    def rows(out):
        return out.tolist() if masked else out[0].tolist()

    # kind 2 is neither widened nor rounded: 5.3 reflects from 5 to 4.7, then truncates
    out = call([2, 2, 1, 1])
    assert out.dtype == np.int32 and rows(out) == [2, 4, 3, 1]
    # a kind of 0.9 reads as 0: real
    out = call([0.9, 1, 1, 1])
    assert out.dtype == np.float64 and rows(out) == [2.7, 5, 3, 1]
    out = call([1.9, 1, 1, 1])
    assert out.dtype == np.int32 and rows(out) == [3, 5, 3, 1]


def test_empty_results():
    X, FDR = population(4), field()
    out = diffjolt("RI", X, FDR, None, 0.5, 1, np.zeros((3, 5), bool))
    assert out.shape == (0,) and out.dtype == np.float64
    ints = np.array([[0.0] * 5, [3.0] * 5, [1.0] * 5])
    out = diffjolt("RI", X, ints, None, 0.5, 1, np.zeros((3, 5), bool))
    assert out.shape == (0,) and out.dtype == np.int32
    out = diffjolt("RI", np.zeros((0, 5)), FDR)
    assert out.shape == (0, 5) and out.dtype == np.float64
    # nothing to compute: an empty population is no fault
    out = diffjolt("RI", np.zeros((0, 5)), FDR, None, 0.5, 1, np.zeros((3, 5), bool))
    assert out.shape == (0,)


def test_an_empty_population_with_given_vectors():
    FDR = field()
    M = matrix(2)
    out = diffjolt("RI", np.zeros((0, 5)), FDR, [M, M, M], 0.5, 1, 2)
    np.testing.assert_array_equal(out, diffjolt("RI", population(3), FDR, [M, M, M], 0.5, 1, 2))


# ---------------------------------------------------------------- scale factors

def test_scale_factor_forms(seeded):
    X, FDR = population(8), field()

    def run(*F):
        np.random.seed(4)
        return diffjolt("RI", X, FDR, [None] * 5, *F)

    np.testing.assert_array_equal(run(), run(0.5))
    np.testing.assert_array_equal(run(None), run([None, None]))
    np.testing.assert_array_equal(run([0.3, None]), run(0.3))
    np.testing.assert_array_equal(run([None, 0.3]), run(0.3))
    np.testing.assert_array_equal(run([0.3, 0.7, "ignored"]), run([0.3, 0.7]))
    np.testing.assert_array_equal(run(True), run(1.0))
    np.testing.assert_array_equal(run(np.float64(0.25)), run(0.25))
    delta = seeded(4)
    np.testing.assert_array_equal(run(None), expected(X, FDR, [None] * 5, -1, -1, 1, delta, False))
    # one pair: only F1 plays a part
    np.random.seed(4)
    one = diffjolt("RI", X, FDR, None, [0.3, 0.7])
    np.random.seed(4)
    np.testing.assert_array_equal(one, diffjolt("RI", X, FDR, None, 0.3))
    # NaN passes every check
    np.random.seed(4)
    assert np.isnan(diffjolt("RI", X, FDR, None, np.nan)[:, :2]).all()


# ---------------------------------------------------------------- messages and their order

def good():
    return dict(Encoding="RI", OldChrom=population(5), FieldDR=field(), XrList=None, F=0.5,
                FixType=1, Mask_N=None, Parallel=False)


def call(**changes):
    args = good()
    args.update(changes)
    return lambda: diffjolt(**args)


NOT_ARRAYS = not_arrays(population(5), population(5).astype(np.float32))


@pytest.mark.parametrize("case", list(NOT_ARRAYS))
@pytest.mark.parametrize("Mask_N", [None, np.ones((5, 5), bool)], ids=["rows", "mask"])
def test_population_that_is_not_an_ndarray(case, Mask_N):
    # the working population is read by its flags and dtype (calling ascontiguousarray and
    # astype where they say so), before randDelta is drawn; a memoryview or a bare shape fails
    # at the flags
    obj, (what, *rest) = NOT_ARRAYS[case]
    if what == "raises":
        raises_message(call(OldChrom=obj, Mask_N=Mask_N), kind=rest[0], message=rest[1])
    else:
        np.random.seed(3)
        got = outcome(call(OldChrom=obj, Mask_N=Mask_N))
        np.random.seed(3)
        assert got[0] == "returned" and got == outcome(call(OldChrom=rest[0], Mask_N=Mask_N))


ONE_D, BAD_NDIM = np.zeros(5), np.zeros((5, 5, 1))

REJECTIONS = [
    # single faults
    (dict(Encoding="ri"), 1),
    (dict(Encoding=None), 1),
    (dict(FieldDR=field().tolist()), 2),
    (dict(Parallel=1), 3),
    (dict(Parallel=np.bool_(True)), 3),
    (dict(FixType=0), 4), (dict(FixType=5), 4), (dict(FixType=2.0), 4), (dict(FixType=False), 4),
    (dict(OldChrom=np.zeros((5, 5, 1))), "dims"),
    (dict(Mask_N=0), 5), (dict(Mask_N=False), 5), (dict(Mask_N=-3), 5),
    (dict(Mask_N=np.ones(5, bool)), 6),
    (dict(Mask_N=np.ones((2, 5), int)), 7),
    (dict(Mask_N=np.ones((2, 4), bool)), "mask cols"),
    (dict(Mask_N=np.ones((2, 6), bool)), "mask cols"),
    (dict(Mask_N=2.0), 8), (dict(Mask_N=np.int64(2)), 8), (dict(Mask_N="2"), 8),
    (dict(FieldDR=field()[:2]), 9),
    (dict(FieldDR=field(4)), 10),
    (dict(F=["a", 0.5]), 11), (dict(F=[None, "a"]), 11),
    (dict(F=[0.5, "a"]), "F2"), (dict(F=[0.5, np.float32(1)]), "F2"),
    (dict(F=(0.5, 0.5)), 12), (dict(F="0.5"), 12), (dict(F=np.float32(0.5)), 12),
    (dict(F=-0.1), 13), (dict(F=[0.5, -1]), 13), (dict(F=[-1, None]), 13),
    (dict(XrList=(None,)), 14), (dict(XrList=[None] * 6), 15),
    (dict(XrList=[np.zeros(4)]), 16),
    (dict(XrList=[np.full(5, 5.0)]), 17), (dict(XrList=[np.full(5, -1.0)]), 17),
    (dict(XrList=[np.zeros((5, 4))]), 18), (dict(XrList=[np.zeros((4, 5))]), 18),
    (dict(XrList=[[0, 1, 2, 3, 4]]), 19), (dict(XrList=[BAD_NDIM]), 19),
    (dict(XrList=[np.array(1.0)]), 19),
    (dict(XrList=[None, np.zeros(6)]), 20),
    (dict(XrList=[None, np.array([0, 1, 2, 3, np.nan])]), "r1 illegal"),
    (dict(XrList=[None, np.zeros((5, 6))]), 21), (dict(XrList=[None, 3]), 22),
    (dict(XrList=[None, None, np.zeros(3)]), 23),
    (dict(XrList=[None, None, np.full(5, 1e10)]), 24),
    (dict(XrList=[None, None, np.zeros((6, 5))]), 25), (dict(XrList=[None, None, "x"]), 26),
    (dict(XrList=[None] * 3 + [np.zeros(2)]), 27),
    (dict(XrList=[None] * 3 + [np.full(5, 2.0**31)]), 28),
    (dict(XrList=[None] * 3 + [np.zeros((5, 1))]), 29), (dict(XrList=[None] * 3 + [[1]]), 30),
    (dict(XrList=[None] * 4 + [np.zeros(1)]), 31),
    (dict(XrList=[None] * 4 + [np.full(5, -2.0**40)]), 32),
    (dict(XrList=[None] * 4 + [np.zeros((2, 2))]), 33), (dict(XrList=[None] * 4 + [1.0]), 34),
    # a Mask_N count or a mask's rows set the lengths, whatever Nind is
    (dict(Mask_N=3, XrList=[np.zeros(5)]), 16),
    (dict(Mask_N=np.ones((3, 5), bool), XrList=[np.zeros((5, 5))]), 18),
    # an empty population with something to draw
    (dict(OldChrom=np.zeros((0, 5)), Mask_N=2), "empty"),
    (dict(OldChrom=np.zeros((0, 5)), Mask_N=2, XrList=[np.zeros((2, 5))]), "empty"),
    (dict(OldChrom=np.zeros((0, 5)), Mask_N=np.eye(2, 5, dtype=bool)), "empty"),
    (dict(OldChrom=np.zeros((0, 5)), Mask_N=2, XrList=[np.zeros(2)]), 17),
    # order of the checks
    (dict(FieldDR=[1], Parallel=1), 2),
    (dict(Parallel=1, FixType=9), 3),
    (dict(FixType=9, OldChrom=BAD_NDIM), 4),
    (dict(OldChrom=BAD_NDIM, Mask_N=0), "dims"),
    (dict(Mask_N=0, FieldDR=field()[:2]), 5),
    (dict(Mask_N=np.ones((2, 4), bool), FieldDR=field()[:2]), "mask cols"),
    (dict(FieldDR=field()[:2], F="x"), 9),
    (dict(F=[0.5, "a"], XrList=(1,)), "F2"),
    (dict(F=-1, XrList=(1,)), 13),
    (dict(XrList=[np.zeros(4), np.zeros(4)]), 16),
    (dict(XrList=[None, np.zeros(4), "x"]), 20),
    (dict(XrList=[None, None, np.zeros(9), None, "x"]), 23),
    (dict(XrList=[None, None, None, np.zeros(9), "x"]), 27),
    (dict(XrList=[np.full(5, 9.0), np.zeros(4)]), 17),
    (dict(XrList=[None, None, None, None, "x"], OldChrom=np.zeros((0, 5)), Mask_N=2), 34),
]


@pytest.mark.parametrize("changes, n", REJECTIONS,
                         ids=[f"{i}-{n}" for i, (_, n) in enumerate(REJECTIONS)])
def test_rejections(changes, n):
    raises_message(call(**changes), message=MSG[n])


@pytest.mark.parametrize("changes, kind", [
    (dict(OldChrom=np.zeros(5)), IndexError),
    (dict(OldChrom=[[1.0] * 5]), AttributeError),
    (dict(F=[0.5]), IndexError),
    (dict(FieldDR=np.zeros((3, 5, 1))), ValueError),
    (dict(XrList=[np.array(["a"] * 5)]), ValueError),
])
def test_host_errors(changes, kind):
    with pytest.raises(kind):
        call(**changes)()


def test_bad_indices_do_not_reach_an_integer_conversion():
    # NaN, infinities and values beyond int32 are illegal entries, not undefined casts
    for v in [np.nan, np.inf, -np.inf, 1e300, -1e300, 2.0**31, -2.0**31 - 1, 5.0]:
        r = np.array([0, 1, 2, 3, v])
        for k in range(5):
            XrList = [None] * 5
            XrList[k] = r
            raises_message(call(XrList=XrList), message=MSG[{0: 17, 1: "r1 illegal", 2: 24,
                                                              3: 28, 4: 32}[k]])
    # -0.99 truncates to 0 and passes
    out = diffjolt("RI", distinct_rows(5), WIDE, [np.full(5, -0.99), np.zeros((5, 3)),
                                                  np.zeros((5, 3))], 0.5)
    assert (out == distinct_rows(5)[0]).all()


def test_arguments_are_left_unchanged():
    X, FDR = population(6), field()
    idx, M = index(6, 6), matrix(6)
    mask = np.ones((6, 5), bool)
    XrList = [idx, M, None, np.asfortranarray(M), idx.astype(np.int32)]
    before = [a.copy() for a in (X, FDR, idx, M, mask)]
    for Mask_N in (None, mask):
        out = diffjolt("RI", X, FDR, XrList, [0.4, 0.6], 4, Mask_N)
        assert not np.shares_memory(out, X)
    for a, b in zip((X, FDR, idx, M, mask), before):
        np.testing.assert_array_equal(a, b)
    assert len(XrList) == 5 and XrList[2] is None


def test_layouts_and_dtypes_mutate_alike():
    X, FDR = population(6), field()
    XrList = [index(6, 6), matrix(6), None]
    np.random.seed(2)
    ref = diffjolt("RI", X, FDR, XrList, 0.5, 4)
    for x, f, xr in [(np.asfortranarray(X), np.asfortranarray(FDR), XrList),
                     (X, FDR, [XrList[0].astype(np.float32), np.asfortranarray(XrList[1]), None]),
                     (np.repeat(X, 2, axis=1)[:, ::2], FDR, XrList)]:
        np.random.seed(2)
        np.testing.assert_array_equal(diffjolt("RI", x, f, xr, 0.5, 4), ref)
