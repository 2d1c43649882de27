"""Boundary repair of real/integer populations (edgemend)."""
import math

import numpy as np
import pytest

from orvalin.core.edgemend import edgemend

from helpers import PARALLEL_TEXT, error_message, raises_message

SCALE = 2.0 ** -31
WIDEN = 0.499999


def fdr(lb, ub, kinds):
    return np.array([lb, ub, kinds], dtype=float)


MSG = {key: error_message("edgemend", text) for key, text in {
    "parallel": PARALLEL_TEXT,
    "encoding": "Encoding must be RI. (染色体编码必须是实整数值编码。)",
    "rows": "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)",
    "cols": "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群的列数。)",
    "fix": "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)",
}.items()}


# ---------------------------------------------------------------- deterministic repairs

WORKED = [  # x, truncation, cyclic, reflection for lb 0, ub 2
    (2.5, 2, 0.5, 1.5),
    (3.5, 2, 1.5, 0.5),
    (4.5, 2, 0.5, 1.5),
    (6, 2, 0, 2),
    (-0.5, 0, 1.5, 0.5),
    (-2.5, 0, 1.5, 0.5),
    (-3.5, 0, 0.5, 1.5),
    (-4, 0, 2, 0),
    (2, 2, 2, 2),
    (0, 0, 0, 0),
    (1.25, 1.25, 1.25, 1.25),
]


@pytest.mark.parametrize("fix, col", [(1, 1), (2, 2), (3, 3), (None, 1), (True, 1)])
def test_real_repairs(fix, col):
    x = np.array([[w[0] for w in WORKED]])
    out = edgemend("RI", x, fdr([0] * len(WORKED), [2] * len(WORKED), [0] * len(WORKED)), fix)
    assert out.dtype == np.float64
    assert out[0].tolist() == [w[col] for w in WORKED]


@pytest.mark.parametrize("fix, expect", [(1, [3, 5, 5, 0]), (2, [3, 5, 1, 5]),
                                         (3, [3, 5, 4, 0])])
def test_integer_repairs_widen_and_round(fix, expect):
    # bounds 0 and 5 become -0.499999 and 5.499999, span 5.999998
    x = np.array([[3.4, 5.4, 6.7, -1.3]])
    out = edgemend("RI", x, fdr([0] * 4, [5] * 4, [1] * 4), fix)
    assert out.dtype == np.int32
    assert out.tolist() == [expect]
    # the repaired values before rounding, from the formulas
    lb, ub = -WIDEN, 5 + WIDEN
    span = ub - lb
    raw = {1: [3.4, 5.4, ub, lb],
           2: [3.4, 5.4, lb + math.fmod(6.7 - ub, span), ub - math.fmod(lb + 1.3, span)],
           3: [3.4, 5.4, ub - math.fmod(6.7 - ub, span), lb + math.fmod(lb + 1.3, span)]}[fix]
    assert [round(v) for v in raw] == expect  # Python rounds halves to even; no halves here


@pytest.mark.parametrize("fix", [1, 2, 3, 4])
def test_equal_real_bounds_give_the_bound_and_draw_nothing(fix, crand):
    x = np.array([[7.0, np.nan, -3.0, 1.0]])
    crand.srand(99)
    first = crand.seq(99, 1)[0]
    crand.srand(99)
    out = edgemend("RI", x, fdr([1] * 4, [1] * 4, [0] * 4), fix)
    assert out.tolist() == [[1.0] * 4]
    assert crand.rand() == first


@pytest.mark.parametrize("fix", [1, 2, 3])
def test_equal_integer_bounds_round_to_the_bound(fix):
    x = np.array([[7.0, -3.0, 4.2, 3.6]])
    out = edgemend("RI", x, fdr([4] * 4, [4] * 4, [1] * 4), fix)
    assert out.tolist() == [[4, 4, 4, 4]]


@pytest.mark.parametrize("fix, expect", [(1, [2.0, 0.0]), (2, [None, None]), (3, [None, None])])
def test_nan_and_infinite_genes(fix, expect):
    x = np.array([[np.nan, np.inf, -np.inf]])
    out = edgemend("RI", x, fdr([0] * 3, [2] * 3, [0] * 3), fix)[0]
    assert math.isnan(out[0])
    if expect[0] is None:
        assert math.isnan(out[1]) and math.isnan(out[2])
    else:
        assert out[1:].tolist() == expect



@pytest.mark.parametrize("fix", [1, 2, 3, 4])
@pytest.mark.parametrize("kinds, expect", [
    ([0, 1], [np.nan, np.nan]),     # a float64 result: NaN, an integer gene's too
    ([1, 1], [-2**31, -2**31]),     # an int32 result: the value for NaN
])
def test_nan_genes_are_kept_and_draw_nothing(fix, kinds, expect, crand):
    crand.srand(3)
    first = crand.rand()
    crand.srand(3)
    out = edgemend("RI", np.array([[np.nan, np.nan]]), fdr([0, 0], [2, 2], kinds), fix)
    np.testing.assert_array_equal(out[0], expect)
    assert crand.rand() == first


REVERSED = [-1.0, 2.0, 3.0, 5.0, 6.0, 10.0]  # genes, for bounds lb 5 above ub 2


@pytest.mark.parametrize("fix, kind, expect", [
    # real: w = 3; 1 gives lb below lb, ub to every other gene; 2 gives a gene above ub
    # lb + fmod(x - ub, w), every other ub - fmod(lb - x, w); 3 ub - fmod(x - ub, w) and
    # lb + fmod(lb - x, w)
    (1, 0, [5, 5, 5, 2, 2, 2]),
    (2, 0, [2, 2, 6, 5, 6, 7]),
    (3, 0, [5, 5, 1, 2, 1, 0]),
    # integer: the same on the widened bounds 4.500001 and 2.499999 (w = 2.000002), rounded
    (1, 1, [5, 5, 5, 2, 2, 2]),
    (2, 1, [1, 2, 5, 5, 6, 6]),
    (3, 1, [6, 5, 2, 2, 1, 1]),
])
def test_reversed_bounds(fix, kind, expect):
    n = len(REVERSED)
    out = edgemend("RI", np.array([REVERSED]), fdr([5] * n, [2] * n, [kind] * n), fix)
    assert out[0].tolist() == expect


def test_reversed_bounds_random_repair_redraws_every_gene(crand):
    # every gene is above ub or below lb: each takes lb + r * w * 2^-31, in [lb, lb + w)
    n = len(REVERSED)
    crand.srand(21)
    out = edgemend("RI", np.array([REVERSED]), fdr([5] * n, [2] * n, [0] * n), 4)
    assert out[0].tolist() == [5 + r * 3 * SCALE for r in crand.seq(21, n)]

def test_kinds_and_result_switch():
    # kind 2 is neither widened nor rounded, and counts as integer for the switch
    x = np.array([[2.7, -2.7, 6.6]])
    out = edgemend("RI", x, fdr([-5, -5, 0], [5, 5, 6], [2, 2, 1]))
    assert out.dtype == np.int32 and out.tolist() == [[2, -2, 6]]
    # 0.7 reads as 0 (real), 1.9 as 1 (integer)
    out = edgemend("RI", np.array([[0.25, 0.25]]), fdr([0, 0], [1, 1], [0.7, 1.9]))
    assert out.dtype == np.float64 and out.tolist() == [[0.25, 0.0]]


def test_negative_zero_in_a_float_result():
    out = edgemend("RI", np.array([[-0.3, -0.7, 0.5]]), fdr([0, 0, 0], [3, 3, 1], [1, 1, 0]))
    assert out.tolist() == [[0.0, 0.0, 0.5]]
    assert np.signbit(out[0, 0]) and np.signbit(out[0, 1])


def test_arguments_are_left_unchanged():
    x = np.array([[9.0, -9.0], [0.5, 1.5]])
    F = fdr([0, 0], [1, 1], [1, 0])
    xs, Fs = x.copy(), F.copy()
    out = edgemend("RI", x, F, 3)
    np.testing.assert_array_equal(x, xs)
    np.testing.assert_array_equal(F, Fs)
    assert out is not x


def test_layouts_and_dtypes_repair_alike():
    rng = np.random.default_rng(1)
    x = rng.uniform(-10, 10, size=(7, 4))
    F = fdr([-1, 0, 2, -3], [1, 5, 3, 3], [0, 1, 0, 1])
    ref = edgemend("RI", x, F, 2)
    np.testing.assert_array_equal(edgemend("RI", np.asfortranarray(x), np.asfortranarray(F), 2),
                                  ref)
    np.testing.assert_array_equal(edgemend("RI", np.repeat(x, 2, axis=1)[:, ::2], F, 2), ref)
    xi = np.round(x).astype(np.int32)
    np.testing.assert_array_equal(edgemend("RI", xi, F, 2), edgemend("RI", xi.astype(float), F, 2))


def test_empty_population():
    out = edgemend("RI", np.zeros((0, 3)), fdr([0] * 3, [1] * 3, [0, 1, 1]), 4)
    assert out.shape == (0, 3) and out.dtype == np.float64
    out = edgemend("RI", np.zeros((0, 2)), fdr([0] * 2, [1] * 2, [1, 1]), 4)
    assert out.shape == (0, 2) and out.dtype == np.int32


# ---------------------------------------------------------------- random repair

def expected_random(x, lb, ub, kinds, crand):
    """Row by row, one rand() per out-of-range gene of the continuing C generator."""
    out = x.astype(float).copy()
    for i in range(x.shape[0]):
        for j in range(x.shape[1]):
            lo, hi = lb[j], ub[j]
            if kinds[j] == 1:
                lo, hi = lo - WIDEN, hi + WIDEN
            span = abs(hi - lo)
            v = x[i, j]
            if span <= 1e-15:
                v = lo
            elif v > hi or v < lo:
                v = lo + crand.rand() * span * SCALE
            if kinds[j] == 1:
                v = math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)
            out[i, j] = v
    return out


def test_random_repair_continues_the_c_generator(crand):
    rng = np.random.default_rng(9)
    x = rng.uniform(-6, 6, size=(20, 4))
    lb, ub, kinds = [-1, 0, 2, 3], [1, 4, 2, 3], [0, 1, 0, 1]
    F = fdr(lb, ub, kinds)
    crand.srand(12345)
    crand.rand(), crand.rand()  # a state some earlier work left
    state = np.random.get_state()[1].copy()
    first = edgemend("RI", x, F, 4)
    second = edgemend("RI", x, F, 4)  # no reseeding: the next numbers
    after = crand.rand()
    crand.srand(12345)
    crand.rand(), crand.rand()
    np.testing.assert_array_equal(first, expected_random(x, lb, ub, kinds, crand))
    np.testing.assert_array_equal(second, expected_random(x, lb, ub, kinds, crand))
    assert crand.rand() == after
    np.testing.assert_array_equal(np.random.get_state()[1], state)  # NumPy untouched


def test_random_repair_in_range_draws_nothing(crand):
    crand.srand(7)
    first = crand.rand()
    crand.srand(7)
    x = np.array([[0.0, 0.5, 1.0]])
    assert edgemend("RI", x, fdr([0] * 3, [1] * 3, [0] * 3), 4).tolist() == x.tolist()
    assert crand.rand() == first


def test_parallel_random_repair_uses_the_next_numbers(crand):
    # span 1 and lb 0: the repaired value is r * 2^-31 exactly, so r can be read back
    x = np.full((500, 3), 5.0)
    x[::7, 1] = 0.5
    crand.srand(4242)
    out = edgemend("RI", x, fdr([0] * 3, [1] * 3, [0] * 3), 4, True)
    repaired = out[x > 1]
    used = sorted(int(v * 2 ** 31) for v in repaired)
    assert used == sorted(crand.seq(4242, repaired.size))
    assert (out[x <= 1] == 0.5).all()


def test_parallel_random_repair_on_one_thread_is_the_serial_one(run_threads):
    # one thread visits the rows in order, so it draws as the serial call does
    code = '''
import ctypes
import numpy as np
from orvalin.core.edgemend import edgemend
libc = ctypes.CDLL(None)
x = np.full((3000, 30), 5.0)
F = np.array([[0.0] * 30, [1.0] * 30, [0.0] * 30])
libc.srand(77)
serial = edgemend("RI", x, F, 4, False)
libc.srand(77)
print(np.array_equal(edgemend("RI", x, F, 4, True), serial))
'''
    assert run_threads(code, 1).split() == [b"True"]


# ---------------------------------------------------------------- parallel

@pytest.mark.parametrize("fix", [1, 2, 3])
def test_parallel_equals_serial(fix):
    rng = np.random.default_rng(fix)
    x = rng.uniform(-20, 20, size=(999, 6))
    F = fdr([-1, 0, 2, 3, -8, 0], [1, 4, 2.5, 3, 8, 0], [0, 1, 0, 1, 1, 0])
    np.testing.assert_array_equal(edgemend("RI", x, F, fix, True), edgemend("RI", x, F, fix))


def test_repair_does_not_depend_on_thread_count(run_threads):
    code = (
        "import numpy as np, hashlib\n"
        "from orvalin.core.edgemend import edgemend\n"
        "x = np.random.default_rng(5).uniform(-9, 9, size=(1234, 5))\n"
        "F = np.array([[-1, 0, 2, -3, 0], [1, 4, 3, 3, 0], [0, 1, 0, 1, 0]], float)\n"
        "out = [edgemend('RI', x, F, t, True) for t in (1, 2, 3)]\n"
        "print(hashlib.sha1(b''.join(a.tobytes() for a in out)).hexdigest())\n"
    )
    assert run_threads(code, 1) == run_threads(code, 4) == run_threads(code, 3)


# ---------------------------------------------------------------- errors

X = np.zeros((2, 3))
F3 = fdr([0] * 3, [1] * 3, [0] * 3)


@pytest.mark.parametrize("args, key", [
    (("RI", X, F3, 1, 1), "parallel"),
    (("RI", X, F3, 1, 0), "parallel"),
    (("BG", X, F3, 1, "no"), "parallel"),
    (("ri", X, F3), "encoding"),
    (("BG", X, F3), "encoding"),
    (("P", X, F3), "encoding"),
    ((None, X, F3), "encoding"),
    (("RI", np.zeros((2, 3, 1)), F3[:2]), "rows"),  # a 3-D population is read later
    (("RI", np.zeros((2, 3, 1)), F3[:, :2]), "cols"),
    (("RI", np.zeros((2, 3, 4)), F3, 5), "fix"),
    (("RI", X, F3[:2]), "rows"),
    (("RI", X, np.vstack([F3, F3[:1]])), "rows"),
    (("RI", X, F3[:2, :2]), "rows"),
    (("RI", X, F3[:, :2]), "cols"),
    (("RI", X, F3[:, :2], 7), "cols"),
    (("RI", X, F3, False), "fix"),
    (("RI", X, F3, 0), "fix"),
    (("RI", X, F3, 5), "fix"),
    (("RI", X, F3, 2.0), "fix"),
    (("RI", X, F3, "1"), "fix"),
    (("RI", X, F3, np.int64(2)), "fix"),
    (("RI", X, F3, 2 ** 70), "fix"),
    (("RI", X, F3, -2 ** 70), "fix"),
])
def test_errors_in_check_order(args, key):
    raises_message(edgemend, *args, message=MSG[key])


@pytest.mark.parametrize("args, exc, text", [
    (("RI", np.zeros((2, 0)), np.zeros((3, 0))), IndexError,
     "Out of bounds on buffer access (axis 0)"),
    (("RI", X, F3[:, :, None]), ValueError, "too many values to unpack (expected 2)"),
    # a population of more than two dimensions fails where its buffer is read as a matrix
    (("RI", np.zeros((2, 3, 1)), F3), ValueError,
     "Buffer has wrong number of dimensions (expected 2, got 3)"),
    (("RI", np.zeros((2, 3, 2, 2), np.int32), F3, 4, True), ValueError,
     "Buffer has wrong number of dimensions (expected 2, got 4)"),
    (("RI", np.zeros((2, 0, 5)), np.zeros((3, 0))), IndexError,
     "Out of bounds on buffer access (axis 0)"),
    (("RI", X, F3[0]), ValueError, "not enough values to unpack (expected 2, got 1)"),
    (("RI", np.zeros((2 ** 31, 0)), np.zeros((3, 0))), OverflowError,
     "value too large to convert to int"),
])
def test_host_errors(args, exc, text):
    raises_message(edgemend, *args, kind=exc, message=text)


def test_host_argument_errors():
    with pytest.raises(IndexError):
        edgemend("RI", np.zeros(3), F3)
    with pytest.raises(TypeError):
        edgemend("RI", X)
    with pytest.raises(TypeError):
        edgemend("RI", X, F3, 1, False, 3)
