"""Rearranging and binary mutation (flipjolt, shovejolt, tradejolt, orderjolt, bitjolt):
results replayed from randDelta and the C library's rand in each operator's draw order, the
random repair of real/integer genes, early returns, messages and their order."""
import ctypes
import math

import numpy as np
import pytest

from orvalin.core.bitjolt import bitjolt
from orvalin.core.flipjolt import flipjolt
from orvalin.core.orderjolt import orderjolt
from orvalin.core.shovejolt import shovejolt
from orvalin.core.tradejolt import tradejolt

from helpers import SCRIPTED_RAND, error_message, raises_message, round_half_away

SCALE = 2.0 ** -31
WIDEN = 0.499999


# ---------------------------------------------------------------- the models

class Repair:
    """The random repair of real/integer genes, column by column."""

    def __init__(self, FieldDR):
        kinds = np.asarray(FieldDR)[2].astype(np.int32)
        lbs = np.asarray(FieldDR)[0].astype(float)
        ubs = np.asarray(FieldDR)[1].astype(float)
        self.kinds = kinds
        self.lbs = np.where(kinds == 1, lbs - WIDEN, lbs)
        self.ubs = np.where(kinds == 1, ubs + WIDEN, ubs)
        self.span = np.abs(self.ubs - self.lbs)

    def __call__(self, v, j, rand):
        v = float(v)
        if self.span[j] <= 1e-15:
            v = float(self.lbs[j])
        elif v > self.ubs[j] or v < self.lbs[j]:
            v = float(self.lbs[j] + rand() * self.span[j] * SCALE)
        return round_half_away(v) if self.kinds[j] == 1 else v


def writer(enc, FieldDR, rand):
    if enc != "RI":
        return lambda v, j: int(v)
    repair = Repair(FieldDR)
    return lambda v, j: repair(v, j, rand)


def run_rows(crand, X, delta, parallel, row):
    """row(genes, rand) for every row: serially one stream seeded with delta, in parallel row
    i seeded with delta + i."""
    if not parallel:
        crand.srand(delta)
    out = []
    for i, genes in enumerate(X.tolist()):
        if parallel:
            crand.srand(delta + i)
        out.append(row(genes, crand.rand))
    return out


def length_draw(rand, B, C1, C2):
    u = rand() * SCALE
    C = u * C2 + C1
    return math.ceil((B - math.sqrt(B * B - 4.0 * C)) / 2.0)


def flip_model(crand, enc, X, FieldDR, pm, rule, delta, parallel):
    """rule: ("max", maxLen) or ("len", invertLen)."""
    L = X.shape[1]

    def row(g, rand):
        put = writer(enc, FieldDR, rand)
        if not pm > rand() * SCALE:
            return [put(g[j], j) for j in range(L)]
        kind, m = rule
        n = length_draw(rand, float(2 * L + 1), float(2 * L), float((2 * L - m) * (m - 1))) \
            if kind == "max" else m
        s = rand() % (L - n + 1)
        out = [None] * L
        for k in range(n):
            out[s + k] = put(g[s + n - 1 - k], s + k)
        for j in list(range(s)) + list(range(s + n, L)):
            out[j] = put(g[j], j)
        return out

    return run_rows(crand, X, delta, parallel, row)


def shove_model(crand, enc, X, FieldDR, pm, pr, rule, delta, parallel):
    L = X.shape[1]

    def row(g, rand):
        put = writer(enc, FieldDR, rand)
        if not pm > rand() * SCALE:
            return [put(g[j], j) for j in range(L)]
        kind, m = rule
        n = length_draw(rand, float(2 * L + 1), 0.0, float(m * (2 * L - m + 1))) \
            if kind == "max" else m
        a = rand() % (L - n + 1)
        to = (a + 1 + rand() % (L - n)) % (L - n + 1)
        out = [None] * L

        def segment():
            rev = pr > rand() * SCALE
            for k in range(n):
                out[to + k] = put(g[a + n - 1 - k] if rev else g[a + k], to + k)

        if to < a:
            for j in range(to):
                out[j] = put(g[j], j)
            segment()
            for j in range(to + n, a + n):
                out[j] = put(g[j - n], j)
            for j in range(a + n, L):
                out[j] = put(g[j], j)
        else:
            for j in range(a):
                out[j] = put(g[j], j)
            for j in range(a, to):
                out[j] = put(g[j + n], j)
            segment()
            for j in range(to + n, L):
                out[j] = put(g[j], j)
        return out

    return run_rows(crand, X, delta, parallel, row)


def trade_model(crand, enc, X, FieldDR, pm, delta, parallel):
    L = X.shape[1]

    def row(g, rand):
        put = writer(enc, FieldDR, rand)
        out = [put(g[j], j) for j in range(L)]
        if not pm > rand() * SCALE:
            return out
        p1 = rand() % L
        p2 = (p1 + 1 + rand() % (L - 1)) % L
        if enc == "RI":
            out[p1] = put(g[p2], p1)
            out[p2] = put(g[p1], p2)
        else:
            out[p1], out[p2] = out[p2], out[p1]
        return out

    return run_rows(crand, X, delta, parallel, row)


def order_model(crand, X, Lb, Ub, MutN, pm, delta, parallel):
    var_num = Ub - Lb + 1

    def row(g, rand):
        if not pm > rand() * SCALE:
            return g
        for _ in range(MutN):
            pos = rand() % len(g)
            old = g[pos]
            r = rand()
            if var_num < 2:
                continue
            new = Lb + ((old - Lb) + 1 + r % (var_num - 1)) % var_num
            if new in g:
                q = g.index(new)
                g[pos], g[q] = g[q], g[pos]
            else:
                g[pos] = new
        return g

    return run_rows(crand, X, delta, parallel, row)


def bit_model(crand, X, pm, delta, parallel):
    def row(g, rand):
        return [1 - v if pm[j] > rand() * SCALE else v for j, v in enumerate(g)]

    return run_rows(crand, X, delta, parallel, row)


def as_result(rows, enc, FieldDR, L):
    a = np.array(rows, dtype=float if enc == "RI" else np.int32).reshape(-1, L)
    if enc == "RI" and (np.asarray(FieldDR)[2].astype(np.int32) != 0).all():
        return a.astype(np.int32)
    return a


def seed_drawn(before):
    """Whether NumPy's global generator has moved since `before` (its get_state())."""
    after = np.random.get_state()
    return after[2] != before[2] or not np.array_equal(after[1], before[1])


def check(crand, seeded, model, call, seed=7, parallel=False):
    """The call's result equals the model's, and a serial call leaves the C generator right
    after the model's last draw."""
    delta = seeded(seed)
    want = model(delta)
    following = crand.rand()
    got = call()
    assert got.dtype == want.dtype and got.shape == want.shape
    np.testing.assert_array_equal(got, want)
    if not parallel:
        assert crand.rand() == following
    return got


# ---------------------------------------------------------------- populations

def perms(n, L, seed=0, ub=None):
    rng = np.random.default_rng(seed)
    ub = L - 1 if ub is None else ub
    return np.array([rng.choice(ub + 1, L, replace=False) for _ in range(n)], dtype=np.int64)


def bits(n, L, seed=0):
    return np.random.default_rng(seed).integers(0, 2, (n, L))


def field_p(L, ub=None):
    return np.array([[0.0] * L, [float(L - 1 if ub is None else ub)] * L, [1.0] * L])


def field_ri(L):
    """Reals on [0, 5] and [-1, 1], integers on [0, 6] and [-3, 3], a real with lb = ub,
    repeated."""
    lb = ([0, -1, 0, -3, 2] * L)[:L]
    ub = ([5, 1, 6, 3, 2] * L)[:L]
    kinds = ([0, 0, 1, 1, 0] * L)[:L]
    return np.array([lb, ub, kinds], dtype=float)


def reals(n, L, seed=3):
    """Genes in [-4, 9): many outside their columns' ranges."""
    return np.random.default_rng(seed).uniform(-4, 9, (n, L))


def population(enc, n, L, seed=0):
    if enc == "RI":
        return reals(n, L, seed), field_ri(L)
    if enc == "BG":
        return bits(n, L, seed), None
    return perms(n, L, seed), field_p(L)


ENCODINGS = ["RI", "BG", "P"]
LENGTH_SLOT = {"flipjolt": "InvertLen", "shovejolt": "MoveLen"}
MODES = pytest.mark.parametrize("parallel", [False, True], ids=["serial", "parallel"])


# ---------------------------------------------------------------- flipjolt

FLIP_RULES = [  # InvertLen, model rule for L = 9
    (None, ("max", 9)), (4, ("max", 4)), (2, ("max", 2)), (30, ("max", 9)),
    ([3], ("len", 3)), ([9], ("len", 9)), ([40], ("len", 9)), ([2], ("len", 2)),
]


@MODES
@pytest.mark.parametrize("enc", ENCODINGS)
@pytest.mark.parametrize("InvertLen, rule", FLIP_RULES)
def test_flipjolt_replayed(crand, seeded, enc, InvertLen, rule, parallel):
    X, F = population(enc, 12, 9)
    for pm in (1.0, 0.6):
        check(crand, seeded,
              lambda d: as_result(flip_model(crand, enc, X, F, pm, rule, d, parallel), enc, F, 9),
              lambda: flipjolt(enc, X, F, pm, InvertLen, parallel), parallel=parallel)


def test_flipjolt_segment_lengths_and_starts_are_uniform_over_segments():
    # L = 4, largest length 4: six segments of 2..4 genes, each with probability 1/6
    X = np.tile(np.arange(4), (60000, 1))
    np.random.seed(1)
    out = flipjolt("P", X, field_p(4), 1, 10)
    changed = out != X
    counts = {}
    for row in changed:
        cols = np.flatnonzero(row)
        key = (cols[0], cols[-1]) if len(cols) else None
        counts[key] = counts.get(key, 0) + 1
    # a segment of three genes keeps its middle gene: its ends give it away
    assert set(counts) == {(0, 1), (1, 2), (2, 3), (0, 2), (1, 3), (0, 3)}
    for c in counts.values():
        assert abs(c / 60000 - 1 / 6) < 0.01


def test_flipjolt_long_chromosomes_draw_lengths_in_64_bits(crand, seeded):
    # 2 L (L - 1) passes 2^31 from L = 46341 on: the length draw must not wrap
    L = 50000
    X = np.tile(np.arange(L, dtype=np.int32), (3, 1))
    F = field_p(L)
    check(crand, seeded, lambda d: as_result(flip_model(crand, "P", X, F, 1.0, ("max", L), d,
                                                        False), "P", F, L),
          lambda: flipjolt("P", X, F))


def test_shovejolt_long_chromosomes_draw_lengths_in_64_bits(crand, seeded):
    # maxLen (2 L - maxLen + 1) passes 2^31 from L = 46342 on with maxLen = L - 1: the length
    # draw must not wrap
    L = 50000
    X = np.tile(np.arange(L, dtype=np.int32), (3, 1))
    F = field_p(L)
    check(crand, seeded,
          lambda d: as_result(shove_model(crand, "P", X, F, 1.0, 0.5, ("max", L - 1), d, False),
                              "P", F, L),
          lambda: shovejolt("P", X, F, 1.0, None, 0.5))


# ---------------------------------------------------------------- draws of 0 and the span limit,
# on scripted draws through a probe of the headers

EDGE_PROBE = SCRIPTED_RAND + r"""
#include "_flipjolt.hpp"
#include "_shovejolt.hpp"
// the mutation of one row after its event, lengths drawn up to maxLen as the _max kernels
// draw them, with the constants B, C1, C2 of each operator
extern "C" long flip_row(const int* in, int* out, long L, long maxLen, const int* draws, int n,
                         int* used) {
    Script g{draws, n, 0};
    const long m = rowjolt::segment_length(2.0 * L + 1, 2.0 * L,
                                           double((2 * L - maxLen) * (maxLen - 1)), maxLen, g);
    flipjolt_k::invert(in, out, L, m, rowjolt::Moves{}, g);
    *used = g.k;
    return m;
}
extern "C" long shove_row(const int* in, int* out, long L, long maxLen, double pr,
                          const int* draws, int n, int* used) {
    Script g{draws, n, 0};
    const long m = rowjolt::segment_length(2.0 * L + 1, 0.0,
                                           double(maxLen * (2 * L - maxLen + 1)), maxLen, g);
    shovejolt_k::shove(in, out, L, m, pr, rowjolt::Moves{}, g);
    *used = g.k;
    return m;
}
// the random repair of the rearranging mutations, one real gene
extern "C" double repair(double v, double lb, double ub, double span, const int* draws, int n,
                         int* used) {
    int32_t kinds[1] = {0};
    Script g{draws, n, 0};
    const double out = rowjolt::fixValue(v, &span, &lb, &ub, kinds, 0, g);
    *used = g.k;
    return out;
}
"""


@pytest.fixture(scope="module")
def edges(tmp_path_factory):
    from helpers import header_probe

    lib = header_probe(tmp_path_factory.mktemp("edges"), EDGE_PROBE, "_shovejolt.hpp")
    P, L, D = ctypes.POINTER(ctypes.c_int), ctypes.c_long, ctypes.c_double
    lib.flip_row.restype = lib.shove_row.restype = L
    lib.flip_row.argtypes = [P, P, L, L, P, ctypes.c_int, P]
    lib.shove_row.argtypes = [P, P, L, L, D, P, ctypes.c_int, P]
    lib.repair.restype = D
    lib.repair.argtypes = [D, D, D, D, P, ctypes.c_int, P]

    def row(name, L, maxLen, draws, *extra):
        src = (ctypes.c_int * L)(*range(L))
        out = (ctypes.c_int * L)(*([-1] * L))
        arr = (ctypes.c_int * len(draws))(*draws)
        used = ctypes.c_int(0)
        m = getattr(lib, name)(src, out, L, maxLen, *extra, arr, len(draws), ctypes.byref(used))
        return m, list(out), used.value

    def repair(v, lb, ub, span, draws):
        arr = (ctypes.c_int * max(len(draws), 1))(*draws)
        used = ctypes.c_int(0)
        return lib.repair(v, lb, ub, span, arr, len(draws), ctypes.byref(used)), used.value

    row.repair = repair
    return row


@pytest.mark.parametrize("L, maxLen, start", [(2, 2, 0), (2, 2, 1), (9, 9, 8), (9, 4, 3),
                                              (50000, 50000, 49999)])
def test_flipjolt_length_draw_of_zero_leaves_the_row(edges, L, maxLen, start):
    m, out, used = edges("flip_row", L, maxLen, [0, start])
    assert (m, used) == (1, 2) and out == list(range(L))
    # any other draw gives a segment of two or more genes
    m, out, used = edges("flip_row", L, maxLen, [1, 0])
    assert m == 2 and out[:2] == [1, 0] and used == 2


@pytest.mark.parametrize("L, maxLen, start, to", [(2, 1, 0, 0), (2, 1, 2, 1), (9, 8, 9, 3),
                                                  (9, 3, 4, 8), (50000, 49999, 50000, 7)])
def test_shovejolt_length_draw_of_zero_leaves_the_row_and_takes_every_draw(edges, L, maxLen,
                                                                           start, to):
    # length 0: start, destination and reversal draws are all still taken
    m, out, used = edges("shove_row", L, maxLen, [0, start, to, 0], 1.0)
    assert (m, used) == (0, 4) and out == list(range(L))
    m, out, used = edges("shove_row", L, maxLen, [1, 0, 0, 0], 1.0)
    assert m == 1 and used == 4 and out[:2] == [1, 0]


@pytest.mark.parametrize("span, v, want, used", [
    (1e-15, 7.0, 2.0, 0), (1e-15, 2.0, 2.0, 0), (0.0, math.nan, 2.0, 0),
    (math.nextafter(1e-15, 1.0), 2.0, 2.0, 0),
    (math.nextafter(1e-15, 1.0), 7.0, 2.0 + 2**30 * math.nextafter(1e-15, 1.0) * SCALE, 1),
])
def test_rearranging_repair_span_limit(edges, span, v, want, used):
    assert edges.repair(v, 2.0, 2.0 + 1e-15, span, [2**30]) == (want, used)


@pytest.mark.parametrize("module", [flipjolt, shovejolt])
def test_two_genes_trade_places(module):
    # Lind 2: every length rule moves one gene past the other (flipjolt: a draw of 0 would
    # leave the row)
    X = perms(40, 2)
    np.random.seed(2)
    out = module("P", X, field_p(2))
    np.testing.assert_array_equal(out, X[:, ::-1])


def test_flipjolt_whole_row_reversed_by_a_long_fixed_length():
    X = perms(5, 6)
    out = flipjolt("P", X, field_p(6), 1, [6])
    np.testing.assert_array_equal(out, X[:, ::-1])


# ---------------------------------------------------------------- shovejolt

SHOVE_RULES = [  # MoveLen, model rule for L = 9
    (None, ("max", 8)), (3, ("max", 3)), (1, ("max", 1)), (True, ("max", 1)),
    (20, ("max", 8)), ([2], ("len", 2)), ([8], ("len", 8)), ([50], ("len", 8)), ([1], ("len", 1)),
]


@MODES
@pytest.mark.parametrize("enc", ENCODINGS)
@pytest.mark.parametrize("MoveLen, rule", SHOVE_RULES)
def test_shovejolt_replayed(crand, seeded, enc, MoveLen, rule, parallel):
    X, F = population(enc, 12, 9)
    for pm, pr in ((1.0, 0.0), (0.7, 0.5), (1, 1)):
        check(crand, seeded,
              lambda d: as_result(shove_model(crand, enc, X, F, pm, pr, rule, d, parallel), enc,
                                  F, 9),
              lambda: shovejolt(enc, X, F, pm, MoveLen, pr, parallel), parallel=parallel)


def shoved(L, n, a, to, rev):
    """0 .. L-1 with the segment of n genes at a moved to start at `to`."""
    seg = list(range(a, a + n))
    rest = [v for v in range(L) if v not in seg]
    return tuple(rest[:to] + (seg[::-1] if rev else seg) + rest[to:])


def test_shovejolt_moves_segments_uniformly_and_reverses_with_pr():
    # 5 starts x 4 destinations equally likely, each segment reversed with probability Pr
    # (some moves give the same row: their chances add up)
    L, n, pr, rows = 7, 3, 0.25, 8000
    chance = {}
    for a in range(L - n + 1):
        for to in range(L - n + 1):
            for rev in (False, True):
                if to != a:
                    key = shoved(L, n, a, to, rev)
                    chance[key] = chance.get(key, 0) + (pr if rev else 1 - pr) / 20
    X = np.tile(np.arange(L), (rows, 1))
    np.random.seed(4)
    out = shovejolt("P", X, field_p(L), 1, [n], pr)
    counts = {}
    for r in out.tolist():
        counts[tuple(r)] = counts.get(tuple(r), 0) + 1
    assert set(counts) <= set(chance)
    for key, p in chance.items():
        assert abs(counts.get(key, 0) / rows - p) < 4 * math.sqrt(p * (1 - p) / rows) + 1e-3


def test_shovejolt_rotates_by_one_with_the_longest_segment():
    X = np.tile(np.arange(6), (200, 1))
    np.random.seed(9)
    out = shovejolt("P", X, field_p(6), 1, [5])
    left, right = np.roll(np.arange(6), -1), np.roll(np.arange(6), 1)
    assert all(np.array_equal(r, left) or np.array_equal(r, right) for r in out)
    assert {tuple(r) for r in out} == {tuple(left), tuple(right)}


# ---------------------------------------------------------------- tradejolt

@MODES
@pytest.mark.parametrize("enc", ENCODINGS)
@pytest.mark.parametrize("Pm, pm", [(None, 1.0), (0.5, 0.5), ("0.3", 0.3), (np.float32(0.75),
                                    float(np.float32(0.75))), (2, 2.0), (-1, -1.0), (0, 0.0)])
def test_tradejolt_replayed(crand, seeded, enc, Pm, pm, parallel):
    X, F = population(enc, 15, 6)
    check(crand, seeded, lambda d: as_result(trade_model(crand, enc, X, F, pm, d, parallel), enc,
                                             F, 6),
          lambda: tradejolt(enc, X, F, Pm, parallel), parallel=parallel)


def test_tradejolt_repairs_each_row_before_its_event(crand, seeded):
    # column 0 is an integer on [0, 1], column 1 a real on [10, 20]: the swapped values are
    # out of range in their new columns and redrawn, after the row's own repairs and the event
    X = np.array([[0.7, 15.0], [9.0, 12.5], [1.0, 30.0]])
    F = np.array([[0.0, 10.0], [1.0, 20.0], [1.0, 0.0]])
    got = check(crand, seeded, lambda d: as_result(trade_model(crand, "RI", X, F, 1.0, d, False),
                                                   "RI", F, 2),
                lambda: tradejolt("RI", X, F))
    assert got.dtype == np.float64
    assert np.all((got[:, 0] >= 0) & (got[:, 0] <= 1)) and np.all(got[:, 0] == np.round(got[:, 0]))
    assert np.all((got[:, 1] >= 10) & (got[:, 1] < 20))


# ---------------------------------------------------------------- the random repair

def test_repair_of_genes_in_and_out_of_range():
    # Pm 0: nothing moves, every gene still passes through the repair
    X = np.array([[5.0, -1.0, 2.5, -2.5, 7.0, np.nan, 5.4, -0.4],
                  [0.0, 1.0, 3.0, 3.0, -3.0, 2.0, 0.0, 5.0]])
    F = np.array([[0, -1, 0, -3, 7, 0, 0, 0], [5, 1, 6, 3, 7, 5, 5, 5],
                  [0, 0, 1, 1, 0, 0, 1, 1]], dtype=float)
    for module in (flipjolt, shovejolt, tradejolt):
        out = module("RI", X, F, 0)
        # bounds stay, integers round half away from zero (never clamped), a degenerate real
        # takes its bound, NaN stays
        assert out[0, :5].tolist() == [5.0, -1.0, 3.0, -3.0, 7.0]
        assert math.isnan(out[0, 5])
        assert out[0, 6] == 5.0 and out[0, 7] == 0.0 and math.copysign(1, out[0, 7]) == -1
        assert out[1].tolist() == [0.0, 1.0, 3.0, 3.0, 7.0, 2.0, 0.0, 5.0]


def test_repair_draws_in_the_destination_column(crand, seeded):
    # every gene out of range: reversing the row moves each redraw into another column
    X = np.array([[50.0, -50.0, 50.0, -50.0]])
    F = np.array([[0.0, 100.0, 0.0, -3.0], [1.0, 200.0, 10.0, 3.0], [0.0, 0.0, 1.0, 1.0]])
    check(crand, seeded, lambda d: as_result(flip_model(crand, "RI", X, F, 1.0, ("len", 4), d,
                                                        False), "RI", F, 4),
          lambda: flipjolt("RI", X, F, 1, [4]))


@pytest.mark.parametrize("module", [flipjolt, shovejolt, tradejolt])
def test_integer_result_switch(module):
    X = np.array([[2.7, 5.3, 3.2, 0.6]] * 3)

    def call(kinds):
        return module("RI", X, np.array([[0.0] * 4, [6.0] * 4, kinds]), 0)

    # kind 2 is neither widened nor rounded by the repair, and counts as integer: truncated
    out = call([2, 2, 1, 1])
    assert out.dtype == np.int32 and out[0].tolist() == [2, 5, 3, 1]
    out = call([0.9, 1, 1, 1])  # 0.9 reads as kind 0
    assert out.dtype == np.float64 and out[0].tolist() == [2.7, 5, 3, 1]
    out = call([1.9, 1, 1, 1])
    assert out.dtype == np.int32 and out[0].tolist() == [3, 5, 3, 1]


def test_real_with_lower_bound_above_upper_is_redrawn_beyond_it(crand, seeded):
    X = np.array([[4.0, 1.0]] * 4)
    F = np.array([[5.0, 0.0], [3.0, 2.0], [0.0, 0.0]])
    out = check(crand, seeded, lambda d: as_result(trade_model(crand, "RI", X, F, 0.0, d, False),
                                                   "RI", F, 2),
                lambda: tradejolt("RI", X, F, 0))
    assert np.all((out[:, 0] >= 5) & (out[:, 0] < 7))


# ---------------------------------------------------------------- the three together

REARRANGERS = [flipjolt, shovejolt, tradejolt]


@pytest.mark.parametrize("module", REARRANGERS)
@pytest.mark.parametrize("shape", [(4, 1), (3, 0), (0, 1)])
def test_fewer_than_two_genes_return_the_callers_object(module, shape):
    X = np.ones(shape)
    state = np.random.get_state()
    # even with a malformed FieldDR, Pm or length
    bad_length = {LENGTH_SLOT[module.__name__]: 0.5} if module.__name__ in LENGTH_SLOT else {}
    assert module("P", X, "nonsense", "x", **bad_length) is X
    assert module("RI", X, None, 7) is X
    after = np.random.get_state()
    assert after[2] == state[2] and np.array_equal(after[1], state[1])
    # Parallel and Encoding come first
    with pytest.raises(RuntimeError):
        module("P", X, None, Parallel=1)
    with pytest.raises(RuntimeError):
        module("p", X, None)


@pytest.mark.parametrize("module", REARRANGERS + [orderjolt])
def test_permutations_stay_permutations(module):
    X = perms(300, 8, ub=11)
    np.random.seed(3)
    out = module("P", X, field_p(8, 11), 1)
    assert out.dtype == np.int32
    if module is orderjolt:
        assert all(len(set(r)) == 8 and set(r) <= set(range(12)) for r in out)
    else:
        assert all(sorted(a) == sorted(b) for a, b in zip(out.tolist(), X.tolist()))


@pytest.mark.parametrize("module", REARRANGERS)
@pytest.mark.parametrize("enc", ["BG", "P"])
def test_no_mutation_is_a_new_int32_copy(module, enc):
    X, F = population(enc, 6, 5)
    X = X.astype(np.int32)
    for pm in (0, np.nan):
        out = module(enc, X, F, pm)
        assert out is not X and out.dtype == np.int32 and np.array_equal(out, X)
        assert not np.shares_memory(out, X)


@pytest.mark.parametrize("module", REARRANGERS)
def test_empty_populations(module):
    for enc, F, dtype in [("BG", None, np.int32), ("P", field_p(3), np.int32),
                          ("RI", field_ri(3), np.float64),
                          ("RI", np.array([[0.0] * 3, [5.0] * 3, [1.0] * 3]), np.int32)]:
        before = np.random.get_state()
        out = module(enc, np.zeros((0, 3)), F)
        assert out.shape == (0, 3) and out.dtype == dtype
        assert seed_drawn(before)


@pytest.mark.parametrize("module", REARRANGERS)
def test_inputs_are_left_alone_and_layouts_accepted(module):
    X, F = population("RI", 6, 5)
    Xf, Ff = np.asfortranarray(X), np.asfortranarray(F)
    keep = X.copy(), F.copy()
    np.random.seed(5)
    a = module("RI", Xf, Ff)
    np.random.seed(5)
    b = module("RI", X, F)
    np.testing.assert_array_equal(a, b)
    np.testing.assert_array_equal(X, keep[0])
    np.testing.assert_array_equal(F, keep[1])
    # a float "P" population is truncated to int32
    P = perms(4, 5).astype(float) + 0.25
    np.random.seed(5)
    a = module("P", P, field_p(5))
    np.random.seed(5)
    np.testing.assert_array_equal(a, module("P", P.astype(np.int32), field_p(5)))


@pytest.mark.parametrize("module", REARRANGERS + [orderjolt, bitjolt])
def test_serial_and_parallel_share_row_zero(module):
    enc = "BG" if module is bitjolt else "P"
    X, F = population(enc, 30, 12)
    args = (enc, X, F, 1) if module is not bitjolt else (enc, X, None, 0.5)
    np.random.seed(6)
    serial = module(*args)
    np.random.seed(6)
    kw = {"Parallel": True}
    parallel = module(*args, **kw)
    np.testing.assert_array_equal(serial[0], parallel[0])
    assert not np.array_equal(serial[1:], parallel[1:])


THREAD_CODE = """
import numpy as np
from orvalin.core.flipjolt import flipjolt
from orvalin.core.shovejolt import shovejolt
from orvalin.core.tradejolt import tradejolt
from orvalin.core.orderjolt import orderjolt
from orvalin.core.bitjolt import bitjolt
rng = np.random.default_rng(0)
P = np.array([rng.permutation(40) for _ in range(1001)])[:, :30]
FP = np.array([[0.0] * 30, [39.0] * 30, [1.0] * 30])
X = rng.uniform(-3, 8, (1001, 30))
FR = np.array([[0.0] * 30, [5.0] * 30, [0, 1] * 15])
B = rng.integers(0, 2, (1001, 30))
calls = [(flipjolt, ("P", P, FP, 0.7)), (flipjolt, ("RI", X, FR, 0.7, [5])),
         (shovejolt, ("P", P, FP, 0.7, 6, 0.5)), (shovejolt, ("RI", X, FR, 0.7, [4], 0.5)),
         (tradejolt, ("P", P, FP, 0.7)), (tradejolt, ("RI", X, FR, 0.7)),
         (orderjolt, ("P", P, FP, 0.7, 3)), (bitjolt, ("BG", B, None, 0.2))]
for f, args in calls:
    np.random.seed(3)
    print(f(*args, Parallel=True).tolist())
"""


def test_parallel_results_do_not_depend_on_threads(run_threads):
    outs = {run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1


# ---------------------------------------------------------------- orderjolt

@MODES
@pytest.mark.parametrize("L, ub, MutN, Pm, mut", [
    (6, 5, 1, None, 1), (6, 5, 3, 1, 3), (5, 9, 2, 0.8, 2), (4, 9, 10, 1, 4), (4, 9, True, 1, 1),
    (7, 30, 5, 0.5, 5), (1, 0, 1, 1, 1), (1, 0, 2, 0.5, 1),
])
def test_orderjolt_replayed(crand, seeded, L, ub, MutN, Pm, mut, parallel):
    X = perms(14, L, ub=ub) + 3
    F = field_p(L, ub) + [[3], [3], [0]]
    pm = 1 / L if Pm is None else Pm
    check(crand, seeded, lambda d: np.array(order_model(crand, X, 3, ub + 3, mut, pm, d, parallel),
                                            dtype=np.int32).reshape(-1, L),
          lambda: orderjolt("P", X, F, Pm, MutN, parallel), parallel=parallel)


def test_orderjolt_brings_in_values_a_row_lacks():
    X = perms(500, 4, ub=9)
    np.random.seed(2)
    out = orderjolt("P", X, field_p(4, 9), 1, 4)
    assert any(set(a) != set(b) for a, b in zip(out.tolist(), X.tolist()))
    assert all(len(set(r)) == 4 and min(r) >= 0 and max(r) <= 9 for r in out.tolist())
    # a full permutation only exchanges
    X = perms(200, 6)
    out = orderjolt("P", X, field_p(6), 1, 3)
    assert all(sorted(r) == list(range(6)) for r in out.tolist())


def test_orderjolt_reads_only_the_first_column_bounds():
    X = perms(6, 5)
    for F in (np.array([[0.0], [4.0], [1.0]]), np.array([[0.0, 99], [4.9, -99]]),
              np.array([[0.0] * 5, [4.0] * 5, [7.0] * 5]), np.array([[0.7, 9], [4, 9]], object)):
        np.random.seed(3)
        out = orderjolt("P", X, F, 1, 2)
        np.random.seed(3)
        np.testing.assert_array_equal(out, orderjolt("P", X, field_p(5), 1, 2))


def test_orderjolt_truncates_a_float_population_and_copies():
    X = perms(5, 5).astype(float) + 0.75
    Xi = X.astype(np.int32)
    out = orderjolt("P", X, field_p(5), 0)
    assert out.dtype == np.int32 and np.array_equal(out, Xi)
    out = orderjolt("P", Xi, field_p(5), 0)
    assert out is not Xi and np.array_equal(out, Xi)


def test_orderjolt_empty_populations():
    out = orderjolt("P", np.zeros((0, 4)), field_p(4))
    assert out.shape == (0, 4) and out.dtype == np.int32
    out = orderjolt("P", np.zeros((3, 0)), field_p(1), 0.5)
    assert out.shape == (3, 0) and out.dtype == np.int32
    raises_message(orderjolt, "P", np.zeros((3, 0)), field_p(1), kind=ZeroDivisionError,
                   message="float division")


def test_orderjolt_single_value_takes_both_draws_and_keeps_the_gene(crand, seeded):
    # Ub == Lb: no other value to take; each replacement still takes its two draws
    X = np.full((6, 1), 4)
    F = np.array([[4.0], [4.0], [1.0]])
    out = check(crand, seeded, lambda d: np.array(order_model(crand, X, 4, 4, 1, 0.5, d, False),
                                                  dtype=np.int32).reshape(-1, 1),
                lambda: orderjolt("P", X, F, 0.5))
    assert out.tolist() == X.tolist()


ORDER_MSG = {k: error_message("orderjolt", t) for k, t in {
    "enc": "Encoding must be P. (必须为排列编码。)",
    "par": "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)",
    "mutn": "MutN must be an integer bigger than 0. (传入参数MutN必须是正整数。)",
    "lind": "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
            "(编码长度Lind必须小于Ub - Lb + 1，详见help。)",
    "chrom": "Chromosome error. (染色体不满足排列编码规则。)",
    "type": "The type of Pm must be int or float. (变异概率Pm必须是float或int类型。)",
    "range": "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    "dims": "OldChrom must be a matrix with 2 dimensions. "
            "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
}.items()}

P5 = perms(4, 5)
REPEAT = P5.copy()
REPEAT[2, 3] = REPEAT[2, 0]
ABOVE = P5.copy()
ABOVE[1, 1] = 5
BELOW = P5.copy()
BELOW[3, 4] = -1

ORDER_REJECTIONS = [
    (dict(Encoding="RI", Parallel=1), "enc"),
    (dict(Encoding=None), "enc"),
    (dict(Parallel=1, MutN=0), "par"),
    (dict(Parallel=np.bool_(False)), "par"),
    (dict(MutN=None, FieldDR=field_p(5, 3)), "mutn"),
    (dict(MutN=0), "mutn"), (dict(MutN=1.5), "mutn"), (dict(MutN=np.int64(2)), "mutn"),
    (dict(MutN=False), "mutn"), (dict(MutN=-2, OldChrom=REPEAT), "mutn"),
    (dict(FieldDR=field_p(5, 3), OldChrom=REPEAT), "lind"),
    (dict(FieldDR=np.array([[2.0], [5.9]])), "lind"),
    (dict(OldChrom=REPEAT, Pm="x"), "chrom"),
    (dict(OldChrom=REPEAT, Pm=0), "chrom"),
    (dict(OldChrom=ABOVE), "chrom"),
    (dict(OldChrom=BELOW, Pm=2), "chrom"),
    (dict(OldChrom=ABOVE - 3, FieldDR=field_p(5) - [[3], [3], [0]]), "chrom"),
    (dict(Pm="0.5"), "type"), (dict(Pm=np.float32(0.5)), "type"), (dict(Pm=np.int64(0)), "type"),
    (dict(Pm=1.5), "range"), (dict(Pm=-0.1), "range"),
    (dict(OldChrom=np.zeros((4, 5, 0)), MutN=0), "dims"),
]


@pytest.mark.parametrize("changes, key", ORDER_REJECTIONS)
def test_orderjolt_messages_in_check_order(changes, key):
    args = dict(Encoding="P", OldChrom=P5, FieldDR=field_p(5), Pm=0.5, MutN=2, Parallel=False)
    args.update(changes)
    raises_message(orderjolt, **args, message=ORDER_MSG[key])


def test_orderjolt_host_errors():
    F = field_p(5)
    with pytest.raises(IndexError):
        orderjolt("P", np.arange(5), F)
    with pytest.raises(AttributeError):
        orderjolt("P", P5.tolist(), F)
    with pytest.raises(TypeError):
        orderjolt("P", P5, F.tolist())
    with pytest.raises(IndexError):
        orderjolt("P", P5, np.zeros((1, 1)))
    with pytest.raises(ValueError):
        orderjolt("P", P5, np.array([[np.nan], [4.0]]))
    with pytest.raises(OverflowError):
        orderjolt("P", P5, np.array([[0.0], [2.0 ** 40]]))
    # more than two dimensions: measured by the first two, refused when the result is made,
    # after the seed has been drawn
    before = np.random.get_state()
    with pytest.raises(ValueError):
        orderjolt("P", P5.reshape(4, 5, 1), F, 0.5)
    assert seed_drawn(before)


# ---------------------------------------------------------------- bitjolt

@MODES
@pytest.mark.parametrize("Pm, pm", [
    (None, [0.1] * 10), (0.3, [0.3] * 10), (1, [1.0] * 10), (True, [1.0] * 10),
    (False, [0.0] * 10), (np.float64(0.5), [0.5] * 10), (np.nan, [np.nan] * 10),
    (np.linspace(0, 1, 10), np.linspace(0, 1, 10)),
    (np.array([0, 1] * 5), [0.0, 1.0] * 5),
    (np.linspace(0, 1, 20)[::2], np.linspace(0, 1, 20)[::2]),
])
def test_bitjolt_replayed(crand, seeded, Pm, pm, parallel):
    X = bits(13, 10)
    check(crand, seeded, lambda d: np.array(bit_model(crand, X, pm, d, parallel), dtype=np.int32),
          lambda: bitjolt("BG", X, None, Pm, parallel), parallel=parallel)


def test_bitjolt_flips_any_int32():
    X = np.array([[2, -5, np.iinfo(np.int32).min, np.iinfo(np.int32).max, 0, 1]], dtype=np.int32)
    out = bitjolt("BG", X, None, 1)
    assert out.tolist() == [[-1, 6, -2147483647, -2147483646, 1, 0]]
    # a float population gives what its int32 form gives
    Y = bits(5, 8).astype(float)
    np.random.seed(2)
    a = bitjolt("BG", Y, None, 0.5)
    np.random.seed(2)
    np.testing.assert_array_equal(a, bitjolt("BG", Y.astype(np.int32), None, 0.5))


def test_bitjolt_leaves_its_arguments_alone_and_returns_new_arrays():
    X = bits(4, 6).astype(np.int32)
    pm = np.zeros(6)
    keep = X.copy(), pm.copy()
    out = bitjolt("BG", X, None, pm)
    assert out is not X and np.array_equal(out, X) and not np.shares_memory(out, X)
    assert np.array_equal(X, keep[0]) and np.array_equal(pm, keep[1])


def test_bitjolt_empty_shapes():
    assert bitjolt("BG", np.zeros((0, 4)), None).shape == (0, 4)
    out = bitjolt("BG", np.zeros((3, 0)), None, 0.5)
    assert out.shape == (3, 0) and out.dtype == np.int32
    raises_message(bitjolt, "BG", np.zeros((3, 0)), kind=ZeroDivisionError,
                   message="float division")


BIT_MSG = {k: error_message("bitjolt", t) for k, t in {
    1: "Encoding must be BG. (染色体编码必须是二进制/格雷编码。)",
    2: "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
    3: "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    4: "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)",
    5: "Pm must be a vector which length is equal the length of chromosome. "
       "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    6: "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)",
    7: "The type of Pm must be int, float or Numpy ndarray. (变异概率Pm必须是float, int或者Numpy ndarray类型。)",
    "dims": "OldChrom must be a matrix with 2 dimensions. "
            "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)",
}.items()}

BIT_REJECTIONS = [
    (dict(Encoding=b"BG", Parallel=1), 1), (dict(Encoding="bg"), 1), (dict(Encoding=None), 1),
    (dict(Parallel=1, Pm=-1), 2), (dict(Parallel=np.bool_(True)), 2),
    (dict(OldChrom=np.zeros((3, 4, 2)), Pm="x"), "dims"),
    (dict(Pm=-0.1), 3), (dict(Pm=1.5), 3), (dict(Pm=2), 3),
    (dict(Pm=np.full((1, 6), 0.5)), 4), (dict(Pm=np.array(0.5)), 4),
    (dict(Pm=np.full(7, 0.5)), 5), (dict(Pm=np.full(6, 1.5)), 6),
    (dict(Pm=np.array([0.5] * 5 + [1.2])), 6), (dict(Pm=np.array([0, 0, 0, 0, 0, -1])), 6),
    (dict(Pm=[0.5] * 6), 7), (dict(Pm=np.int64(1)), 7), (dict(Pm="0.5"), 7),
    (dict(Pm=np.float32(0.5)), 7),
]


@pytest.mark.parametrize("changes, key", BIT_REJECTIONS)
def test_bitjolt_messages_in_check_order(changes, key):
    args = dict(Encoding="BG", OldChrom=bits(4, 6), params2=None, Pm=0.5, Parallel=False)
    args.update(changes)
    raises_message(bitjolt, **args, message=BIT_MSG[key])


def test_bitjolt_ignores_its_spare_slots():
    X = bits(5, 6)
    np.random.seed(8)
    a = bitjolt("BG", X, "anything", 0.4, None, object(), 1j, [])
    np.random.seed(8)
    np.testing.assert_array_equal(a, bitjolt("BG", X, Pm=0.4))
    with pytest.raises(IndexError):
        bitjolt("BG", np.zeros(4))
    with pytest.raises(TypeError):
        bitjolt("BG")


# ---------------------------------------------------------------- messages of the frame

def frame_messages(module):
    if module == "tradejolt":
        texts = {
            "par": "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)",
            "enc": "Encoding must be RI, BG or P. (染色体编码必须是RI, BG 或P。)",
            "array": "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
            "rows": "FieldDR must be a matrix with 3 rows. (区域描述器必须有3行。)",
            "cols": "FieldDR and OldChrom disagree. (区域描述器的列数必须等于种群的列数。)",
        }
    else:
        texts = {
            "par": "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)",
            "enc": "Encoding must be RI, BG or P. (染色体编码必须是是RI, BG 或P。)",
            "array": "FieldDR must be an array. (译码矩阵FieldDR必须是Numpy ndarray类型矩阵。)",
            "rows": "FieldDR must be a matrix with 3 rows. (译码矩阵必须有3行。)",
            "cols": "FieldDR and OldChrom disagree. (译码矩阵的列数必须等于种群的列数。)",
            "type": "The type of Pm must be int or float. (变异概率Pm必须是float或int类型。)",
            "range": "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
        }
    texts["dims"] = ("OldChrom must be a matrix with 2 dimensions. "
                     "(种群染色体矩阵OldChrom必须是二维的Numpy ndarray类型矩阵。)")
    if module == "flipjolt":
        texts.update({
            "scalar": "When InvertLen is a scalar, it must be a integer bigger than 1. "
                      "(当InvertLen是一个标量时，它必须是大于1的整数。)",
            "list": "When InvertLen is a list, it must have only one element which is a integer "
                    "that bigger than 1. (当InvertLen是个list列表时，它必须只包含一个元素且该元素是个"
                    "大于1的整数。)",
            "illegal": "InvertLen illegal. (输入参数InvertLen不合法，详见help(flipjolt)帮助文档。)",
        })
    if module == "shovejolt":
        texts.update({
            "scalar": "When MoveLen is a scalar, it must be a integer bigger than 0. "
                      "(当MoveLen是一个标量时，它必须是大于0的整数。)",
            "list": "When MoveLen is a list, it must have only one element which is a integer "
                    "that bigger than 0. (当MoveLen是个list列表时，它必须只包含一个元素且该元素是个"
                    "大于0的整数。)",
            "illegal": "MoveLen illegal. (输入参数MoveLen不合法，详见help(shovejolt)帮助文档。)",
            "prtype": "The type of Pr must be int or float. (逆转概率Pr必须是float或int类型。)",
            "prrange": "Pr must be in [0, 1]. (逆转概率Pr必须在[0, 1]之间。)",
        })
    return {k: error_message(module, t) for k, t in texts.items()}


BAD_FIELD = dict(FieldDR=None)
FRAME_REJECTIONS = {  # in check order; "length" names the module's length slot
    "common": [
        (dict(Parallel=1, Encoding="x"), "par"), (dict(Parallel=np.bool_(True)), "par"),
        (dict(Encoding="ri", FieldDR=None), "enc"), (dict(Encoding=b"P"), "enc"),
        (dict(OldChrom=np.zeros((4, 5, 1)), FieldDR=None), "dims"),
        (dict(OldChrom=np.zeros((4, 1, 0))), "dims"),
        (dict(FieldDR=None), "array"), (dict(FieldDR=field_p(5).tolist()), "array"),
        (dict(Encoding="RI", FieldDR=field_ri(5)[:2], Pm="x"), "rows"),
        (dict(FieldDR=field_p(4)), "cols"),
        (dict(FieldDR=np.zeros((3, 6))), "cols"),
    ],
    "pm": [
        (dict(Pm="0.5"), "type"), (dict(Pm=np.int64(1)), "type"), (dict(Pm=np.float32(0.5)), "type"),
        (dict(Pm=[0.5]), "type"), (dict(Pm=1.5), "range"), (dict(Pm=-1), "range"),
        (dict(Pm=2), "range"),
    ],
    "flipjolt": [
        (dict(length=True, Pm="x"), "scalar"), (dict(length=1), "scalar"), (dict(length=0), "scalar"),
        (dict(length=-3), "scalar"), (dict(length=-2 ** 70), "scalar"),
        (dict(length=[1], Pm="x"), "list"), (dict(length=[True]), "list"), (dict(length=[2.0]), "list"),
        (dict(length=[]), "list"), (dict(length=[2, 3]), "list"),
        (dict(length=2.0, Pm="x"), "illegal"), (dict(length=(3,)), "illegal"),
        (dict(length=np.int64(3)), "illegal"),
    ],
    "shovejolt": [
        (dict(length=0, Pm="x"), "scalar"), (dict(length=False), "scalar"), (dict(length=-1), "scalar"),
        (dict(length=[True], Pm="x"), "list"), (dict(length=[0]), "list"),
        (dict(length=[2, 3]), "list"), (dict(length=[]), "list"), (dict(length=[np.int64(2)]), "list"),
        (dict(length=(2,)), "illegal"), (dict(length=2.0), "illegal"),
        (dict(length=np.int64(2), Pm="x"), "illegal"),
        (dict(Pr="0.5"), "prtype"), (dict(Pr=np.int32(0)), "prtype"), (dict(Pr=1.01), "prrange"),
        (dict(Pr=-0.5), "prrange"),
    ],
}


def frame_cases():
    for name in ("flipjolt", "shovejolt", "tradejolt"):
        rows = list(FRAME_REJECTIONS["common"])
        if name != "tradejolt":
            rows += FRAME_REJECTIONS[name] + FRAME_REJECTIONS["pm"]
        for i, (changes, key) in enumerate(rows):
            yield pytest.param(name, changes, key, id=f"{name}-{i}-{key}")


MODULES = {"flipjolt": flipjolt, "shovejolt": shovejolt, "tradejolt": tradejolt}


@pytest.mark.parametrize("name, changes, key", list(frame_cases()))
def test_frame_messages_in_check_order(name, changes, key):
    args = dict(Encoding="P", OldChrom=perms(4, 5), FieldDR=field_p(5), Pm=0.5, Parallel=False)
    changes = dict(changes)
    if "length" in changes:
        args[LENGTH_SLOT[name]] = changes.pop("length")
    if name == "tradejolt":
        changes.pop("Pm", None)
    args.update(changes)
    raises_message(MODULES[name], **args, message=frame_messages(name)[key])


@pytest.mark.parametrize("module", REARRANGERS)
def test_frame_acceptances(module):
    X, F = perms(4, 5), field_p(5)
    # "BG" never looks at FieldDR; Pm True is 1, NaN mutates nothing, a float64 scalar passes
    assert module("BG", bits(3, 5), "anything").dtype == np.int32
    np.random.seed(1)
    a = module("P", X, F, True)
    np.random.seed(1)
    np.testing.assert_array_equal(a, module("P", X, F, 1.0))
    np.testing.assert_array_equal(module("P", X, F, np.nan), X)
    np.testing.assert_array_equal(module("P", X, F, np.float64(0)), X)
    # keyword arguments, None for Parallel
    np.random.seed(1)
    b = module(Encoding="P", OldChrom=X, FieldDR=F, Pm=True, Parallel=None)
    np.testing.assert_array_equal(a, b)


def test_frame_host_errors():
    X, F = perms(4, 5), field_p(5)
    for module in REARRANGERS:
        with pytest.raises(IndexError):
            module("P", np.arange(5), F)
        with pytest.raises(AttributeError):
            module("P", X.tolist(), F)
        with pytest.raises(TypeError):
            module("P", X)
    # a FieldDR of three dimensions: unpacking fails in flipjolt and shovejolt; tradejolt looks
    # at its first two extents only, and reads nothing from it for "P"
    F3 = F.reshape(3, 5, 1)
    for module in (flipjolt, shovejolt):
        with pytest.raises(ValueError):
            module("P", X, F3)
    assert tradejolt("P", X, F3).shape == (4, 5)
    with pytest.raises(IndexError):
        tradejolt("P", X, np.zeros(3))
    with pytest.raises(ValueError):
        tradejolt("P", X, F, "abc")
    with pytest.raises(TypeError):
        tradejolt("P", X, F, [0.5])
