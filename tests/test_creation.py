"""Population creation: spawnmixed, spawnints, spawnreals, spawnorders, spawnbits, spawnpop."""
import decimal
import math

import numpy as np
import pytest

from orvalin.core import spawnbits, spawnints, spawnmixed, spawnorders, spawnpop, spawnreals

from helpers import PARALLEL_TEXT, error_message, outcome, raises_message, run_child

RAND_MAX_1 = 2147483648.0
RI = {"spawnmixed": spawnmixed.spawnmixed, "spawnints": spawnints.spawnints,
      "spawnreals": spawnreals.spawnreals}


def c_round(x):
    """The C library's round: halves away from zero."""
    t = math.trunc(x)
    if abs(x - t) >= 0.5:
        t += math.copysign(1.0, x)
    return float(t)


def expected_ri(module, F, draws):
    """Gene values from one list of draws per row, by the creation formula."""
    F = np.asarray(F, dtype=float)
    lb, ub = F[0].tolist(), F[1].tolist()
    kinds = F[2].astype(np.int32).tolist()
    Lind = len(lb)
    widen = [module == "spawnints" or (module == "spawnmixed" and k == 1) for k in kinds]
    lbs = [lb[j] - 0.499999 if widen[j] else lb[j] for j in range(Lind)]
    ubs = [ub[j] + 0.499999 if widen[j] else ub[j] for j in range(Lind)]
    span = [abs(ubs[j] - lbs[j]) for j in range(Lind)]
    rows = []
    for row in draws:
        vals = [float(r) * span[j] / RAND_MAX_1 + lbs[j] for j, r in enumerate(row)]
        rows.append([c_round(v) if widen[j] else v for j, v in enumerate(vals)])
    return rows


def draws_of(crand, delta, Nind, Lind, parallel):
    if parallel:
        return [crand.seq(delta + i, Lind) for i in range(Nind)]
    flat = crand.seq(delta, Nind * Lind)
    return [flat[i * Lind:(i + 1) * Lind] for i in range(Nind)]


# kinds 0, 1, 2 (drawn real, not counted real), 0.7 (-> 0), 1.7 (-> 1); equal, reversed and
# fractional bounds
MIXED = np.array([
    [-2.5, 0.0, 1.0, 3.0, 0.2, 4.0, 5.0, 10.0, -7.0],
    [7.5, 1.0, 4.0, 3.0, 0.8, 4.0, 1.0, 20.0, -2.0],
    [0.0, 1.0, 2.0, 1.0, 1.0, 0.0, 0.0, 0.7, 1.7],
])


@pytest.mark.parametrize("module", sorted(RI))
@pytest.mark.parametrize("parallel", [False, True])
def test_ri_values_from_formula(module, parallel, seeded, crand):
    delta = seeded(42)
    got = RI[module](7, MIXED, parallel)
    want = expected_ri(module, MIXED, draws_of(crand, delta, 7, MIXED.shape[1], parallel))
    if module == "spawnints":
        assert got.dtype == np.int32
        want = [[int(v) for v in row] for row in want]
    else:
        assert got.dtype == np.float64
    assert got.shape == (7, MIXED.shape[1]) and got.flags.c_contiguous
    assert got.tolist() == want


@pytest.mark.parametrize("kinds, dtype", [
    ([1, 1, 1], np.int32),
    ([1, 0, 1], np.float64),
    ([1, 2, 1], np.int32),     # no kind is 0: the real-drawn kind-2 column is truncated
    ([1.5, 1, -1], np.int32),
    ([0.5, 1, 1], np.float64),  # 0.5 becomes kind 0
])
def test_mixed_integer_result_switch(kinds, dtype, seeded, crand):
    F = np.array([[0.0, -4.0, 2.0], [9.0, 4.0, 30.0], kinds])
    delta = seeded(8)
    got = spawnmixed.spawnmixed(5, F)
    assert got.dtype == dtype
    want = expected_ri("spawnmixed", F, draws_of(crand, delta, 5, 3, False))
    if dtype == np.int32:
        want = [[math.trunc(v) for v in row] for row in want]
    assert got.tolist() == want


def half_away(x):
    """x rounded to an integer with halves away from zero, exactly (decimal's ROUND_HALF_UP)."""
    return int(decimal.Decimal(x).to_integral_value(rounding=decimal.ROUND_HALF_UP))


def widened_to(x):
    """Integer-variable bounds whose widened pair is (x, x): span 0, so every gene is x."""
    def near(start, hit):
        for direction in (np.inf, -np.inf):
            c = start
            for _ in range(200):
                if hit(c):
                    return float(c)
                c = np.nextafter(c, direction)
        raise AssertionError(f"no bounds widen to {x!r}")

    return (near(x + 0.499999, lambda c: c - 0.499999 == x),
            near(x - 0.499999, lambda c: c + 0.499999 == x))


# gene values on and next to the halves, around 2^52 and the int32 range, beyond int64
ROUNDING_EDGES = [0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                  1.4999999999999998, -1.4999999999999998, 2.4999999999999996, 0.3, -0.3,
                  2.0**-54, -(2.0**-54), 2.0**52 - 0.5, -(2.0**52 - 0.5), 2.0**52 - 1.5,
                  2.0**52 + 1, 2.0**53 + 2, -(2.0**53), 2147483646.5, 2147483647.4999998,
                  2147483647.5, -2147483647.5, -2147483648.4999998, -2147483648.5, 3e9, -3e9,
                  2.0**62, -(2.0**63), 2.0**64, 1e300, -1e300]


def int32_of(v):
    """The int32 gene of value v: its rounding, INT32_MIN where that leaves the int32 range."""
    r = half_away(v) if math.isfinite(v) else None
    return r if r is not None and -2**31 <= r < 2**31 else -2**31


def real_of(v):
    """The integer gene of value v in a float64 result: its rounding, a zero with v's sign."""
    return math.copysign(float(half_away(v)), v) if math.isfinite(v) else v


@pytest.mark.parametrize("parallel", [False, True])
def test_ri_rounding_edges(parallel, seeded, crand):
    # each bound pair widens to one edge value (the genes are exactly it); then pairs whose
    # genes are inf (r > 0), NaN (inf - inf) and NaN (0 * inf or inf - inf)
    pairs = [widened_to(x) for x in ROUNDING_EDGES] + [(np.inf, 0.0), (np.inf, np.inf),
                                                       (-np.inf, 0.0)]
    low = [lb - 0.499999 for lb, _ in pairs]
    span = [abs(ub + 0.499999 - (lb - 0.499999)) for lb, ub in pairs]
    assert low[:len(ROUNDING_EDGES)] == ROUNDING_EDGES and not any(span[:-3])
    lb, ub = (list(b) for b in zip(*pairs))
    kinds = [1.0] * len(pairs)

    delta = seeded(61)
    got = spawnints.spawnints(4, np.array([lb, ub, kinds]), parallel)
    with np.errstate(invalid="ignore"):
        genes = [[float(r) * s / RAND_MAX_1 + b for r, s, b in zip(row, span, low)]
                 for row in draws_of(crand, delta, 4, len(pairs), parallel)]
    assert got.dtype == np.int32
    assert got.tolist() == [[int32_of(v) for v in row] for row in genes]

    # spawnmixed, after a real column (kind 0) that keeps the result float64
    seeded(61)
    got = spawnmixed.spawnmixed(4, np.array([[0.0] + lb, [1.0] + ub, [0.0] + kinds]), parallel)
    draws = draws_of(crand, delta, 4, len(pairs) + 1, parallel)
    with np.errstate(invalid="ignore"):
        genes = [[float(r) * s / RAND_MAX_1 + b for r, s, b in zip(row[1:], span, low)]
                 for row in draws]
    want = np.array([[real_of(v) for v in row] for row in genes])
    assert got.dtype == np.float64
    np.testing.assert_array_equal(got[:, 1:], want)
    assert np.array_equal(np.signbit(got[:, 1:]), np.signbit(want))  # -0.3 gives -0.0


@pytest.mark.parametrize("module, dtype", [
    ("spawnmixed", np.int32), ("spawnints", np.int32), ("spawnreals", np.float64)])
def test_ri_no_columns(module, dtype):
    got = RI[module](4, np.zeros((3, 0)))
    assert got.shape == (4, 0) and got.dtype == dtype


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_integer_bounds_cover_every_value_and_stay_inside(module):
    F = np.array([[0.0, -3.0], [1.0, 2.0], [1, 1]])
    np.random.seed(3)
    got = RI[module](4000, F, True)
    if module == "spawnreals":
        assert ((got >= F[0]) & (got < F[1])).all()
    else:
        assert set(got[:, 0].tolist()) == {0, 1}
        assert set(got[:, 1].tolist()) == {-3, -2, -1, 0, 1, 2}


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_accepts_any_layout_and_leaves_field_unchanged(module, seeded):
    F = np.asfortranarray(np.array([[0, 2, 5], [4, 9, 5], [1, 0, 1]], dtype=np.int64))
    keep = F.copy()
    seeded(9)
    a = RI[module](6, F, True)
    seeded(9)
    b = RI[module](6, np.ascontiguousarray(F, dtype=float), True)
    assert np.array_equal(F, keep)
    assert a.tolist() == b.tolist() and a.dtype == b.dtype


def test_kind_change_only_moves_that_column(seeded):
    F = np.array([[0.0, 0.0, 0.0], [10.0, 10.0, 10.0], [0, 0, 0]])
    seeded(21)
    a = spawnmixed.spawnmixed(6, F)
    F[2, 1] = 1
    seeded(21)
    b = spawnmixed.spawnmixed(6, F)
    assert a.dtype == b.dtype == np.float64
    assert a[:, [0, 2]].tolist() == b[:, [0, 2]].tolist()
    assert (b[:, 1] == np.round(b[:, 1])).all() and not (a[:, 1] == np.round(a[:, 1])).all()


NIND_TEXT = "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)"
ROWS_TEXT = "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)"


def ri_message(module, what):
    text = {"parallel": PARALLEL_TEXT, "nind": NIND_TEXT, "field": ROWS_TEXT}[what]
    return error_message(module, text)


F3 = np.array([[0.0, 1.0], [1.0, 2.0], [0, 0]])


@pytest.mark.parametrize("module", sorted(RI))
@pytest.mark.parametrize("args, what", [
    ((3, F3, 1), "parallel"),
    ((0, F3, 0), "parallel"),             # Parallel first, before a bad Nind
    ((3, F3, np.bool_(True)), "parallel"),
    ((0, F3), "nind"),
    ((-2, F3), "nind"),
    ((False, F3), "nind"),
    ((2.0, F3), "nind"),
    ((np.int64(3), F3), "nind"),
    ((0, np.zeros((2, 3))), "nind"),       # Nind before the row count
    ((3, np.zeros((2, 3))), "field"),
    ((3, np.zeros((4, 3))), "field"),
])
def test_ri_errors(module, args, what):
    raises_message(RI[module], *args, message=ri_message(module, what))


@pytest.mark.parametrize("module", sorted(RI))
@pytest.mark.parametrize("field, error", [
    ([[0, 1], [1, 2], [0, 0]], AttributeError),  # no shape, even with a bad Nind
    (np.zeros(3), ValueError),
    (np.zeros((3, 2, 1)), ValueError),
])
def test_ri_shape_errors_come_first(module, field, error):
    with pytest.raises(error):
        RI[module](0, field)


class ShapeOnly:
    shape = (3, 2)


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_late_failure_has_drawn_the_seed(module):
    # an object with a shape but no flags passes the checks and fails after the seed draw
    np.random.seed(6)
    with pytest.raises(AttributeError):
        RI[module](2, ShapeOnly())
    after = np.random.randint(2, 2147483647)
    np.random.seed(6)
    np.random.randint(2, 2147483647)
    assert np.random.randint(2, 2147483647) == after


class Misreported(np.ndarray):
    """A 3 x 4 array whose shape claims 5 columns."""

    @property
    def shape(self):
        return (3, 5)


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_rows_shorter_than_shape_are_refused(module):
    F = np.zeros((3, 4)).view(Misreported)
    raises_message(RI[module], 2, F, message=ri_message(module, "field"), draws_nothing=False)


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_keywords_and_defaults(module, seeded):
    seeded(4)
    a = RI[module](Nind=1, FieldDR=F3, Parallel=None)
    seeded(4)
    b = RI[module](1, F3, False)
    assert a.shape == (1, 2) and a.tolist() == b.tolist()
    with pytest.raises(TypeError):
        RI[module](3)
    with pytest.raises(TypeError):
        RI[module](3, F3, False, 1)
    with pytest.raises(TypeError):
        RI[module](3, F3, Paralel=True)


def answer_and_draws(fn, *args):
    """What fn(*args) does from a fixed seed: its outcome and the generator state it leaves."""
    np.random.seed(9)
    result = outcome(fn, *args)
    state = np.random.get_state()
    return result, state[1].tolist(), state[2]


# Sizes NumPy refuses: a bool (True is an int, so it passes the Nind checks) and sizes past
# its limit. The creators hand them to NumPy as given, after their seed draw.
REFUSED_SIZES = [True, 2**63, 2**64 + 3]


@pytest.mark.parametrize("module", sorted(RI))
@pytest.mark.parametrize("Nind", REFUSED_SIZES)
def test_ri_nind_goes_to_numpy_as_given(module, Nind):
    def numpy_itself(Nind, F):
        np.random.randint(2, 2147483647)
        return np.empty((Nind, F.shape[1]), float)

    got = answer_and_draws(RI[module], Nind, F3)
    assert got[0][0] == "raised"
    assert got == answer_and_draws(numpy_itself, Nind, F3)


@pytest.mark.parametrize("module", sorted(RI))
def test_ri_nind_beyond_int32(module):
    raises_message(RI[module], 2**31, np.zeros((3, 0)), kind=OverflowError,
                   message="value too large to convert to int", draws_nothing=False)


# --- draw without replacement -------------------------------------------------------------

def wrap32(x):
    """x as a 32-bit signed integer (two's complement wrap-around)."""
    return (x + 2**31) % 2**32 - 2**31


def reference_orders(crand, delta, Nind, Lind, Lb, Ub, parallel):
    """Rows by the swap-map draw: k = rand() % r, hand out a[k], a[k] = a[r - 1]."""
    n = wrap32(Ub - Lb + 1)
    rows = []
    if not parallel:
        crand.srand(delta)
    for i in range(Nind):
        if parallel:
            crand.srand(delta + i)
        flags, r, row = {}, n, []
        for _ in range(Lind):
            k = crand.rand() % r
            row.append(wrap32(Lb + flags.get(k, k)))
            flags[k] = flags.get(r - 1, r - 1)
            r = r - 1 if r != 1 else n
            if r == n:
                flags = {}
        rows.append(row)
    return rows


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("Lind, Lb, Ub", [
    (6, 1, 6),          # full permutations
    (4, -3, 20),
    (1, 7, 7),
    (5, 0, 10_000_000),  # wide pool, few genes
])
def test_orders_from_draw(Lind, Lb, Ub, parallel, seeded, crand):
    F = np.array([[Lb] * Lind, [Ub] * Lind, [1] * Lind])
    delta = seeded(17)
    got = spawnorders.spawnorders(9, F, parallel)
    if not parallel:  # one number per gene from the process-wide generator
        assert crand.rand() == crand.seq(delta, 9 * Lind + 1)[-1]
    assert got.dtype == np.int32 and got.shape == (9, Lind)
    assert got.tolist() == reference_orders(crand, delta, 9, Lind, Lb, Ub, parallel)
    for row in got.tolist():
        assert len(set(row)) == Lind and all(Lb <= v <= Ub for v in row)


def test_orders_pool_past_2_29_values(seeded, crand):
    # the swap map of 2^29 + 7 values takes more than 2^31 bytes (serially one 2 GiB map)
    F = np.array([[-5] * 4, [2**29 + 1] * 4, [1] * 4])
    delta = seeded(29)
    got = spawnorders.spawnorders(3, F)
    assert got.tolist() == reference_orders(crand, delta, 3, 4, -5, 2**29 + 1, False)


@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("Lind, Lb, Ub", [
    (2, 2**31 - 1, -2**31),      # Ub - Lb + 1 wraps to a pool of 2
    (3, 2**31 - 3, -2**31 + 1),  # and to a pool of 5
])
def test_orders_pool_size_wraps_in_32_bits(Lind, Lb, Ub, parallel, seeded, crand):
    # a range that passes the 32-bit size check is drawn from that 32-bit pool
    F = np.array([[Lb] * Lind, [Ub] * Lind, [1] * Lind])
    delta = seeded(23)
    got = spawnorders.spawnorders(4, F, parallel)
    assert got.tolist() == reference_orders(crand, delta, 4, Lind, Lb, Ub, parallel)


@pytest.mark.parametrize("lb, ub, values", [(0.7, 5.9, range(0, 6)), (-0.5, 3.2, range(0, 4))])
def test_orders_truncates_bounds(lb, ub, values):
    L = len(values)
    got = spawnorders.spawnorders(20, np.array([[lb] * L, [ub] * L, [1] * L]))
    for row in got.tolist():
        assert sorted(row) == list(values)


@pytest.mark.parametrize("Nind, rows", [(3.9, 3), (True, 1), (np.float32(2.5), 2), (np.int64(4), 4)])
def test_orders_nind_converted(Nind, rows):
    assert spawnorders.spawnorders(Nind, np.array([[0] * 2, [5] * 2, [1] * 2])).shape == (rows, 2)


P3 = np.array([[1, 1, 1], [5, 5, 5], [1, 1, 1]])


def orders_message(what):
    return error_message("spawnorders", {
        "nind": NIND_TEXT,
        "syntax": "Invalid syntax of FieldDR. (FieldDR的格式错误。)",
        "rows": ROWS_TEXT,
        "lind": "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
                "(编码长度Lind必须不大于Ub - Lb + 1，详见help(spawnorders)。)",
        "parallel": PARALLEL_TEXT,
    }[what])


@pytest.mark.parametrize("args, what", [
    ((0.5, P3), "nind"),
    ((-1, P3, 1), "nind"),
    ((3, np.array([[1, 1, 2], [5, 5, 5], [1, 1, 1]])), "syntax"),
    ((3, np.array([[1, 1, 1], [5, 4, 5], [1, 1, 1]])), "syntax"),
    ((3, np.array([[np.nan] * 2, [5] * 2, [1] * 2])), "syntax"),
    ((3, np.array([[1, 1, 1], [5, 5, 5], [1, 1, 1], [0, 0, 0]])), "rows"),
    ((3, np.array([[1, 1], [5, 5]]), 7), "rows"),
    ((3, np.array([[1] * 6, [5] * 6, [1] * 6])), "lind"),
    ((3, np.array([[5] * 2, [3] * 2, [1] * 2])), "lind"),
    ((3, np.array([[-2.0**31] * 2, [2.0**31 - 1] * 2, [1] * 2])), "lind"),  # 2^32 values
    ((3, np.array([[0] * 2, [2.0**31 - 1] * 2, [1] * 2])), "lind"),         # 2^31 values
    ((3, np.array([[1, 1, 1], [5, 5, 5], [7, 0, -3]]), 1), "parallel"),
])
def test_orders_errors(args, what):
    raises_message(spawnorders.spawnorders, *args, message=orders_message(what))


@pytest.mark.parametrize("args, error, text", [
    (("3", P3), TypeError, "an integer is required"),
    ((None, P3), TypeError, "an integer is required"),
    ((2**31, P3), OverflowError, "value too large to convert to int"),
    ((3, np.array([[1, 1, 1]])), IndexError, None),
    ((3, np.zeros((3, 0))), IndexError, None),
    ((3, np.array([1, 1, 1])), IndexError, None),
    ((3, np.array([[1] * 2, [np.inf] * 2, [1] * 2])), OverflowError, None),
    ((3, np.array([[1] * 2, [2.0**31] * 2, [1] * 2])), OverflowError,
     "value too large to convert to int"),
])
def test_orders_host_errors(args, error, text):
    with pytest.raises(error) as e:
        spawnorders.spawnorders(*args)
    if text is not None:
        assert str(e.value) == text


@pytest.mark.parametrize("shape", [(4, 2, 2), (2, 3, 1), (4, 3, 0)])
@pytest.mark.parametrize("parallel", [False, 1])
def test_orders_rows_of_a_longer_shape(shape, parallel):
    # rows and columns are the shape's first two entries: the row count gets the module's
    # message, ahead of the Parallel check
    raises_message(spawnorders.spawnorders, 3, np.ones(shape), parallel,
                   message=orders_message("rows"))


def test_orders_three_rows_of_a_longer_shape_fail_on_the_bounds():
    # FieldDR[0, 0] is then an array, which the host's integer conversion refuses
    F = np.ones((3, 2, 2))
    assert outcome(spawnorders.spawnorders, 3, F) == outcome(int, F[0, 0])


def test_orders_out_of_memory_raises(tmp_path):
    # a pool of 2^31 - 1 values needs an 8 GiB swap map; under a 2 GiB address-space limit the
    # allocation fails, in both modes, as MemoryError
    code = (
        "import resource, numpy as np\n"
        "from orvalin.core import spawnorders\n"
        "F = np.array([[0] * 2, [2**31 - 2] * 2, [1] * 2])\n"
        "soft, hard = resource.getrlimit(resource.RLIMIT_AS)\n"
        "resource.setrlimit(resource.RLIMIT_AS, (6 * 2**30, hard))\n"
        "for par in (False, True):\n"
        "    try:\n"
        "        spawnorders.spawnorders(2, F, par)\n"
        "        print('filled')\n"
        "    except MemoryError:\n"
        "        print('MemoryError')\n"
    )
    _, out, err = run_child(code, env={"OMP_NUM_THREADS": "2", "OPENBLAS_NUM_THREADS": "1"})
    assert out.split() == ["MemoryError", "MemoryError"], err


# --- spawnbits and spawnpop ------------------------------------------------------------------

BITS_NIND = "error in spawnbits: Nind must be a int number > 0. (种群个体数Nind必须是大于0的int类型数。)"
BITS_LIND = "error in spawnbits: Lind must be a int number > 0. (染色体长度Lind必须是大于0的int类型数。)"


@pytest.mark.parametrize("args", [(4, 6), (4, 6, "anything"), (1, 3, None)])
def test_bits_from_numpy(args):
    np.random.seed(5)
    want = np.random.randint(2, size=(int(args[0]), args[1]))
    np.random.seed(5)
    got = spawnbits.spawnbits(*args)
    assert got.dtype == np.int_ and got.tolist() == want.tolist()


@pytest.mark.parametrize("Nind, Lind", [
    (True, 3), (3, True), (True, True), (2**63, 3), (3, 2**64 + 3),
])
def test_bits_sizes_go_to_numpy_as_given(Nind, Lind):
    def numpy_itself(Nind, Lind):
        return np.random.randint(2, size=(Nind, Lind))

    got = answer_and_draws(spawnbits.spawnbits, Nind, Lind)
    assert got[0][0] == "raised"
    assert got == answer_and_draws(numpy_itself, Nind, Lind)


@pytest.mark.parametrize("args, message", [
    ((3, 0), BITS_LIND),
    ((0, 0), BITS_NIND),
    ((2.0, 4), BITS_NIND),
    ((np.int64(2), 4), BITS_NIND),
    ((2, 4.0), BITS_LIND),
    ((2, -1), BITS_LIND),
])
def test_bits_errors(args, message):
    raises_message(spawnbits.spawnbits, *args, message=message)


POP_PARALLEL = error_message("spawnpop", PARALLEL_TEXT)
POP_NIND = error_message("spawnpop", NIND_TEXT)
POP_ENCODING = "error in spawnpop: Encoding must be BG,RIorP. (种群染色体编码方式必须为BG,RI或P。)"

FIELD_D = np.array([[3, 4, 5], [0, 0, 0], [1, 1, 1], [0, 0, 0], [0, 0, 0], [1, 1, 1],
                    [1, 1, 1], [0, 0, 0]], dtype=float)


@pytest.mark.parametrize("encoding, field, parallel, direct", [
    ("BG", FIELD_D, True, lambda: spawnbits.spawnbits(5, 12)),
    ("BG", np.array([[10.2, 10.5], [7, 7]]), None, lambda: spawnbits.spawnbits(5, 20)),
    ("RI", F3, True, lambda: spawnmixed.spawnmixed(5, F3, True)),
    ("RI", F3, None, lambda: spawnmixed.spawnmixed(5, F3, False)),
    ("RI", np.array([[0, 1], [3, 4], [1, 1]]), False,
     lambda: spawnmixed.spawnmixed(5, np.array([[0, 1], [3, 4], [1, 1]]))),
    ("P", P3, True, lambda: spawnorders.spawnorders(5, P3, True)),
    ("P", P3, None, lambda: spawnorders.spawnorders(5, P3, False)),
])
def test_pop_forwards(encoding, field, parallel, direct):
    np.random.seed(12)
    got = spawnpop.spawnpop(encoding, 5, field, parallel)
    np.random.seed(12)
    want = direct()
    assert got.dtype == want.dtype and got.tolist() == want.tolist()


@pytest.mark.parametrize("args, error, message", [
    (("RI", 3, F3, 0), RuntimeError, POP_PARALLEL),
    (("XX", 0, F3, 0), RuntimeError, POP_PARALLEL),
    (("XX", 0, F3), RuntimeError, POP_NIND),
    (("P", 3.0, P3), RuntimeError, POP_NIND),
    (("P", np.int32(3), P3), RuntimeError, POP_NIND),
    (("bg", 3, FIELD_D), RuntimeError, POP_ENCODING),
    ((None, 3, FIELD_D), RuntimeError, POP_ENCODING),
    (("BG", 3, np.zeros((2, 3))), RuntimeError, BITS_LIND),
    (("RI", 3, np.zeros((2, 3))), RuntimeError, ri_message("spawnmixed", "field")),
    (("P", 3, np.array([[1, 2], [5, 5], [1, 1]])), RuntimeError, orders_message("syntax")),
])
def test_pop_errors(args, error, message):
    raises_message(spawnpop.spawnpop, *args, kind=error, message=message)


@pytest.mark.parametrize("Nind", REFUSED_SIZES)
@pytest.mark.parametrize("encoding, field, direct", [
    ("BG", FIELD_D, lambda Nind: spawnbits.spawnbits(Nind, 12)),
    ("RI", F3, lambda Nind: spawnmixed.spawnmixed(Nind, F3)),
    ("P", P3, lambda Nind: spawnorders.spawnorders(Nind, P3)),
])
def test_pop_hands_nind_over_as_given(encoding, field, direct, Nind):
    # the creator's own answer: NumPy's refusal for "BG" and "RI"; spawnorders takes True as 1
    # row and refuses the large sizes as C ints
    got = answer_and_draws(spawnpop.spawnpop, encoding, Nind, field)
    assert got == answer_and_draws(direct, Nind)
    if encoding == "P" and Nind is True:
        assert got[0][0] == "returned" and len(got[0][2]) == 1
    else:
        assert got[0][0] == "raised"


def test_pop_imports_its_creators():
    assert spawnpop.spawnbits is spawnbits.spawnbits
    assert spawnpop.spawnmixed is spawnmixed.spawnmixed
    assert spawnpop.spawnorders is spawnorders.spawnorders
    assert spawnpop.np is np
    with pytest.raises(TypeError):
        spawnpop.spawnpop("RI", 3)


@pytest.mark.parametrize("missing, named", [
    (["spawnbits"], "spawnbits"),
    (["spawnorders"], "spawnorders"),
    (["spawnmixed", "spawnorders"], "spawnmixed"),  # imported in the order bits, mixed, orders
])
def test_pop_import_fails_without_a_creator(missing, named):
    code = "import sys, types\n"
    for name in missing:  # a creator module that lacks its function
        code += f"sys.modules['orvalin.core.{name}'] = types.ModuleType('{name}')\n"
    code += (
        "try:\n"
        "    import orvalin.core.spawnpop\n"
        "except ImportError as e:\n"
        "    print(type(e).__name__, e, sep='|')\n"
    )
    _, out, err = run_child(code)
    assert out.strip() == f"ImportError|cannot import name {named}", err


def test_pop_calls_the_creator_bound_in_its_globals(monkeypatch):
    monkeypatch.setattr(spawnpop, "spawnorders", lambda *a: ("called", a))
    assert spawnpop.spawnpop("P", 2, P3) == ("called", (2, P3, False))


def test_usage_texts():
    for f in (spawnmixed.spawnmixed, spawnints.spawnints, spawnreals.spawnreals,
              spawnorders.spawnorders, spawnbits.spawnbits, spawnpop.spawnpop):
        assert f.__doc__.startswith(f.__name__ + " : ")
        assert f.__doc__.endswith("Core version: 2.7")


# ---- FieldDR read through NumPy's C API against its Python methods ----

class Plain(np.ndarray):
    """A subclass that changes nothing: the creators call its own flags, rows and astype, so
    its results are those of the Python route for the same matrix."""


def _with_warnings(fn, *args):
    import warnings
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = outcome(fn, *args)
    return result, [(w.category, str(w.message)) for w in caught]


_RI = np.array([[-2.0, 0.0, 1.5, -3.0], [3.0, 1.0, 7.25, 3.0], [0.0, 1.0, 1.7, 0.9]])
FIELD_FORMS = {
    "float64": _RI,
    "Fortran order": np.asfortranarray(_RI),
    "column view": np.hstack([_RI, _RI])[:, ::2],
    "float32": _RI.astype(np.float32),
    "int32": _RI.astype(np.int32),
    "big-endian": _RI.astype(">f8"),
    "object": _RI.astype(object),
    "NaN kind": np.array([[0.0, 1.0], [1.0, 5.0], [np.nan, 1.0]]),  # int32 cast warns
}


@pytest.mark.parametrize("form", list(FIELD_FORMS))
@pytest.mark.parametrize("creator", [spawnmixed.spawnmixed, spawnints.spawnints,
                                     spawnreals.spawnreals])
def test_ri_creators_read_fielddr_as_its_methods_do(creator, form):
    F = FIELD_FORMS[form]
    np.random.seed(83)
    got = _with_warnings(creator, 5, F)
    np.random.seed(83)
    want = _with_warnings(creator, 5, F.view(Plain))
    assert got == want


_P = np.array([[3.0] * 4, [9.0] * 4, [1.0] * 4])
ORDER_FORMS = {
    "float64": _P,
    "int64": _P.astype(np.int64),
    "int32": _P.astype(np.int32),
    "negative stride": _P[:, ::-1],
    "fractional bounds": _P + 0.75,
    "negative fractional bounds": _P - 5.75,
    "uneven row 1": np.array([[3.0] * 4, [9.0, 9.0, 8.0, 9.0], [1.0] * 4]),
    "NaN bound": np.array([[np.nan] * 4, [9.0] * 4, [1.0] * 4]),
    "four rows": np.vstack([_P, _P[:1]]),
    "bound beyond 32 bits": np.array([[0] * 4, [2**40] * 4, [1] * 4], dtype=np.int64),
    "infinite bound": np.array([[0.0] * 4, [np.inf] * 4, [1.0] * 4]),
    "bound of 2^31": np.array([[0.0] * 4, [2.0**31] * 4, [1.0] * 4]),
    "one row": _P[:1],
    "no columns": np.zeros((3, 0)),
}


@pytest.mark.parametrize("form", list(ORDER_FORMS))
def test_spawnorders_reads_fielddr_as_indexing_does(form):
    F = ORDER_FORMS[form]
    np.random.seed(89)
    got = outcome(spawnorders.spawnorders, 4, F)
    np.random.seed(89)
    want = outcome(spawnorders.spawnorders, 4, F.view(Plain))
    assert got == want
