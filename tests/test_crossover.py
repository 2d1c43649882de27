"""The crossover family: onecutcross, twocutcross, mixcutcross, streakcross, mixstreakcross,
coincross, evencross, pickblend.

Results are recomputed by a model that replays each operator's draws on the C library's
generator (through ctypes): serially one srand(randDelta) and the items in order, in parallel
item i from srand(randDelta + i)."""
import importlib
import math

import numpy as np
import pytest

from helpers import CRand, error_message, not_arrays, outcome, raises_message

CUTTING = ["onecutcross", "twocutcross", "mixcutcross", "streakcross", "mixstreakcross"]
SCANNING = ["coincross", "evencross", "pickblend"]
MEMBERS = CUTTING + SCANNING
COIN = {"onecutcross", "twocutcross", "mixcutcross"}
TWO_PARENTS = CUTTING + ["coincross"]  # global children from two distinct parents


def op(name):
    return getattr(importlib.import_module(f"orvalin.core.{name}"), name)


# ---------------------------------------------------------------- the model

def units_of(L, geneId):
    """Genes, or gene groups in ascending label order, each a list of positions."""
    if geneId is None:
        return [[j] for j in range(L)]
    labels = [int(v) for v in geneId[:L]]
    groups = []
    for j in sorted(range(L), key=lambda j: labels[j]):  # stable
        if groups and labels[groups[-1][0]] == labels[j]:
            groups[-1].append(j)
        else:
            groups.append([j])
    return groups


def shuffle(rand, n):
    perm = list(range(n))
    for k in range(n):
        r = k + rand() % (n - k)
        perm[k], perm[r] = perm[r], perm[k]
    return perm


def run_length(rand, pc, n):
    if pc == 1:
        return n
    if pc == 0:
        return 1
    u = rand() * 2.0**-31
    q = math.inf if u == 0 else math.log(u) / math.log(pc) if pc == pc else math.nan
    if q != q:
        return 0
    return n if q >= n else math.ceil(q)


# what each member exchanges: the units the first child takes from the second parent
def sel_onecut(rand, n, pc, parents):
    parents()
    return range(rand() % (n - 1) + 1, n)


def sel_twocut(rand, n, pc, parents):
    parents()
    a, b = rand() % n, rand() % n
    a, b = min(a, b), max(a, b)
    return range(a, b + 1)


def sel_mixcut(rand, n, pc, parents):
    parents()
    perm = shuffle(rand, n)
    return perm[rand() % (n - 1) + 1:]


def sel_streak(rand, n, pc, parents):
    parents()
    j = rand() % n
    return [(j + t) % n for t in range(run_length(rand, pc, n))]


def sel_mixstreak(rand, n, pc, parents):
    perm = shuffle(rand, n)
    parents()
    j = rand() % n
    return [perm[(j + t) % n] for t in range(run_length(rand, pc, n))]


SELECT = {"onecutcross": sel_onecut, "twocutcross": sel_twocut, "mixcutcross": sel_mixcut,
          "streakcross": sel_streak, "mixstreakcross": sel_mixstreak}


def copies(name, n, grouped):
    if name in ("onecutcross", "mixcutcross"):
        return n < 2
    return name == "twocutcross" and grouped and n == 1


def model(name, X, pc, half_n, geneId, parallel, delta):
    """The result of name(X, pc, half_n, geneId, parallel) whose randDelta is delta; leaves
    the C generator where a serial call leaves it."""
    if name in SCANNING:
        return model_scan(name, X, pc, half_n, geneId, parallel, delta)
    c = CRand()
    N, L = X.shape
    glob = not isinstance(half_n, bool)
    rows = min(N, half_n) if glob else N // 2 if half_n else N
    out = np.zeros((rows, L), X.dtype)
    units = units_of(L, geneId)
    n = len(units)
    if L == 0:
        return out
    if copies(name, n, geneId is not None):
        out[:] = X[:rows]
        return out
    if not parallel:
        c.srand(delta)

    def gen(i):
        if parallel:
            c.srand(delta + i)
        return c.rand

    if glob:
        for ci in range(rows):
            rand = gen(ci)
            par = {}

            def parents():
                p1 = rand() % N
                par["p1"], par["p2"] = p1, (p1 + 1 + rand() % (N - 1)) % N

            chosen = SELECT[name](rand, n, pc, parents)
            out[ci] = X[par["p1"]]
            for u in chosen:
                out[ci, units[u]] = X[par["p2"], units[u]]
        return out
    X2 = N // 2
    for i in range(X2):
        rand = gen(i)
        a, b = X[i].copy(), X[i + X2].copy()
        if name not in COIN or pc > rand() * 2.0**-31:
            for u in SELECT[name](rand, n, pc, lambda: None):
                a[units[u]], b[units[u]] = X[i + X2, units[u]], X[i, units[u]]
        out[i] = a
        if not half_n:
            out[i + X2] = b
    if not half_n and N % 2:
        out[N - 1] = X[N - 1]
    return out


def groups_by_label(L, geneId):
    """Each gene's group id and each group's genes; None without labels."""
    if geneId is None:
        return None
    labels = [int(v) for v in geneId[:L]]
    members = {}
    for j, lab in enumerate(labels):
        members.setdefault(lab, []).append(j)
    return [labels[j] for j in range(L)], members


def coin_pair(rand, pc, P1, P2, C1, C2, grp):
    L = len(P1)

    def exch(ks):
        C1[ks] = P2[ks]
        if C2 is not None:
            C2[ks] = P1[ks]

    jRand = rand() % L
    if grp is None:
        exch([jRand])
        for j in list(range(jRand + 1, L)) + list(range(jRand)):
            if pc > rand() * 2.0**-31:
                exch([j])
        return
    gid, members = grp
    done = set()
    for j in range(L):
        if gid[j] in done:
            continue
        hit = pc > rand() * 2.0**-31
        if j == jRand or hit:
            exch(members[gid[j]])
            done.add(gid[j])


def even_pair(rand, pc, P1, P2, C1, C2, grp):
    done = set()
    for j in range(len(P1)):
        ks = [j] if grp is None else grp[1][grp[0][j]]
        if grp is not None and grp[0][j] in done:
            continue
        if pc > rand() * 2.0**-31:
            C1[ks] = P2[ks]
            if C2 is not None:
                C2[ks] = P1[ks]
            if grp is not None:
                done.add(grp[0][j])


def pick_pair(rand, pc, P1, P2, C1, C2, grp):
    if C2 is None:
        return even_pair(rand, pc, P1, P2, C1, C2, grp)
    done1, done2 = set(), set()
    for j in range(len(P1)):
        g = j if grp is None else grp[0][j]
        ks = [j] if grp is None else grp[1][g]
        if g not in done1:
            if pc > rand() * 2.0**-31:
                C1[ks] = P2[ks]
                done1.add(g) if grp is not None else None
        if g not in done2:
            if pc > rand() * 2.0**-31:
                C2[ks] = P1[ks]
                done2.add(g) if grp is not None else None


def even_child(rand, X, C, grp):
    N, L = X.shape
    done = set()
    for j in range(L):
        if grp is None:
            C[j] = X[rand() % N, j]
        elif grp[0][j] not in done:
            ks = grp[1][grp[0][j]]
            C[ks] = X[rand() % N, ks]
            done.add(grp[0][j])


def model_scan(name, X, pc, half_n, geneId, parallel, delta):
    c = CRand()
    N, L = X.shape
    glob = not isinstance(half_n, bool)
    rows = min(N, half_n) if glob else N // 2 if half_n else N
    out = np.zeros((rows, L), X.dtype)
    if L == 0 and name == "coincross":
        return out
    grp = groups_by_label(L, geneId)
    if not parallel:
        c.srand(delta)
    if glob:
        reseed = name == "pickblend" and grp is None
        for ci in range(rows):
            if parallel or reseed:
                c.srand(delta + ci)
            if name == "coincross":
                p1 = c.rand() % N
                p2 = (p1 + 1 + c.rand() % (N - 1)) % N
                out[ci] = X[p1]
                coin_pair(c.rand, pc, X[p1], X[p2], out[ci], None, grp)
            else:
                even_child(c.rand, X, out[ci], grp)
        return out
    X2 = N // 2
    step = {"coincross": coin_pair, "evencross": even_pair, "pickblend": pick_pair}[name]
    for i in range(X2):
        if parallel:
            times = name == "coincross" and X.dtype == np.float64
            c.srand(delta * (i + 2) if times else delta + i)
        a, b = X[i].copy(), X[i + X2].copy()
        step(c.rand, pc, X[i], X[i + X2], a, None if half_n else b, grp)
        out[i] = a
        if not half_n:
            out[i + X2] = b
    if not half_n and N % 2:
        out[N - 1] = X[N - 1]
    return out


def draws_once(seed, call):
    """call() after numpy.random.seed(seed) takes exactly one randint from NumPy's generator
    (whatever it returns or raises)."""
    np.random.seed(seed)
    np.random.randint(2, 2147483647)
    want = np.random.rand()
    np.random.seed(seed)
    try:
        call()
    except Exception:  # noqa: BLE001 - only the draw is checked here
        pass
    return np.random.rand() == want


def population(N, L, dtype=float, seed=0):
    rng = np.random.default_rng(seed)
    return (rng.integers(0, 1000, size=(N, L))).astype(dtype)


def replay(name, X, pc, half_n, geneId, parallel, seed=5):
    """(call's result, model's result, the C generator's next number after the call, and
    where it should be: after the model's serial draws, untouched by a parallel call)."""
    c = CRand()
    np.random.seed(seed)
    delta = int(np.random.randint(2, 2147483647))
    np.random.seed(seed)
    c.srand(99)
    got = op(name)(X, pc, half_n, geneId, parallel)
    after_call = c.rand()
    c.srand(99)
    want = model(name, X, pc, half_n, None if geneId is None else np.array(geneId), parallel, delta)
    after_model = c.seq(99, 1)[0] if parallel else c.rand()
    return got, want, after_call, after_model


SHAPES = [(2, 1), (2, 2), (3, 3), (7, 5), (8, 12), (0, 4), (5, 0)]
HALF = [False, True, 1, 3]


def labels_for(kind, L):
    if kind is None:
        return None
    if kind == "ordered":
        return np.arange(L)
    if kind == "one":
        return np.full(L, 7)
    rng = np.random.default_rng(L)
    return rng.integers(-2, 3, size=L)  # ties, unordered, negative labels


# randDelta for the long loops below: drawn, or fixed near 2^31 by a patched randint, so that
# the items' seeds run up to and past 2^31 - 2, where the blocks of 16 seeds stop.
DELTAS = [None, 2147483646, 2147483646 - 40, 2147483646 - 1000]


@pytest.mark.parametrize("parallel", [True, False])
@pytest.mark.parametrize("randDelta", DELTAS)
@pytest.mark.parametrize("dtype", [float, np.int32])
def test_long_loops_of_short_items_replayed(dtype, randDelta, parallel, monkeypatch):
    # 1200 pairs of two genes: a pair draws its coin and, when it crosses, its cut point, one
    # or two numbers from its own seed; a loop this long takes them from blocks of 16 seeds
    X = population(2400, 2, dtype, seed=4)
    np.random.seed(17)
    delta = int(np.random.randint(2, 2147483647)) if randDelta is None else randDelta
    np.random.seed(17)
    if randDelta is not None:
        monkeypatch.setattr(np.random, "randint", lambda *args, **kwargs: randDelta)
    c = CRand()
    got = op("onecutcross")(X, 0.5, False, None, parallel)
    after_call = c.rand()
    want = model("onecutcross", X, 0.5, False, None, parallel, delta)
    assert np.array_equal(got, want)
    if not parallel:
        assert after_call == c.rand()


NOT_ARRAYS = not_arrays(population(6, 4, np.int32), population(6, 4, np.int64))


@pytest.mark.parametrize("case", list(NOT_ARRAYS))
@pytest.mark.parametrize("name", MEMBERS)
def test_population_that_is_not_an_ndarray(name, case):
    # array mode, after the seed: its flags, then its dtype (an int64 one through its own
    # astype to int32); a memoryview or a bare shape fails at the flags, and is never crossed
    obj, (what, *rest) = NOT_ARRAYS[case]
    if what == "raises":
        raises_message(op(name), obj, 0.7, False, kind=rest[0], message=rest[1],
                       draws_nothing=False)
    else:
        np.random.seed(3)
        got = outcome(op(name), obj, 0.7, False)
        np.random.seed(3)
        assert got[0] == "returned" and got == outcome(op(name), rest[0], 0.7, False)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("name", MEMBERS)
def test_every_variant_replays_its_draws(name, parallel):
    for N, L in SHAPES:
        for half_n in HALF:
            for kind in [None, "ordered", "mixed", "one"]:
                for dtype in (float, np.int32) if half_n is False else (float,):
                    for pc in (0.0, 0.45, 1.0):
                        X = population(N, L, dtype, seed=N * 31 + L)
                        g = labels_for(kind, L)
                        got, want, a1, a2 = replay(name, X, pc, half_n, g, parallel)
                        where = (N, L, half_n, kind, dtype, pc)
                        assert got.dtype == X.dtype, where
                        assert got.shape == want.shape, where
                        assert np.array_equal(got, want), where
                        assert a1 == a2, ("generator left elsewhere", where)


@pytest.mark.parametrize("name", ["streakcross", "mixstreakcross"])
@pytest.mark.parametrize("pc", [np.nan, 1 - 1e-12, 1e-300])
def test_run_length_edges_replay(name, pc):
    X = population(6, 9)
    for half_n in (False, 4):
        for g in (None, np.array([3, 1, 2, 2, 1, 0, 0, 3, 1])):
            got, want, a1, a2 = replay(name, X, pc, half_n, g, False)
            assert np.array_equal(got, want) and a1 == a2


# ---------------------------------------------------------------- the operators' own rules

@pytest.mark.parametrize("name", CUTTING + ["coincross", "evencross"])
def test_half_is_the_first_rows_of_the_full_result(name):
    X = population(9, 7)
    for par in (False, True):
        np.random.seed(3)
        full = op(name)(X, 0.6, False, None, par)
        np.random.seed(3)
        half = op(name)(X, 0.6, True, None, par)
        assert np.array_equal(half, full[:4])
        assert np.array_equal(full[8], X[8])  # the odd last row


def test_discrete_recombination_halves_are_uniform_crossover():
    X = population(9, 7)
    for g in (None, np.array([1, 0, 1, 2, 2, 0, 3])):
        for par in (False, True):
            np.random.seed(3)
            a = op("pickblend")(X, 0.6, True, g, par)
            np.random.seed(3)
            assert np.array_equal(a, op("evencross")(X, 0.6, True, g, par))


@pytest.mark.parametrize("name", CUTTING + ["evencross", "pickblend"])
def test_ordered_labels_equal_no_groups(name):
    X = population(10, 8)
    for half_n in (False, True, 6):
        for par in (False, True):
            if name == "pickblend" and half_n == 6 and not par:
                continue  # its serial global kernels seed per child only without groups
            np.random.seed(11)
            plain = op(name)(X, 0.7, half_n, None, par)
            np.random.seed(11)
            grouped = op(name)(X, 0.7, half_n, np.arange(8) * 3 - 5, par)
            assert np.array_equal(plain, grouped)


@pytest.mark.parametrize("name", MEMBERS)
def test_children_exchange_whole_groups(name):
    # genes 0-2, 3-4 and 5-7 move together
    g = np.array([1, 1, 1, 2, 2, 3, 3, 3])
    A, B = np.zeros((1, 8)), np.ones((1, 8))
    X = np.vstack([A, B])
    for seed in range(40):
        np.random.seed(seed)
        child = op(name)(X, 0.5, False, g)
        if name != "pickblend":  # its children decide apart
            assert np.array_equal(child[0] + child[1], np.ones(8))  # exchanged, not lost
        for grp in ([0, 1, 2], [3, 4], [5, 6, 7]):
            assert len(set(child[0, grp])) == 1 and len(set(child[1, grp])) == 1


def exchanged(name, X, pc, g=None, seeds=range(60)):
    """The sets of gene positions the first child took from the second parent."""
    seen = set()
    for seed in seeds:
        np.random.seed(seed)
        child = op(name)(X, pc, True, g)[0]
        seen.add(tuple(int(j) for j in np.flatnonzero(child != X[0])))
    return seen


def two_rows(L):
    return np.vstack([np.zeros(L), np.ones(L)])


@pytest.mark.parametrize("name, pc, g, L, possible", [
    # onecutcross: a tail; with groups the groups of higher labels
    ("onecutcross", 1.0, None, 2, {(1,)}),
    ("onecutcross", 1.0, None, 3, {(1, 2), (2,)}),
    ("onecutcross", 1.0, [1, 1, 1, 2, 2, 3, 3, 3], 8, {(3, 4, 5, 6, 7), (5, 6, 7)}),
    ("onecutcross", 1.0, [2, 2, 1, 1], 4, {(0, 1)}),
    ("onecutcross", 1.0, [5, 9], 2, {(1,)}),
    # twocutcross: an inclusive segment of one or more units
    ("twocutcross", 1.0, None, 1, {(0,)}),
    ("twocutcross", 1.0, [2, 1, 1], 3, {(1, 2), (0,), (0, 1, 2)}),
    # mixcutcross: one of two genes
    ("mixcutcross", 1.0, None, 2, {(0,), (1,)}),
    ("mixcutcross", 1.0, [4, 4, 6], 3, {(0, 1), (2,)}),
    # streakcross: pc 1 every unit, pc 0 exactly one, NaN none
    ("streakcross", 1.0, None, 5, {(0, 1, 2, 3, 4)}),
    ("streakcross", 0.0, None, 3, {(0,), (1,), (2,)}),
    ("streakcross", 0.0, [1, 1, 2], 3, {(0, 1), (2,)}),
    ("streakcross", np.nan, None, 4, {()}),
    ("streakcross", 0.5, [7, 7, 7], 3, {(0, 1, 2)}),
    ("mixstreakcross", 1.0, None, 4, {(0, 1, 2, 3)}),
    ("mixstreakcross", 0.0, None, 2, {(0,), (1,)}),
    ("mixstreakcross", np.nan, [3, 3, 1], 3, {()}),
    # coincross: gene jRand always, the others by the rate (NaN as 0); groups move whole
    ("coincross", 0.0, None, 3, {(0,), (1,), (2,)}),
    ("coincross", np.nan, None, 2, {(0,), (1,)}),
    ("coincross", 1.0, None, 4, {(0, 1, 2, 3)}),
    ("coincross", 0.0, [1, 2, 1], 3, {(0, 2), (1,)}),
    ("coincross", 0.5, [5, 5], 2, {(0, 1)}),
    # evencross and pickblend: a coin per gene or group
    ("evencross", 0.0, None, 4, {()}),
    ("evencross", 1.0, [3, 1, 3], 3, {(0, 1, 2)}),
    ("evencross", 0.5, [1, 2, 1, 2], 4, {(), (0, 2), (1, 3), (0, 1, 2, 3)}),
    ("pickblend", np.nan, None, 3, {()}),
    ("pickblend", 1.0, None, 3, {(0, 1, 2)}),
    # coin members: pc 0 crosses nothing
    ("onecutcross", 0.0, None, 5, {()}),
    ("twocutcross", 0.0, [1, 2, 3], 3, {()}),
    ("mixcutcross", 0.0, None, 5, {()}),
])
def test_exchanged_genes(name, pc, g, L, possible):
    seen = exchanged(name, two_rows(L), pc, None if g is None else np.array(g))
    assert seen == possible


def test_streak_run_follows_label_order():
    # labels [3, 0, 1, 2]: the units in order are genes 1, 2, 3, 0, and a run wraps from the
    # last unit to the first, so two exchanged genes are neighbours in that cycle
    seen = exchanged("streakcross", two_rows(4), 0.5, np.array([3, 0, 1, 2]), seeds=range(300))
    pairs = {s for s in seen if len(s) == 2}
    assert pairs == {(1, 2), (2, 3), (0, 3), (0, 1)}


@pytest.mark.parametrize("name", ["mixcutcross"])
def test_shuffle_crossover_never_exchanges_none_or_all(name):
    for s in exchanged(name, two_rows(6), 1.0, seeds=range(200)):
        assert 1 <= len(s) <= 5


@pytest.mark.parametrize("name", MEMBERS)
def test_usage_text_tells_where_global_genes_come_from(name):
    # only the members with a partner draw may speak of two distinct parents
    doc = op(name).__doc__
    assert ("两个不同的父代" in doc) == (name in TWO_PARENTS)
    assert "Half_N为正整数时进行全局交叉" in doc


@pytest.mark.parametrize("name", TWO_PARENTS)
@pytest.mark.parametrize("N", [2, 5])
def test_global_children_come_from_two_distinct_parents(name, N):
    # constant rows: every gene of a child names the row it came from. At these rates each
    # member takes some but not all genes from the partner (a run or a coin set of one gene,
    # a cut inside the chromosome), so a child shows two rows exactly when its partner
    # differs from its first parent; only two-point crossover can take a whole chromosome.
    L = 12
    X = np.repeat(np.arange(float(N)), L).reshape(N, L)
    rate = 0.0 if name in ("streakcross", "mixstreakcross", "coincross") else 0.5
    rows_per_child = []
    for seed in range(100):
        for parallel in (False, True):
            np.random.seed(seed)
            for kid in op(name)(X, rate, N, None, parallel):
                rows_per_child.append(len(set(kid)))
    assert set(rows_per_child) <= {1, 2}
    whole = rows_per_child.count(1)
    if name == "twocutcross":  # cut points 0 and L - 1: 2 chances in L * L
        assert whole <= len(rows_per_child) // 10
    else:
        assert whole == 0


@pytest.mark.parametrize("name", ["evencross", "pickblend"])
def test_global_genes_come_from_any_row_and_ignore_the_rate(name):
    X = np.arange(5.0).reshape(-1, 1) * 10 + np.arange(6)  # gene j of row r is 10 r + j
    for g in (None, np.array([0, 1, 0, 1, 2, 2])):
        np.random.seed(2)
        kids = op(name)(X, 0.0, 4, g)
        np.random.seed(2)
        assert np.array_equal(kids, op(name)(X, 1.0, 4, g))
        assert ((kids % 10) == np.arange(6)).all()
        rows = kids // 10
        if g is not None:
            assert (rows[:, [0, 3, 4]] == rows[:, [2, 1, 5]]).all()  # a group from one row
        assert len(set(rows.ravel())) > 2


# ---------------------------------------------------------------- the front end

TEXT = {
    "rate": "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)",
    "half": "Half_N error. (传入参数Half_N有误，详见API文档。)",
    "list": "There must be one or more Chroms in OldChroms list. (OldChroms所包含的染色体矩阵个数不能为0。)",
    "dims": "OldChrom must be a matrix with 2 dimensions. "
            "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
    "geneid": "GeneID must have at least as many elements as OldChrom has columns. "
              "(基因分组向量GeneID的元素个数不能少于种群染色体矩阵的列数。)",
}


def parallel_text(name):
    comma = ", " if name in ("twocutcross", "streakcross", "pickblend") else ","
    return f"Parallel must be None, True or False. (传入参数Parallel必须是None{comma}True或者False。)"


RECOPT_TEXT = "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)"


def msg(name, key):
    if key == "parallel":
        return error_message(name, parallel_text(name))
    if key == "rate" and name == "pickblend":
        return error_message(name, RECOPT_TEXT)
    return error_message(name, TEXT[key])


X4 = population(4, 3)


@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("kwargs, key", [
    ({"XOVR": 1.0000001}, "rate"),
    ({"XOVR": -0.1}, "rate"),
    ({"Parallel": 1}, "parallel"),
    ({"Parallel": np.True_}, "parallel"),
    ({"Half_N": 0}, "half"),
    ({"Half_N": -3}, "half"),
    ({"Half_N": 2.0}, "half"),
    ({"Half_N": np.int64(5)}, "half"),
    ({"Half_N": "2"}, "half"),
    ({"XOVR": 2, "Half_N": 0}, "rate"),
    ({"Parallel": 0, "Half_N": 0}, "parallel"),
])
def test_checks_before_the_draw(name, kwargs, key):
    if name == "pickblend" and "XOVR" in kwargs:
        kwargs = dict(kwargs, RecOpt=kwargs.pop("XOVR"))
    raises_message(op(name), X4, **kwargs, message=msg(name, key))


@pytest.mark.parametrize("name", MEMBERS)
def test_rate_and_parallel_order(name):
    first = "parallel" if name == "mixstreakcross" else "rate"
    raises_message(op(name), X4, 5, Parallel="yes", message=msg(name, first))


@pytest.mark.parametrize("name", MEMBERS)
def test_rejections_after_the_draw(name):
    f = op(name)
    for args, key in [(([],), "list"),
                      ((np.zeros((3, 2, 2)),), "dims"),
                      ((np.zeros((3, 2, 0)),), "dims"),
                      ((X4, 0.5, False, np.array([1, 2])), "geneid"),
                      ((X4, 0.5, 2, np.array([], dtype=np.int32)), "geneid")]:
        raises_message(f, *args, message=msg(name, key), draws_nothing=False)
        assert draws_once(0, lambda: f(*args))


@pytest.mark.parametrize("name", MEMBERS)
def test_host_errors(name):
    f = op(name)
    with pytest.raises(TypeError):
        f(X4, "0.5")
    with pytest.raises(IndexError):
        f(np.zeros(4))
    with pytest.raises(AttributeError):
        f((1, 2))
    with pytest.raises(AttributeError):
        f(X4, 0.5, False, [0, 1, 2])
    with pytest.raises(ValueError):
        f(X4, 0.5, False, np.zeros((1, 3)))
    with pytest.raises(TypeError):
        f()


@pytest.mark.parametrize("name", MEMBERS)
def test_accepted_rates(name):
    # each accepted rate crosses as its float value, None as the member's default; the
    # population is large enough that a rate read as another value shows in the result
    X = population(40, 8)
    default = 0.5 if name in ("evencross", "pickblend") else 0.7
    for rate, pc, misread in ((0, 0.0, 1.0), (1, 1.0, 0.0), (True, 1.0, 0.0),
                              (np.nan, np.nan, None), (None, default, 1.2 - default),
                              (0.25, 0.25, 0.75)):
        for half_n in (False, 7):
            np.random.seed(13)
            delta = int(np.random.randint(2, 2147483647))
            np.random.seed(13)
            got = op(name)(X, rate, half_n)
            assert np.array_equal(got, model(name, X, pc, half_n, None, False, delta)), rate
            rate_used = half_n is False or name in ("streakcross", "mixstreakcross", "coincross")
            if misread is not None and rate_used:
                assert not np.array_equal(got, model(name, X, misread, half_n, None, False, delta))


@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("N, half_n, rows", [
    (5, False, 5), (5, None, 5), (5, True, 2), (5, 3, 3), (5, 9, 5), (2, True, 1),
    (4, 1, 1), (6, 10**20, 6), (0, False, 0), (0, True, 0), (0, 4, 0),
])
def test_result_rows(name, N, half_n, rows):
    got = op(name)(population(N, 4), 0.7, half_n)
    assert got.shape == (rows, 4)


@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("dtype", [np.float32, np.int16, bool, np.uint8, np.float64, np.int64])
def test_one_row_is_copied_and_draws(name, dtype):
    X = np.arange(3).astype(dtype).reshape(1, 3)
    for half_n in (False, True, 4):
        np.random.seed(2)
        got = op(name)(X, 0.7, half_n, [1, 2])  # GeneID not touched
        assert got is not X and got.dtype == X.dtype and np.array_equal(got, X)
        assert draws_once(2, lambda: op(name)(X, 0.7, half_n))


@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("dtype", [np.float32, bool, np.int8, np.int16, np.uint8, np.uint32,
                                   np.uint64, np.complex128, object, ">f8"])
def test_other_element_types_give_none_after_the_draw(name, dtype):
    X = np.zeros((3, 2), dtype=dtype)
    assert op(name)(X, 0.7, False, "not labels") is None
    assert draws_once(4, lambda: op(name)(X, 0.7, 2, "not labels"))


@pytest.mark.parametrize("name", MEMBERS)
def test_element_types_and_layouts(name):
    f = op(name)
    X = population(6, 5, np.int64)
    np.random.seed(8)
    got = f(X, 0.8)
    np.random.seed(8)
    assert got.dtype == np.int32 and np.array_equal(got, f(X.astype(np.int32), 0.8))
    T = np.asfortranarray(population(6, 5))
    S = population(12, 5)[::2]
    for A in (T, S):
        np.random.seed(9)
        a = f(A, 0.8, 3)
        np.random.seed(9)
        assert np.array_equal(a, f(np.ascontiguousarray(A), 0.8, 3))
    # a C-contiguous int32 population is read in place and left as it was
    Y = population(6, 5, np.int32)
    keep = Y.copy()
    f(Y, 1.0)
    assert np.array_equal(Y, keep)


@pytest.mark.parametrize("name", MEMBERS)
def test_gene_labels_are_left_as_given(name):
    g = np.array([3, 1, 2, 1, 0], dtype=np.int32)
    keep = g.copy()
    op(name)(population(4, 5), 1.0, False, g)
    assert np.array_equal(g, keep)
    # float labels truncate toward zero
    np.random.seed(6)
    a = op(name)(population(4, 5), 1.0, False, np.array([1.9, -0.5, 2.2, 1.0, 0.3]))
    np.random.seed(6)
    assert np.array_equal(a, op(name)(population(4, 5), 1.0, False, np.array([1, 0, 2, 1, 0])))


@pytest.mark.parametrize("name", MEMBERS)
def test_serial_calls_repeat(name):
    X = population(9, 6)
    np.random.seed(12)
    a = op(name)(X, 0.5, 7, np.array([1, 1, 2, 3, 3, 3]))
    np.random.seed(12)
    assert np.array_equal(a, op(name)(X, 0.5, 7, np.array([1, 1, 2, 3, 3, 3])))


# ---------------------------------------------------------------- list mode

@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("half_n", [False, True, 3])
@pytest.mark.parametrize("parallel", [False, True])
def test_list_mode_gathers_the_chosen_rows(name, half_n, parallel):
    N = 5
    A = np.arange(N * 3).reshape(N, 3).astype(np.int16)
    B = np.arange(N * 2, dtype=float).reshape(N, 2) + 0.5
    C = np.arange(N).astype(np.uint8)
    idx = np.tile(np.arange(N, dtype=np.int32).reshape(-1, 1), 3)
    np.random.seed(21)
    out = op(name)([A, B, C], 1.0, half_n, "ignored", parallel)
    np.random.seed(21)
    chosen = op(name)(idx, 1.0, half_n, None, parallel)
    assert isinstance(out, list) and len(out) == 3
    for M, R, j in zip([A, B, C], out, range(3)):
        assert R.dtype == M.dtype
        assert np.array_equal(R, M[chosen[:, j]])


@pytest.mark.parametrize("name", MEMBERS)
def test_list_mode_edges(name):
    f = op(name)
    A, B = np.zeros((1, 3)), np.ones((1, 2))
    lst = [A, B]
    out = f(lst)
    assert type(out) is list and out is not lst and out[0] is A and out[1] is B
    assert draws_once(3, lambda: f(lst, 0.5, True))
    # one matrix: the population has one gene, and whole rows move as its crossing says
    M = population(4, 3)
    np.random.seed(6)
    delta = int(np.random.randint(2, 2147483647))
    np.random.seed(6)
    got = f([M], 1.0)
    rows = model(name, np.arange(4, dtype=np.int32).reshape(4, 1), 1.0, False, None, False,
                 delta)[:, 0]
    assert type(got) is list and len(got) == 1
    assert got[0].dtype == M.dtype and np.array_equal(got[0], M[rows])
    # a later matrix with fewer rows fails while its rows are gathered
    with pytest.raises(IndexError):
        f([population(6, 2), population(1, 2)], 1.0)


# ---------------------------------------------------------------- mended holes

@pytest.mark.parametrize("name", ["onecutcross", "mixcutcross"])
@pytest.mark.parametrize("half_n, rows", [(False, 5), (True, 2), (3, 3)])
def test_one_gene_is_copied_without_draws(name, half_n, rows):
    X = population(5, 1)
    c = CRand()
    for par in (False, True):
        c.srand(77)
        got = op(name)(X, 1.0, half_n, None, par)
        assert np.array_equal(got, X[:rows])
        assert c.rand() == c.seq(77, 1)[0]  # the C generator untouched


@pytest.mark.parametrize("name", MEMBERS)
@pytest.mark.parametrize("parallel", [False, True])
def test_no_genes(name, parallel):
    # an empty label vector is long enough; the children are empty rows of the population's
    # type, and the C generator is left where the member's kernels leave it without a gene
    for dtype in (float, np.int32):
        for half_n, rows in ((False, 4), (True, 2), (3, 3)):
            X = np.zeros((4, 0), dtype)
            got, want, after_call, after_model = replay(name, X, 0.7, half_n, np.zeros(0),
                                                        parallel)
            assert got.dtype == X.dtype and got.shape == want.shape == (rows, 0)
            assert after_call == after_model, (dtype, half_n)


# ---------------------------------------------------------------- threads

THREAD_CODE = """
import numpy as np, sys
from orvalin.core.{0} import {0}
X = np.random.default_rng(1).random((301, 37))
g = np.random.default_rng(2).integers(0, 9, 37)
out = []
for h in (False, True, 250):
    for lab in (None, g):
        np.random.seed(4)
        out.append({0}(X, 0.6, h, lab, True))
sys.stdout.buffer.write(np.concatenate([o.ravel() for o in out]).tobytes())
"""


@pytest.mark.parametrize("name", MEMBERS)
def test_parallel_results_do_not_depend_on_threads(name, run_threads):
    outs = {run_threads(THREAD_CODE.format(name), n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1
