"""Real-valued recombination: midblend, rayblend, spreadblend, bellblend and the normal deviate
generator, recomputed gene by gene from randDelta and the C library's rand."""
import ctypes
import math

import numpy as np
import pytest

from orvalin.core import bellblend, midblend, rayblend, spreadblend

from helpers import (PARALLEL_TEXT, SCRIPTED_RAND, error_message, header_probe, not_arrays,
                     outcome, raises_message)

OPS = {
    "midblend": midblend.midblend,
    "rayblend": rayblend.rayblend,
    "spreadblend": spreadblend.spreadblend,
    "bellblend": bellblend.bellblend,
}
SCALE = 2.0 ** -31


def msg(mod, text):
    return error_message(mod, text)


# ---- the draws: serially one stream from srand(randDelta), in parallel item i from randDelta + i

def replay(crand, n, delta, parallel, item, head=None):
    """item(i, rand) for i < n; `head(rand)` once after the serial seeding."""
    if parallel:
        for i in range(n):
            crand.srand(delta + i)
            item(i, crand.rand)
    else:
        crand.srand(delta)
        if head:
            head(crand.rand)
        for i in range(n):
            item(i, crand.rand)


def unit(rand):
    return rand() * SCALE


def factor(rand):
    return 1.5 * unit(rand) - 0.25


def line(a, p1, p2):
    return a * (p2 - p1) + p1


def parents(rand, n):
    p1 = rand() % n
    r2 = rand()
    return p1, (p1 + 1 + r2 % (n - 1)) % n


def pairing(crand, X, pc, half, delta, parallel, recombine):
    """Pairs (i, i + N//2), coin pc > u; recombine(i, p1, p2, rand) -> (child1, child2)."""
    n, L = len(X), len(X[0]) if X else 0
    xops = n // 2
    out = [None] * (xops if half else n)

    def item(i, rand):
        p1, p2 = X[i], X[i + xops]
        if not pc > unit(rand):
            c1, c2 = p1, p2
        else:
            c1, c2 = recombine(i, p1, p2, rand)
        out[i] = list(c1)
        if not half:
            out[i + xops] = list(c2)

    replay(crand, xops, delta, parallel, item)
    if not half and n % 2:
        out[n - 1] = list(X[n - 1])
    return np.array(out, dtype=float).reshape(len(out), L)


def global_mode(crand, X, num, delta, parallel, gene, head=None, child=None, discard=False):
    """num children; child(i, rand) -> what its genes share; gene(i, j, rand, shared) -> value;
    `discard`: one number dropped after every seeding."""
    L = len(X[0])
    out = [None] * num

    def item(i, rand):
        if discard and parallel:
            rand()
        shared = child(i, rand) if child else None
        out[i] = [gene(i, j, rand, shared) for j in range(L)]

    replay(crand, num, delta, parallel, item, head=(lambda r: r()) if discard else None)
    return np.array(out, dtype=float).reshape(num, L)


# ---- the models, one per module: model(crand, X, rate, Half_N, fourth, delta, parallel)

def midblend_model(crand, X, pc, half_n, alpha, delta, parallel):
    n, L = len(X), len(X[0])
    kind = "random" if alpha is None else "array" if isinstance(alpha, list) else "scalar"
    if half_n is True or half_n is False:
        half, xops = half_n, n // 2

        def recombine(i, p1, p2, rand):
            c1, c2 = [], []
            for j in range(L):
                if kind == "random":
                    c1.append(line(factor(rand), p1[j], p2[j]))
                    if not half:
                        c2.append(line(factor(rand), p1[j], p2[j]))
                elif kind == "scalar":
                    c1.append(line(alpha, p1[j], p2[j]))
                    c2.append(c1[-1])
                else:
                    c1.append(line(alpha[i][j], p1[j], p2[j]))
                    c2.append(line(alpha[i + xops][j], p1[j], p2[j]))
            return c1, c2

        return pairing(crand, X, pc, half, delta, parallel, recombine)

    def gene(i, j, rand, shared):
        p1, p2 = parents(rand, n)
        a = factor(rand) if kind == "random" else alpha if kind == "scalar" else alpha[p1][j]
        return line(a, X[p1][j], X[p2][j])

    return global_mode(crand, X, min(n, half_n), delta, parallel, gene)


def rayblend_model(crand, X, pc, half_n, alpha, delta, parallel):
    n, L = len(X), len(X[0])
    kind = "random" if alpha is None else "array" if isinstance(alpha, list) else "scalar"
    if half_n is True or half_n is False:
        half, xops = half_n, n // 2

        def recombine(i, p1, p2, rand):
            if kind == "random":
                a1 = factor(rand)
                a2 = a1 if half else factor(rand)
            elif kind == "scalar":
                a1 = a2 = alpha
            else:
                a1, a2 = alpha[i], alpha[i + xops]
            return ([line(a1, p1[j], p2[j]) for j in range(L)],
                    [line(a2, p1[j], p2[j]) for j in range(L)])

        return pairing(crand, X, pc, half, delta, parallel, recombine)

    def child(i, rand):
        return factor(rand) if kind == "random" else alpha if kind == "scalar" else alpha[i]

    def gene(i, j, rand, a):
        p1, p2 = parents(rand, n)
        return line(a, X[p1][j], X[p2][j])

    return global_mode(crand, X, min(n, half_n), delta, parallel, gene, child=child,
                       discard=kind == "scalar")


def sbx_beta(idx, rand):
    """The spread factor of one gene, from its two draws."""
    u = unit(rand)
    base = 2.0 * u if u <= 0.5 else 1.0 / ((1.0 - u) + (1.0 - u))
    beta = math.pow(base, 1.0 / (idx + 1.0))
    return -beta if unit(rand) < 0.5 else beta


def sbx(x1, x2, idx, rand):
    beta = sbx_beta(idx, rand)
    return ((1.0 + beta) * x1 + (1.0 - beta) * x2) * 0.5, ((1.0 - beta) * x1 + (1.0 + beta) * x2) * 0.5


def per_gene(value, L, default):
    if value is None:
        return [default] * L
    return list(value) if isinstance(value, list) else [float(value)] * L


def spreadblend_model(crand, X, pc, half_n, n_idx, delta, parallel):
    n, L = len(X), len(X[0])
    idx = per_gene(n_idx, L, 20.0)
    if half_n is True or half_n is False:
        half = half_n

        def recombine(i, p1, p2, rand):
            c1, c2 = list(p1), list(p2)
            for j in range(L):
                u1 = unit(rand)
                # the first-child kernel recombines on the other half of the interval
                if (u1 >= 0.5) if half else (u1 < 0.5):
                    c1[j], c2[j] = sbx(p1[j], p2[j], idx[j], rand)
            return c1, c2

        return pairing(crand, X, pc, half, delta, parallel, recombine)

    def gene(i, j, rand, shared):
        p1, p2 = parents(rand, n)
        if unit(rand) < 0.5:
            return sbx(X[p1][j], X[p2][j], idx[j], rand)[0]
        return X[p1][j]

    return global_mode(crand, X, min(n, half_n), delta, parallel, gene)


class Normal:
    """The normal generator's state and its two phases."""

    def __init__(self):
        self.phase, self.U, self.V = 0, 0.0, 0.0

    def __call__(self, rand):
        if self.phase == 0:
            self.U, self.V = unit(rand), unit(rand)
            if self.U == 0.0:
                self.U = 2.0 ** -32
            z = math.sqrt(-2.0 * math.log(self.U)) * math.sin(6.28318531 * self.V)
        else:
            z = math.sqrt(-2.0 * math.log(self.U)) * math.cos(6.28318531 * self.V)
        self.phase = 1 - self.phase
        return z


def ndx(x1, x2, a, normal, rand):
    mid, d = (x1 + x2) * 0.5, (x1 - x2) * 0.5
    beta = a if unit(rand) <= 0.5 else -a
    t = (normal(rand) * beta) * d
    return (mid, mid) if abs(d) <= 1e-15 else (mid + t, mid - t)


def bellblend_model(crand, X, pc, half_n, A, delta, parallel):
    n, L = len(X), len(X[0])
    a = per_gene(A, L, 1.4826)
    if half_n is True or half_n is False:
        def recombine(i, p1, p2, rand):
            normal = Normal()
            c1, c2 = list(p1), list(p2)
            for j in range(L):
                if unit(rand) >= 0.5:
                    c1[j], c2[j] = ndx(p1[j], p2[j], a[j], normal, rand)
            return c1, c2

        return pairing(crand, X, pc, half_n, delta, parallel, recombine)

    def gene(i, j, rand, normal):
        p1, p2 = parents(rand, n)
        if unit(rand) < 0.5:
            return X[p1][j]
        return ndx(X[p1][j], X[p2][j], a[j], normal, rand)[0]

    return global_mode(crand, X, min(n, half_n), delta, parallel, gene,
                       child=lambda i, rand: Normal())


MODELS = {"midblend": midblend_model, "rayblend": rayblend_model,
          "spreadblend": spreadblend_model, "bellblend": bellblend_model}


# ---- data: 7 rows (an odd last one), genes of very different magnitudes, two equal pairs

def population(n=7, L=5, seed=3):
    rng = np.random.RandomState(seed)
    X = rng.randn(n, L) * 10.0 ** rng.randint(-3, 5, (n, L))
    k = n // 2
    if k > 1:
        X[0, 0] = X[k, 0]  # equal parent genes
        X[k + 1, 1] = 0.5
        X[1, 1] = np.nextafter(0.5, 1.0)  # a half difference below the guard
    return X


X7 = population()
ALPHA_M = ((np.arange(35.0).reshape(7, 5) * 0.71) % 1.5 - 0.25)
ALPHA_V = ((np.arange(7.0) * 0.43) % 1.5 - 0.25)
IDX_V = np.array([0.0, 1.0, 20.0, np.inf, 3.5])
A_V = np.array([0.0, 1.4826, 0.3, 5.0, 1.0])

FOURTH = {
    "midblend": [None, 0.3, 1.25, -0.25, ALPHA_M],
    "rayblend": [None, 0.3, 1.25, ALPHA_V],
    "spreadblend": [None, 2.5, 0, np.inf, IDX_V],
    "bellblend": [None, 0.7, 0, A_V],
}
HALF_N = [False, True, 5, 10]


def as_model_arg(v):
    return v.tolist() if isinstance(v, np.ndarray) else v


def check(crand, seeded, mod, X, rate, half_n, fourth, parallel, seed=11):
    """The module's result equals the model's bit for bit, and a serial call leaves the C
    generator right after the model's last draw (so it drew exactly as many numbers)."""
    delta = seeded(seed)
    expected = MODELS[mod](crand, X.tolist(), rate, half_n, as_model_arg(fourth), delta, parallel)
    following = crand.rand()
    got = OPS[mod](X, rate, half_n, fourth, parallel)
    assert got.dtype == np.float64 and got.flags.c_contiguous
    assert got.shape == expected.shape
    assert np.array_equal(got, expected, equal_nan=True)
    if not parallel:
        assert crand.rand() == following
    return got


CASES = [(mod, fourth, half_n) for mod in OPS for fourth in range(len(FOURTH[mod]))
         for half_n in HALF_N]


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("mod,fourth,half_n", CASES)
def test_results_replay_the_draws(crand, seeded, mod, fourth, half_n, parallel):
    check(crand, seeded, mod, X7, 0.6, half_n, FOURTH[mod][fourth], parallel)


# randDelta for the long loops below: drawn, or fixed near 2^31 by a patched randint, so that
# the items' seeds run up to and past 2^31 - 2, where the blocks of 16 seeds stop.
DELTAS = [None, 2147483646, 2147483646 - 40, 2147483646 - 1000]


@pytest.mark.parametrize("parallel", [True, False], ids=["parallel", "serial"])
@pytest.mark.parametrize("randDelta", DELTAS)
@pytest.mark.parametrize("mod, L, half_n, fourth", [
    ("rayblend", 3, False, 0.3),    # a pair draws its coin only
    ("midblend", 1, True, None),    # its coin, and one factor when it recombines
], ids=["ray-one", "mid-one-or-two"])
def test_long_loops_of_short_items_replayed(crand, seeded, monkeypatch, mod, L, half_n, fourth,
                                            randDelta, parallel):
    # 1200 pairs: in parallel each pair draws from its own seed, and a loop this long takes
    # the first numbers of its seeds from blocks of 16
    X = np.random.RandomState(8).randn(2400, L) * 10.0
    if randDelta is None:
        delta = seeded(17)
    else:
        monkeypatch.setattr(np.random, "randint", lambda *args, **kwargs: randDelta)
        delta = randDelta
    expected = MODELS[mod](crand, X.tolist(), 0.5, half_n, fourth, delta, parallel)
    following = crand.rand()
    got = OPS[mod](X, 0.5, half_n, fourth, parallel)
    assert np.array_equal(got, expected)
    if not parallel:
        assert crand.rand() == following


NOT_ARRAYS = not_arrays(X7, X7.astype(np.float32))


@pytest.mark.parametrize("case", list(NOT_ARRAYS))
@pytest.mark.parametrize("mod", list(OPS))
def test_population_that_is_not_an_ndarray(mod, case):
    # after the seed, its flags and dtype are read (ascontiguousarray and astype called where
    # they say so); a memoryview or a bare shape fails at the flags, and is never recombined
    obj, (what, *rest) = NOT_ARRAYS[case]
    if what == "raises":
        raises_message(OPS[mod], obj, 0.6, 3, None, kind=rest[0], message=rest[1],
                       draws_nothing=False)
    else:
        np.random.seed(3)
        got = outcome(OPS[mod], obj, 0.6, 3)
        np.random.seed(3)
        assert got[0] == "returned" and got == outcome(OPS[mod], rest[0], 0.6, 3)


@pytest.mark.parametrize("mod", list(OPS))
@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
def test_rate_one_recombines_every_pair_in_the_written_order(crand, seeded, mod, parallel):
    # with every pair recombined, a reordered formula or a fused multiply-add shows in the
    # last bits of these wide-ranging genes
    X = population(9, 6, seed=5)
    check(crand, seeded, mod, X, 1.0, False, None, parallel)
    check(crand, seeded, mod, X, 1, True, None, parallel, seed=12)


def sbx_regrouped(x1, x2, idx, rand):
    """The spread step with the same draws, written as midpoint plus spread half-difference."""
    beta = sbx_beta(idx, rand)
    mid, half = (x1 + x2) * 0.5, (x1 - x2) * 0.5
    return mid + beta * half, mid - beta * half


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
def test_the_formulas_keep_their_stated_grouping(crand, seeded, monkeypatch, parallel):
    # the line point alpha * (p2 - p1) + p1 and the spread step ((1 + b) x1 + (1 - b) x2) * 0.5,
    # rounded step by step; on these genes the algebraically equal forms round differently
    a = 0.3
    got = OPS["midblend"](X7, 1.0, False, a, parallel)  # rate 1: every pair recombines
    first, second = X7[:3].tolist(), X7[3:6].tolist()
    stated = [[line(a, p, q) for p, q in zip(P, Q)] for P, Q in zip(first, second)]
    regrouped = [[(1 - a) * p + a * q for p, q in zip(P, Q)] for P, Q in zip(first, second)]
    assert stated != regrouped
    assert got[:3].tolist() == stated and got[3:6].tolist() == stated
    assert got[6].tolist() == X7[6].tolist()

    got = check(crand, seeded, "spreadblend", X7, 1.0, False, None, parallel)
    delta = seeded(11)
    monkeypatch.setitem(globals(), "sbx", sbx_regrouped)
    other = spreadblend_model(crand, X7.tolist(), 1.0, False, None, delta, parallel)
    assert not np.array_equal(got, other)


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
def test_infinite_distribution_index_keeps_or_exchanges_the_parents(crand, seeded, parallel):
    X = population(8, 6, seed=9)
    got = check(crand, seeded, "spreadblend", X, 1.0, False, np.inf, parallel)
    top, bottom = X[:4], X[4:]
    kept = (got[:4] == top) & (got[4:] == bottom)
    swapped = (got[:4] == bottom) & (got[4:] == top)
    assert (kept | swapped).all() and swapped.any()


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
def test_normal_step_does_not_collapse_when_the_first_parent_is_smaller(crand, seeded, parallel):
    X = np.vstack([np.arange(1.0, 9.0), np.arange(1.0, 9.0) + 10.0])  # x1 < x2 everywhere
    got = check(crand, seeded, "bellblend", X, 1.0, False, 1.4826, parallel)
    stepped = got[0] != X[0]
    assert stepped.any()
    assert not (got[0][stepped] == (X[0] + X[1])[stepped] * 0.5).any()


def test_first_children_of_the_normal_crossover_are_the_full_results_first_rows(seeded):
    X = population(9, 6, seed=2)
    for parallel in (False, True):
        seeded(4)
        full = bellblend.bellblend(X, 0.8, False, None, parallel)
        seeded(4)
        half = bellblend.bellblend(X, 0.8, True, None, parallel)
        assert np.array_equal(half, full[:4])


def test_line_recombination_with_a_given_factor_equals_intermediate_in_pairing_mode(seeded):
    X = population(9, 6, seed=2)
    for half in (False, True):
        for parallel in (False, True):
            seeded(8)
            a = midblend.midblend(X, 0.7, half, 0.8, parallel)
            seeded(8)
            assert np.array_equal(a, rayblend.rayblend(X, 0.7, half, 0.8, parallel))


# ---- how many numbers a serial call draws

def drawn(crand, delta):
    """The numbers drawn since srand(delta), from the C generator's state now."""
    following = crand.rand()
    return crand.seq(delta, 400).index(following)


X4 = population(4, 3, seed=1)  # two pairs of three genes
DRAW_COUNTS = [
    # (module, rate, Half_N, fourth, numbers drawn)
    ("midblend", 1.0, False, None, 2 * (1 + 2 * 3)),
    ("midblend", 1.0, True, None, 2 * (1 + 3)),
    ("midblend", 1.0, False, 0.5, 2),
    ("midblend", 0.0, False, None, 2),
    ("midblend", 1.0, 4, None, 4 * 3 * 3),
    ("midblend", 1.0, 4, 0.5, 4 * 3 * 2),
    ("rayblend", 1.0, False, None, 2 * 3),
    ("rayblend", 1.0, True, None, 2 * 2),
    ("rayblend", 1.0, False, np.zeros(4), 2),
    ("rayblend", 1.0, 4, None, 4 * (1 + 2 * 3)),
    ("rayblend", 1.0, 4, 0.5, 1 + 4 * 2 * 3),
    ("rayblend", 1.0, 4, np.zeros(4), 4 * 2 * 3),
    ("spreadblend", 0.0, False, None, 2),
    ("spreadblend", 0.0, True, None, 2),
    ("bellblend", 0.0, False, None, 2),
    ("bellblend", 0.0, True, None, 2),
]


@pytest.mark.parametrize("mod,rate,half_n,fourth,count", DRAW_COUNTS)
def test_serial_draw_counts(crand, seeded, mod, rate, half_n, fourth, count):
    delta = seeded(21)
    OPS[mod](X4, rate, half_n, fourth, False)
    assert drawn(crand, delta) == count


@pytest.mark.parametrize("mod", ["midblend", "rayblend", "spreadblend"])
def test_global_mode_with_no_genes_makes_empty_children(crand, seeded, mod):
    delta = seeded(5)
    got = OPS[mod](np.zeros((4, 0)), 0.5, 3)
    assert got.shape == (3, 0)
    # only line recombination draws something then: a factor per child, or the discarded number
    assert drawn(crand, delta) == (3 if mod == "rayblend" else 0)
    seeded(5)
    rayblend.rayblend(np.zeros((4, 0)), 0.5, 3, 0.5)
    assert drawn(crand, delta) == 1


# ---- the normal deviate generator, through a probe of its header with a scripted generator

GAUSS_PROBE = r"""
#include "_gaussrand.hpp"
struct Script {
    const int* v;
    int k;
    int operator()() noexcept { return v[k++]; }
};
extern "C" double gauss(int* phase, double* U, double* V, const int* draws, int* used) {
    gaussrand::State s;
    s.phase = *phase; s.U = *U; s.V = *V;
    Script g{draws, 0};
    const double z = gaussrand::gaussrand(s, g);
    *phase = s.phase; *U = s.U; *V = s.V; *used = g.k;
    return z;
}
"""


@pytest.fixture(scope="module")
def gauss(tmp_path_factory):
    lib = header_probe(tmp_path_factory.mktemp("gauss"), GAUSS_PROBE, "_gaussrand.hpp")
    lib.gauss.restype = ctypes.c_double
    lib.gauss.argtypes = [ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_double),
                          ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int),
                          ctypes.POINTER(ctypes.c_int)]

    def call(state, draws):
        phase, U, V = ctypes.c_int(state[0]), ctypes.c_double(state[1]), ctypes.c_double(state[2])
        arr = (ctypes.c_int * max(len(draws), 1))(*draws)
        used = ctypes.c_int(0)
        z = lib.gauss(ctypes.byref(phase), ctypes.byref(U), ctypes.byref(V), arr,
                      ctypes.byref(used))
        return z, (phase.value, U.value, V.value), used.value

    return call


def test_normal_deviates_alternate_sine_and_cosine(gauss):
    draws = [1234567890, 987654321, 55555, 2**31 - 1]
    state = (0, 0.0, 0.0)
    z1, state, used1 = gauss(state, draws)
    z2, state, used2 = gauss(state, draws[2:])
    z3, state, used3 = gauss(state, draws[2:])
    U, V = draws[0] * SCALE, draws[1] * SCALE
    radius = math.sqrt(-2.0 * math.log(U))
    assert (used1, used2, used3) == (2, 0, 2)
    assert z1 == radius * math.sin(6.28318531 * V)
    assert z2 == radius * math.cos(6.28318531 * V)
    assert z3 == math.sqrt(-2.0 * math.log(draws[2] * SCALE)) * math.sin(6.28318531 * draws[3] * SCALE)
    assert state[0] == 1


def test_normal_deviates_use_the_decimal_angle_factor(gauss):
    U = math.exp(-0.5)
    z, state, used = gauss((1, U, 0.25), [])
    assert used == 0 and state[0] == 0
    assert z == pytest.approx(-7.051e-10, rel=1e-3)
    # phase 0 ignores the stored pair and draws anew
    z, state, used = gauss((0, U, 0.25), [2**30, 0])
    assert used == 2 and state[1:] == (0.5, 0.0) and z == 0.0


@pytest.mark.parametrize("second", [0, 2**29])
def test_a_first_draw_of_zero_gives_finite_deviates(gauss, second):
    z1, state, used = gauss((0, 0.0, 0.0), [0, second])
    assert used == 2 and state[1] == 2.0 ** -32
    radius = math.sqrt(-2.0 * math.log(2.0 ** -32))
    assert z1 == radius * math.sin(6.28318531 * second * SCALE)
    z2, state, used = gauss(state, [])
    assert used == 0 and z2 == radius * math.cos(6.28318531 * second * SCALE)
    assert math.isfinite(z1) and math.isfinite(z2)


# ---- the limits of the normal step and of the factor check, through a probe of the headers

LIMIT_PROBE = SCRIPTED_RAND + r"""
#include "_bellblend.hpp"
#include "_midblend.hpp"
#include "_rayblend.hpp"
// the normal step of one gene: *collapsed when both children keep the midpoint
extern "C" double ndx(double x1, double x2, double A, const int* draws, int n, int* used,
                      int* collapsed) {
    gaussrand::State s;
    Script g{draws, n, 0};
    const bellblend_k::detail::Step step = bellblend_k::detail::ndx(x1, x2, A, s, g);
    *used = g.k;
    *collapsed = step.collapsed;
    return step.t;
}
extern "C" int mid_checkA(const double* a, long Nind, long Lind, int parallel) {
    orv::Status status;
    return midblend_k::checkA(a, Nind, Lind, parallel ? orv::Mode::parallel : orv::Mode::serial,
                              status);
}
extern "C" int ray_checkA(const double* a, long Nind) { return rayblend_k::checkA(a, Nind); }
"""


@pytest.fixture(scope="module")
def limits(tmp_path_factory):
    lib = header_probe(tmp_path_factory.mktemp("limits"), LIMIT_PROBE, "_bellblend.hpp")
    P, D = ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_double)
    lib.ndx.restype = ctypes.c_double
    lib.ndx.argtypes = [ctypes.c_double] * 3 + [P, ctypes.c_int, P, P]
    lib.mid_checkA.argtypes = [D, ctypes.c_long, ctypes.c_long, ctypes.c_int]
    lib.ray_checkA.argtypes = [D, ctypes.c_long]
    return lib


ABOVE = math.nextafter(1e-15, 1.0)


@pytest.mark.parametrize("x1, x2, collapsed", [
    (2e-15, 0.0, True), (0.0, 2e-15, True),          # half differences of +-1e-15
    (2 * ABOVE, 0.0, False), (0.0, 2 * ABOVE, False),  # just beyond
    (3.0, 3.0, True), (-5.0, 5.0, False),
])
def test_normal_step_keeps_the_midpoint_up_to_the_limit(limits, x1, x2, collapsed):
    draws = (ctypes.c_int * 3)(0, 2**30, 2**29)  # sign +A, then the deviate's two draws
    used, flag = ctypes.c_int(0), ctypes.c_int(0)
    t = limits.ndx(x1, x2, 1.5, draws, 3, ctypes.byref(used), ctypes.byref(flag))
    z = math.sqrt(-2.0 * math.log(0.5)) * math.sin(6.28318531 * 0.25)
    # the sign draw and the deviate come before the test, whatever it decides
    assert used.value == 3 and bool(flag.value) == collapsed
    assert t == (z * 1.5) * ((x1 - x2) * 0.5)


def test_normal_step_limit_in_the_children(seeded):
    # every stepped gene of a pair whose genes differ by 2e-15 takes the midpoint in both
    # children; just beyond the limit they move off it
    L = 40
    for gap, on_mid in ((2e-15, True), (2 * ABOVE, False)):
        X = np.vstack([np.full(L, gap), np.zeros(L)])
        seeded(5)
        got = OPS["bellblend"](X, 1.0, False, 1.4826)
        stepped = got[0] != X[0]
        assert 0 < stepped.sum() < L
        mid = gap * 0.5
        assert ((got[:, stepped] == mid).all()) == on_mid
        assert (got[1, ~stepped] == 0.0).all()


@pytest.mark.parametrize("value, bad", [
    (1.25, 1), (-0.250001, 1), (math.nextafter(-0.25, -1.0), 1), (math.inf, 1),
    (-0.25, 0), (1.2499999, 0), (math.nextafter(1.25, 0.0), 0), (math.nan, 0), (0.5, 0),
])
def test_factor_check_limits(limits, value, bad):
    # the value as the last entry of a 5 x 4 matrix and of a vector of 5
    M = np.full((5, 4), 0.5)
    M[-1, -1] = value
    D = ctypes.POINTER(ctypes.c_double)
    for parallel in (0, 1):
        assert limits.mid_checkA(M.ctypes.data_as(D), 5, 4, parallel) == bad
    v = np.ascontiguousarray(M[:, -1])
    assert limits.ray_checkA(v.ctypes.data_as(D), 5) == bad
    assert limits.ray_checkA(v.ctypes.data_as(D), 0) == 0
    assert limits.mid_checkA(M.ctypes.data_as(D), 0, 4, 1) == 0


# ---- one row, no rows, the caller's arrays

def test_one_row_returns_the_object_itself_or_a_copy(seeded):
    row = np.array([[1, 2, 3]], dtype=np.int32)
    before = np.random.get_state()[1].copy()
    # bad arguments after the population are not examined
    assert midblend.midblend(row, 5.0, -1, "x") is row
    assert bellblend.bellblend(row, 5.0, -1, "x") is row
    for f in (rayblend.rayblend, spreadblend.spreadblend):
        got = f(row, 5.0, -1, "x")
        assert got is not row and got.dtype == np.int32 and np.array_equal(got, row)
        got[0, 0] = 9
        assert row[0, 0] == 1
    assert np.array_equal(np.random.get_state()[1], before)


@pytest.mark.parametrize("mod", ["midblend", "rayblend", "spreadblend", "bellblend"])
def test_one_row_still_checks_parallel(mod):
    raises_message(OPS[mod], np.ones((1, 3)), 0.5, False, None, 1,
                   message=PARALLEL_MESSAGES[mod])


@pytest.mark.parametrize("half_n", [False, True, 3])
@pytest.mark.parametrize("mod", ["midblend", "rayblend", "spreadblend"])
def test_no_rows_give_an_empty_result(mod, half_n):
    for parallel in (False, True):
        got = OPS[mod](np.zeros((0, 4)), 0.5, half_n, None, parallel)
        assert got.shape == (0, 4) and got.dtype == np.float64


def test_no_rows_in_the_normal_crossover_return_the_object():
    empty = np.zeros((0, 4), dtype=np.int32)
    assert bellblend.bellblend(empty, 2.0, 0, "x") is empty


@pytest.mark.parametrize("mod", list(OPS))
def test_any_layout_and_dtype_recombines_like_the_float_copy(seeded, mod):
    base = np.arange(42, dtype=np.int32).reshape(7, 6) * 3 - 20
    fourth = {"midblend": np.asfortranarray(ALPHA_M[:, :1].repeat(6, 1)),
              "rayblend": ALPHA_V[::-1].copy()[::-1], "spreadblend": np.arange(6)[::-1],
              "bellblend": np.arange(12, dtype=np.float32)[::2]}[mod]
    plain = np.ascontiguousarray(fourth, dtype=np.float64)
    for X in (base, np.asfortranarray(base), base.astype(np.float32), base[:, ::-1][:, ::-1]):
        kept = X.copy()
        for half_n in (False, 4):
            seeded(3)
            got = OPS[mod](X, 0.9, half_n, fourth)
            seeded(3)
            want = OPS[mod](base.astype(np.float64), 0.9, half_n, plain)
            assert got.dtype == np.float64 and np.array_equal(got, want)
            assert not np.shares_memory(got, X)
        assert np.array_equal(X, kept)


def test_int_and_float_parameters_agree(seeded):
    X = population(6, 5)
    for mod, a, b in [("spreadblend", 20, None), ("spreadblend", 20.0, np.full(5, 20.0)),
                      ("bellblend", 1.4826, None), ("bellblend", 2, np.full(5, 2.0)),
                      ("midblend", True, 1.0), ("rayblend", np.float64(0.5), 0.5)]:
        seeded(2)
        first = OPS[mod](X, 0.9, False, a)
        seeded(2)
        assert np.array_equal(first, OPS[mod](X, 0.9, False, b))


@pytest.mark.parametrize("half_n,rows", [(1, 1), (7, 7), (1000, 7), (2**70, 7)])
@pytest.mark.parametrize("mod", list(OPS))
def test_global_mode_makes_at_most_nind_children(mod, half_n, rows):
    assert OPS[mod](X7, 0.5, half_n).shape == (rows, 5)


# ---- messages, in check order

PARALLEL_MESSAGES = {
    "midblend": msg("midblend", "Parallel must be None, True or False. "
                                "(传入参数Parallel必须是None, True或者False。)"),
    "rayblend": msg("rayblend", "Parallel must be None, True or False. "
                                "(传入参数Parallel必须是None, True或者False。)"),
    "spreadblend": msg("spreadblend", "Parallel must be None, True or False. "
                                      "(传入参数Parallel必须是None, True或者False。)"),
    "bellblend": msg("bellblend", PARALLEL_TEXT),
}
MATRIX = ("OldChrom must be a matrix with 2 dimensions. "
          "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)")
RATE = {"midblend": "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)",
        "rayblend": "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)",
        "spreadblend": "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)",
        "bellblend": "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)"}
HALF = "Half_N error. (传入参数Half_N有误，详见API文档。)"


def alpha_texts(mod):
    return {
        "value": f"The value of Alpha is illegal. (输入参数Alpha的值不合法，详见{mod}帮助文档。)",
        "illegal": f"Alpha illegal. (输入参数Alpha不合法，详见{mod}帮助文档。)",
        "elements": f"Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见{mod}帮助文档。)",
    }


FOURTH_TEXTS = {
    "midblend": alpha_texts("midblend"),
    "rayblend": alpha_texts("rayblend"),
    "spreadblend": {
        "value": "n must be or bigger than 0. (当输入参数n为一个数时，它必须不小于0。)",
        "vector": "n must be a vector if n is an Numpy ndarray. "
                  "(当n是Numpy ndarray类型时，n必须是一个一维数组。)",
        "length": "n must be a vector which length is equal the length of chromosome. "
                  "(当n是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "elements": "Every element of n must be or bigger than 0 if n is an array. "
                    "(当输入参数n是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
        "type": "The type of n must be int, float or Numpy ndarray. "
                "(输入参数n必须是float, int或者Numpy ndarray类型。)",
    },
    "bellblend": {
        "value": "A must be or bigger than 0. (当输入参数A为一个数时，它必须不小于0。)",
        "vector": "A must be a vector if A is an Numpy ndarray. "
                  "(当A是Numpy ndarray类型时，A必须是一个一维数组。)",
        "length": "A must be a vector which length is equal the length of chromosome. "
                  "(当A是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
        "elements": "Every element of A must be or bigger than 0 if A is an array. "
                    "(当输入参数A是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
        "type": "The type of A must be int, float or Numpy ndarray. "
                "(输入参数A必须是float, int或者Numpy ndarray类型。)",
    },
}


def expected_message(mod, key):
    if key == "parallel":
        return PARALLEL_MESSAGES[mod]
    if key == "matrix":
        return msg(mod, MATRIX)
    if key == "rate":
        return msg(mod, RATE[mod])
    if key == "half":
        return msg(mod, HALF)
    return msg(mod, FOURTH_TEXTS[mod][key])


P = np.ones((4, 3))
SHARED_BAD = [
    # (args, message key): Parallel, then the shape, the rate, Half_N
    ((P, 0.5, False, None, 1), "parallel"),
    ((P, 2.0, 0, "x", np.bool_(True)), "parallel"),
    ((P, 1.5, False), "rate"),
    ((P, -0.1, 3), "rate"),
    ((P, 1.5, 0, "x"), "rate"),
    ((P, None, 0), "half"),
    ((P, 0.5, -3), "half"),
    ((P, 0.5, 2.0), "half"),
    ((P, 0.5, np.int64(2)), "half"),
    ((P, 0.5, np.bool_(True)), "half"),
    ((P, 0.5, "1", "x"), "half"),
]
LINE_BAD = [
    ((np.ones((1, 3, 2)), 0.5), "matrix"),
    ((np.ones((4, 3, 2)), 9.0, "x"), "matrix"),
    ((P, 0.5, False, -0.26), "value"),
    ((P, 0.5, 3, 1.2500001), "value"),
    ((P, 0.5, True, "0.5"), "illegal"),
    ((P, 0.5, True, [0.5]), "illegal"),
    ((P, 0.5, True, np.float32(0.5)), "illegal"),
    ((P, 0.5, True, np.int64(1)), "illegal"),
    ((P, 0.5, True, np.array(0.5)), "illegal"),
]
MID_BAD = LINE_BAD + [
    ((P, 0.5, False, np.full((2, 3), 0.5)), "illegal"),
    ((P, 0.5, False, np.full(4, 0.5)), "illegal"),
    ((P, 0.5, False, np.full((4, 3), 1.25)), "elements"),
    ((P, 0.5, 2, np.full((4, 3), -0.250001)), "elements"),
    ((P, 0.5, True, np.where(np.eye(4, 3) > 0, 1.25, 0.5), True), "elements"),
]
RAY_BAD = LINE_BAD + [
    ((P, 0.5, True, np.full(2, 0.5)), "illegal"),
    ((P, 0.5, False, np.full((4, 1), 0.5)), "illegal"),
    ((P, 0.5, False, np.full((4, 3), 0.5)), "illegal"),
    ((np.ones((5, 3)), 0.5, False, np.array([0, 0, 0, 0, 1.25])), "elements"),
]
INDEX_BAD = [
    ((P, 0.5, False, -1), "value"),
    ((P, 0.5, False, -0.1), "value"),
    ((P, 0.5, False, np.ones((3, 1))), "vector"),
    ((P, 0.5, False, np.array(2.0)), "vector"),
    ((P, 0.5, False, np.ones(4)), "length"),
    ((P, 0.5, False, np.array([1.0, -0.5, 1.0])), "elements"),
    ((P, 0.5, False, np.array([1, -1, 1], dtype=np.int32)), "elements"),
    ((P, 0.5, False, [1.0, 1.0, 1.0]), "type"),
    ((P, 0.5, False, "2"), "type"),
    ((P, 0.5, False, np.float32(2)), "type"),
    ((P, 0.5, False, np.int64(2)), "type"),
]
BAD = {"midblend": SHARED_BAD + MID_BAD, "rayblend": SHARED_BAD + RAY_BAD,
       "spreadblend": SHARED_BAD + LINE_BAD[:2] + INDEX_BAD, "bellblend": SHARED_BAD + INDEX_BAD}


@pytest.mark.parametrize("mod,args,key", [(m, a, k) for m in OPS for a, k in BAD[m]])
def test_messages_in_check_order(mod, args, key):
    raises_message(OPS[mod], *args, message=expected_message(mod, key))


@pytest.mark.parametrize("mod", list(OPS))
def test_what_is_not_checked_is_the_hosts(mod):
    f = OPS[mod]
    with pytest.raises(AttributeError):
        f([[1.0, 2.0], [3.0, 4.0]])
    if mod == "bellblend":
        with pytest.raises(ValueError, match="unpack"):
            f(np.ones((3, 2, 2)))
        with pytest.raises(ValueError, match="unpack"):
            f(np.ones(3))
    else:
        with pytest.raises(IndexError):
            f(np.ones(3))
    with pytest.raises(TypeError):
        f(P, 0.5, False, None, False, 1)
    with pytest.raises(TypeError):
        f(OldChrom=P, Rate=0.5)


@pytest.mark.parametrize("mod", list(OPS))
def test_nan_rate_passes_and_recombines_nothing(mod):
    X = population(6, 4)
    assert np.array_equal(OPS[mod](X, np.nan, False), X)
    assert OPS[mod](X, np.nan, 3).shape == (3, 4)


@pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])
@pytest.mark.parametrize("mod, value", [
    ("midblend", np.nan), ("midblend", np.full((6, 4), np.nan)), ("rayblend", np.full(6, np.nan)),
    ("spreadblend", np.full(4, np.nan)), ("bellblend", np.full(4, np.nan)),
])
def test_nan_factors_and_indices_pass_their_checks(crand, seeded, mod, value, parallel):
    # accepted, and carried through the formulas: NaN genes where a pair recombines them
    X = population(6, 4)
    got = check(crand, seeded, mod, X, 1.0, False, value, parallel)
    assert np.isnan(got).any()


# ---- thread-count independence

THREAD_CODE = """
import numpy as np
from orvalin.core import bellblend, midblend, rayblend, spreadblend
X = np.random.RandomState(4).randn(301, 17) * 100
calls = [(midblend.midblend, (None, np.full((301, 17), 0.4), 0.2)),
         (rayblend.rayblend, (None, np.linspace(-0.25, 1.2, 301), 0.2)),
         (spreadblend.spreadblend, (None, np.linspace(0, 30, 17), 2.0)),
         (bellblend.bellblend, (None, np.linspace(0, 3, 17), 0.5))]
for f, fourths in calls:
    for half_n in (False, True, 250):
        for fourth in fourths:
            np.random.seed(9)
            print(f(X, 0.7, half_n, fourth, True).tobytes().hex())
"""


def test_parallel_results_do_not_depend_on_threads(run_threads):
    outs = {run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1
