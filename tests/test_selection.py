"""Selection operators: picks recomputed from randDelta and the C library's rand (wheelpick,
spokepick, tour, eliteduel, rankclone, pairsurvive, fillpick, permpick, bestclone, blindpick)."""
import ctypes

import numpy as np
import pytest

from orvalin.core import eliteduel, pairsurvive, rankclone, spokepick, tour, wheelpick
from orvalin.core.bestclone import bestclone
from orvalin.core.blindpick import blindpick
from orvalin.core.fillpick import fillpick
from orvalin.core.permpick import permpick

from helpers import col, header_probe, outcome, raises_message, selection_messages, strided

OPS = {
    "wheelpick": wheelpick.wheelpick,
    "spokepick": spokepick.spokepick,
    "tour": tour.tour,
    "eliteduel": eliteduel.eliteduel,
    "rankclone": rankclone.rankclone,
    "pairsurvive": pairsurvive.pairsurvive,
}
WITH_PARALLEL = ["wheelpick", "spokepick", "tour", "eliteduel", "pairsurvive"]
WITH_EMPTY_CHECK = ["wheelpick", "spokepick", "tour", "eliteduel", "rankclone"]


def msg(mod, key):
    return selection_messages(mod)[key]


# ---- expected values from the formulas ----

def first_reaching(cumfit, pos):
    for j, c in enumerate(cumfit):
        if c >= pos:
            return j
    return len(cumfit) - 1  # no running sum reaches the position: the last index


def draws(crand, delta, n, parallel):
    """The rand() value behind each of n single-draw picks."""
    if parallel:
        return [crand.seq(delta + i, 1)[0] for i in range(n)]
    return crand.seq(delta, n)


def running_sums(fit):
    with np.errstate(invalid="ignore"):
        return np.cumsum(fit).astype(np.float64).tolist()


def wheel_expected(fit, nsel, delta, crand, parallel):
    cumfit = running_sums(fit)
    total = cumfit[-1]
    return [first_reaching(cumfit, r * total / 2**31) for r in draws(crand, delta, nsel, parallel)]


def spoke_expected(fit, nsel, delta, crand):
    cumfit = running_sums(fit)
    d = cumfit[-1] / nsel
    trial1 = crand.seq(delta, 1)[0] * d / 2**31
    return [first_reaching(cumfit, i * d + trial1) for i in range(nsel)]


def tour_expected(fit, nsel, size, delta, crand, parallel, elite=False):
    fit = [float(x) for x in np.asarray(fit, dtype=np.float64).ravel()]
    n = len(fit)
    k = max(size, 1)
    picks = []
    for i in range(nsel):
        rs = crand.seq(delta + i, k) if parallel else None
        if not parallel:
            if i == 0:
                crand.srand(delta)
            rs = [crand.rand() for _ in range(k)]
        best = rs[0] % n
        for r in rs[1:]:
            if fit[r % n] > fit[best]:
                best = r % n
        picks.append(best)
    if elite:
        top = 0
        for k in range(1, n):
            if fit[k] > fit[top]:
                top = k
        if top not in picks:
            pos = 0
            for p in range(1, nsel):
                if fit[picks[p]] > fit[picks[pos]]:
                    pos = p
            picks[pos] = top
    return picks


def shuffled(values, delta, crand):
    v = list(values)
    rs = crand.seq(delta, len(v))
    for i in range(len(v)):
        j = i + rs[i] % (len(v) - i)
        v[i], v[j] = v[j], v[i]
    return v


# ---- the shared calling convention ----

BAD_CALLS = [
    # (args, message key): check order Parallel, FitnV_N, Nsel
    ((5, 2, None, 1), "parallel"),
    ((5, 2, None, "yes"), "parallel"),
    ((0, 0, None, 0), "parallel"),
    ((0, 2), "int"),
    ((-1, 2), "int"),
    ((False, 2), "int"),
    ((0, 0), "int"),
    ((np.int64(5), 2), "type"),
    ((2.5, 2), "type"),
    (([[1.0], [2.0]], 2), "type"),
    ((np.ones(5), 2), "shape"),
    ((np.ones((5, 2)), 2), "shape"),
    ((np.ones((5, 1, 1)), 2), "shape"),
    ((np.ones((0, 1)), 0), "nsel"),
    ((5, 0), "nsel"),
    ((5, 2.0), "nsel"),
    ((5, None), "nsel"),
    ((5, np.int32(2)), "nsel"),
]


# rankclone has no Parallel parameter: the four-argument calls go to the other operators
CHECK_ORDER = [(mod, args, key) for args, key in BAD_CALLS for mod in OPS
               if len(args) < 4 or mod in WITH_PARALLEL]


@pytest.mark.parametrize("mod,args,key", CHECK_ORDER)
def test_messages_in_check_order(mod, args, key):
    raises_message(OPS[mod], *args, message=msg(mod, key))


@pytest.mark.parametrize("args", [args for args, key in BAD_CALLS if len(args) == 4])
def test_rankclone_fourth_argument_is_unchecked(args, seeded):
    seeded(61)
    four = outcome(rankclone.rankclone, *args)
    seeded(61)
    assert four == outcome(rankclone.rankclone, *args[:3])


@pytest.mark.parametrize("mod", WITH_EMPTY_CHECK)
def test_empty_fitness_column_is_rejected_before_the_seed(mod):
    raises_message(OPS[mod], np.ones((0, 1)), 3, message=msg(mod, "empty"))


@pytest.mark.parametrize("mod", list(OPS))
def test_argument_parsing(mod):
    f = OPS[mod]
    with pytest.raises(TypeError):
        f(5)
    with pytest.raises(TypeError):
        f(5, 2, None, None, None)
    with pytest.raises(TypeError):
        f(5, 2, bogus=1)
    np.random.seed(1)
    by_keyword = f(FitnV_N=6, Nsel=3)
    np.random.seed(1)
    assert np.array_equal(by_keyword, f(6, 3))


@pytest.mark.parametrize("mod", list(OPS))
def test_true_passes_the_int_tests(mod):
    if mod in ("rankclone", "pairsurvive"):
        # rankclone only slices and counts with Nsel; pairsurvive with one block returns
        # np.arange(Nsel) at once
        assert OPS[mod](1, True).tolist() == [0]
    with pytest.raises(TypeError):                      # FitnV_N True goes on to NumPy as a size
        OPS[mod](True, 2)


def assert_seed_drawn(seed, drawn):
    """Since numpy.random.seed(seed), NumPy's global generator gave the seed draw, or nothing."""
    after = np.random.randint(2, 2147483647)
    fresh = np.random.RandomState(seed)
    if drawn:
        fresh.randint(2, 2147483647)
    assert after == fresh.randint(2, 2147483647)


def numpy_refusal(make):
    """What NumPy itself raises for make(): (type, text)."""
    with pytest.raises(Exception) as e:
        make()
    return type(e.value), str(e.value)


def empty(n):
    return lambda: np.empty(n, dtype=np.int32)


def blocks(fit, nsel, subpop):
    return lambda: fit.reshape((nsel, subpop), order="F")


@pytest.mark.parametrize("mod,args,refused_by_numpy,drawn", [
    # the result array, np.empty(Nsel, int32): after the seed for the wheel and the spokes...
    ("wheelpick", (1, True), empty(True), True),
    ("spokepick", (3, True), empty(True), True),
    ("wheelpick", (5, 2**63), empty(2**63), True),
    ("spokepick", (5, 2**64 + 1), empty(2**64 + 1), True),
    # ... before it for the tournaments
    ("tour", (3, True), empty(True), False),
    ("eliteduel", (3, True, 2, True), empty(True), False),
    ("tour", (3, 2**63), empty(2**63), False),
    ("eliteduel", (3, 2**70), empty(2**70), False),
    # pairsurvive cuts its blocks, FitnV.reshape((Nsel, SUBPOP), order="F"), before the seed
    ("pairsurvive", (4, True), blocks(np.ones((4, 1)), True, 4), False),
    ("pairsurvive", (np.ones((0, 1)), 2**63), blocks(np.ones((0, 1)), 2**63, 0), False),
    # FitnV_N True: np.ones((FitnV_N, 1)) in the first check
    ("wheelpick", (True, 2), lambda: np.ones((True, 1)), False),
    ("pairsurvive", (True, 1), lambda: np.ones((True, 1)), False),
], ids=["wheel-True", "spoke-True", "wheel-2**63", "spoke-2**64+1", "tour-True", "elite-True",
        "tour-2**63", "elite-2**70", "pair-True", "pair-2**63", "wheel-FitnV_N-True",
        "pair-FitnV_N-True"])
def test_sizes_reach_numpy_as_given(mod, args, refused_by_numpy, drawn):
    kind, text = numpy_refusal(refused_by_numpy)
    np.random.seed(67)
    with pytest.raises(kind) as e:
        OPS[mod](*args)
    assert str(e.value) == text
    assert_seed_drawn(67, drawn)


@pytest.mark.parametrize("fit,nsel,drawn", [
    # Nsel reaches the shuffle as a 32-bit count after the seed...
    (3, 2**31, True),
    (3, 2**31 + 2, True),
    (col(4, 1, 2), 2**31, True),
    # ... unless the picks missing after one pass of the ranking (Nsel - N) overflow first
    (3, 2**31 + 3, False),
    (5, 2**63 + 5, False),
])
def test_rankclone_counts_beyond_32_bits(fit, nsel, drawn):
    np.random.seed(71)
    with pytest.raises(OverflowError) as e:
        rankclone.rankclone(fit, nsel)
    assert str(e.value) == "value too large to convert to int"
    assert_seed_drawn(71, drawn)


@pytest.mark.parametrize("mod", list(OPS))
def test_result_dtype_and_caller_array_untouched(mod):
    base = np.array([[4, 1], [2, 7], [9, 3], [1, 5]], dtype=np.int64)
    fit = base[:, 1:]  # non-contiguous int64 column
    out = OPS[mod](fit, 2)
    assert out.dtype == np.int32 and out.shape == (2,)
    assert out.flags.c_contiguous
    assert base.tolist() == [[4, 1], [2, 7], [9, 3], [1, 5]]


# ---- wheelpick ----

WHEEL_CASES = [
    (col(1, 2, 3, 4), 20),
    (col(0, 0, 5), 8),
    (col(0, 0, 0), 4),
    (col(3, -2, 1), 6),                 # running sums 3, 1, 2: always index 0
    (col(-1, 4, -2, 3, 0.5), 30),        # falling sums: the scan, not the bisection
    (col(2, 0, 0, 2), 30),               # equal running sums: the lowest index
    (col(1e-300, 1e300), 5),
    (col(1, 2, dtype=np.int32), 10),
    (col(True, False, True, dtype=np.bool_), 10),
    (col(0.1, 0.7, 0.2, dtype=np.float32), 10),
    (np.random.RandomState(0).rand(1000, 1), 500),
    (np.random.RandomState(1).randn(300, 1), 200),
    # non-decreasing sums of other shapes: negative start, heavy tail, long runs of zeros, ties
    (col(-1, 0, 2, 3, 5, 0, 0, 1), 40),
    (np.random.RandomState(6).pareto(0.5, (500, 1)), 400),
    (np.r_[np.zeros(300), [1.0], np.zeros(300), [2.0]].reshape(-1, 1), 50),
    (np.random.RandomState(7).randint(0, 3, (200, 1)), 300),
    # no running sum may reach the position: every entry is still written (last index)
    (col(-1), 4),
    (col(-1, -2, -3), 6),
    (col(1, np.nan, 2), 4),
    (col(1, np.inf), 4),
    (col(np.inf, -np.inf), 4),
    # buckets of exactly four equal sums (counted) and of five (bisected); four sums at the
    # front with positions past them, so the count starts before its bucket near the end
    (np.tile([1.0, 0, 0, 0], 50).reshape(-1, 1), 300),
    (np.tile([1.0, 0, 0, 0, 0], 40).reshape(-1, 1), 300),
    (col(0, 0, 0, 0, 1), 60),
    (col(1, 1, 1, 1), 40),
    (col(1, 1, 1, 1, 1e-9), 40),
    (np.r_[np.ones(10), [10.0], np.full(100, 0.01)].reshape(-1, 1), 1000),  # a full last bucket
]


@pytest.mark.filterwarnings("ignore:invalid value encountered:RuntimeWarning")  # inf - inf
@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fit,nsel", WHEEL_CASES)
def test_wheelpick_picks(fit, nsel, parallel, seeded, crand):
    delta = seeded(7)
    out = wheelpick.wheelpick(fit, nsel, None, parallel)
    assert out.dtype == np.int32
    assert out.tolist() == wheel_expected(fit, nsel, delta, crand, parallel)


@pytest.mark.parametrize("fit", [
    np.random.RandomState(12).rand(100000, 1),
    np.random.RandomState(13).pareto(1.0, (100000, 1)),       # buckets of many sums
    np.random.RandomState(14).randint(0, 2, (100000, 1)),     # runs of equal sums
])
def test_wheelpick_large_sorted_sums(fit, seeded, crand):
    # non-decreasing sums: the first reaching index is NumPy's left insertion point
    delta = seeded(43)
    out = wheelpick.wheelpick(fit, 20000)
    cumfit = np.array(running_sums(fit))
    pos = np.array(crand.seq(delta, 20000), dtype=float) * cumfit[-1] / 2**31
    expected = np.minimum(np.searchsorted(cumfit, pos, side="left"), len(cumfit) - 1)
    assert out.tolist() == expected.tolist()


def test_wheelpick_int_population(seeded, crand):
    delta = seeded(11)
    out = wheelpick.wheelpick(5, 40)
    assert out.tolist() == wheel_expected(np.ones((5, 1)), 40, delta, crand, False)
    assert wheelpick.wheelpick(1, 4).tolist() == [0, 0, 0, 0]


def test_wheelpick_serial_leaves_c_generator_advanced(seeded, crand):
    delta = seeded(5)
    wheelpick.wheelpick(4, 6)
    assert crand.rand() == crand.seq(delta, 7)[6]


# ---- spokepick ----

SPOKE_CASES = [
    (col(1, 3), 4),
    (col(1, 2, 3, 4), 25),
    (col(0, 0, 5), 6),
    (col(0, 0, 0), 3),
    (col(3, -2, 1), 7),
    (col(-1, 4, -2, 3, 0.5), 9),
    (col(5, 0, 0, 1), 12),
    (col(1, 2, dtype=np.int32), 10),
    (np.random.RandomState(2).rand(2000, 1), 1500),
    (np.random.RandomState(3).rand(50, 1), 4000),
    # pointers no running sum reaches: every entry still written (last index)
    (col(-1), 3),
    (col(2, -5), 4),
    (col(1, np.nan, 2), 4),
    (col(1, np.inf), 4),
]


@pytest.mark.parametrize("fit,nsel", SPOKE_CASES)
def test_spokepick_picks_in_both_modes(fit, nsel, seeded, crand):
    delta = seeded(13)
    expected = spoke_expected(fit, nsel, delta, crand)
    for parallel in (False, True):
        seeded(13)
        out = spokepick.spokepick(fit, nsel, None, parallel)
        assert out.dtype == np.int32
        assert out.tolist() == expected


def test_spokepick_int_population_and_order(seeded, crand):
    delta = seeded(17)
    r = crand.seq(delta, 1)[0]
    expected = list(range(4)) if r else [0, 0, 1, 2]
    assert spokepick.spokepick(4, 4).tolist() == expected
    seeded(17)
    assert spokepick.spokepick(4, 4, None, None).tolist() == expected
    out = spokepick.spokepick(np.random.RandomState(4).rand(30, 1), 200)
    assert np.all(np.diff(out) >= 0)
    # one draw in the calling thread, in both modes
    delta = seeded(19)
    spokepick.spokepick(3, 5, None, True)
    assert crand.rand() == crand.seq(delta, 2)[1]


# ---- tour and eliteduel ----

TOUR_CASES = [
    (4, 3, None),
    (4, 3, 1),
    (col(1, 5, 3, 9), 12, 3),
    (col(1, 5, 3, 9), 12, 4),            # Tour equal to Nind stays
    (col(2, 2, 2, 7, 2), 10, 3),
    (col(1, np.nan, 3), 9, 3),           # a NaN competitor never wins
    (col(np.nan, 1, 3), 9, 2),
    (col(1, 2, 3), 10, 0),               # Tour of 0 or below: one draw per pick
    (col(1, 2, 3), 10, -3),
    (col(4, 1, dtype=np.int32), 6, 2),
    (np.random.RandomState(5).rand(400, 1), 300, 5),
    # ties, NaN, signed zeros and infinities in every pattern: the first drawn of the greatest
    # stays, a later 0.0 does not beat -0.0, NaN never wins
    (np.random.RandomState(15).choice([0.0, -0.0, 1.0, np.nan, np.inf, -np.inf], (300, 1)),
     400, 2),
    (np.random.RandomState(16).choice([0.0, -0.0, 1.0, np.nan, np.inf, -np.inf], (300, 1)),
     400, 5),
    (col(np.nan, np.nan, np.nan), 9, 3),
]


@pytest.mark.parametrize("elite", [False, True])
@pytest.mark.parametrize("parallel", [False, True])
@pytest.mark.parametrize("fit,nsel,size", TOUR_CASES)
def test_tournament_picks(fit, nsel, size, parallel, elite, seeded, crand):
    op = eliteduel.eliteduel if elite else tour.tour
    delta = seeded(23)
    out = op(fit, nsel, size, parallel)
    fitness = np.ones((fit, 1)) if isinstance(fit, int) else fit
    k = 2 if size is None else size
    assert out.dtype == np.int32
    assert out.tolist() == tour_expected(fitness, nsel, k, delta, crand, parallel, elite)


@pytest.mark.parametrize("N", [7, 65537, 1048573])
def test_tour_entrants_of_large_populations(N, seeded, crand):
    # equal fitness: each pick is its first entrant, rand() % N
    delta = seeded(47)
    out = tour.tour(N, 500, 1)
    assert out.tolist() == [r % N for r in crand.seq(delta, 500)]


MODULO_PROBE = r"""
#include "_family_tournament.hpp"
extern "C" void p_mod(long long N, const int* r, long long n, long long* out) {
    const tournament::Modulo mod(N);
    for (long long k = 0; k < n; ++k) out[k] = mod(r[k]);
}
"""


def test_tournament_remainders_by_multiplication(tmp_path):
    p_mod = header_probe(tmp_path, MODULO_PROBE, "_family_tournament.hpp").p_mod
    p_mod.argtypes = [ctypes.c_longlong, ctypes.c_void_p, ctypes.c_longlong, ctypes.c_void_p]
    rs = np.r_[[0, 1, 2, 3, 2**30, 2**31 - 2, 2**31 - 1],
               np.random.RandomState(17).randint(0, 2**31, 2000)].astype(np.int32)
    out = np.empty(len(rs), dtype=np.int64)
    for N in [1, 2, 3, 7, 10, 641, 65537, 6700417, 2**31 - 1, 2**31, 2**31 + 1, 3 * 2**30 + 7,
              2**32 - 1, 2**32, 2**32 + 1, 2**40 + 3]:
        p_mod(N, rs.ctypes.data, len(rs), out.ctypes.data)
        assert out.tolist() == [int(r) % N for r in rs], N


@pytest.mark.parametrize("size,same_as", [(10, 2), (2.9, 2), ("3", 3), (None, 2), (3.0, 3)])
def test_tour_size_conversion(size, same_as, seeded):
    fit = col(1, 5, 3)
    seeded(29)
    a = tour.tour(fit, 7, size)
    seeded(29)
    assert a.tolist() == tour.tour(fit, 7, same_as).tolist()


def test_tour_size_not_a_number_draws_nothing():
    np.random.seed(31)
    with pytest.raises(ValueError):
        tour.tour(col(1, 2), 3, "three")
    assert np.random.randint(2, 2147483647) == np.random.RandomState(31).randint(2, 2147483647)


def test_tour_serial_draw_count(seeded, crand):
    delta = seeded(37)
    tour.tour(col(1, 2, 3), 4, 3)
    assert crand.rand() == crand.seq(delta, 13)[12]


@pytest.mark.parametrize("fit,expected", [
    (col(1, 5, 3, 9), [3]),
    (4, [0]),
    (col(np.nan, 2, 2), [0]),                  # NaN in row 0 is never replaced
])
def test_eliteduel_single_pick_is_the_best(fit, expected):
    assert eliteduel.eliteduel(fit, 1).tolist() == expected


# ---- rankclone ----

@pytest.mark.parametrize("fit,nsel,ranked", [
    (5, 3, [0, 1, 2]),
    (col(1, 3, 3, 2), 6, [1, 2, 3, 0, 1, 2]),
    (col(1, 3, 3, 2), 1, [1]),
    (col(4, 1, 7), 3, [2, 0, 1]),
    (col(2, np.nan, 5, 2), 9, [2, 0, 3, 1, 2, 0, 3, 1, 2]),   # NaN ranks last
    (col(1, 2, dtype=np.int32), 5, [1, 0, 1, 0, 1]),
])
def test_rankclone(fit, nsel, ranked, seeded, crand):
    delta = seeded(41)
    out = rankclone.rankclone(fit, nsel)
    assert out.dtype == np.int32
    assert out.tolist() == shuffled(ranked, delta, crand)


def test_rankclone_numpy_error_for_boolean_column():
    with pytest.raises(TypeError):
        rankclone.rankclone(col(True, False, dtype=np.bool_), 2)


# ---- pairsurvive ----

@pytest.mark.parametrize("fit,nsel,kept", [
    (col(5, 1, 2, 8, 3, 3), 2, [0, 3]),
    (col(1, 2, 2, 2), 2, [2, 1]),
    (6, 3, [0, 1, 2]),
    (col(1, np.nan, 3, 0), 2, [2, 1]),            # NaN only wins in block 0
    (col(0, 0, 9, 1, 0, 4), 3, [3, 1, 2]),
    (np.ones((0, 1)), 3, [0, 1, 2]),              # no rows: every position keeps its index
    (col(3, 1, 4, 1, 5, 9, 2, 6, dtype=np.int32), 2, [4, 5]),
])
def test_pairsurvive(fit, nsel, kept, seeded, crand):
    expected = None
    for parallel in (False, True):
        delta = seeded(43)
        out = pairsurvive.pairsurvive(fit, nsel, None, parallel)
        expected = shuffled(kept, delta, crand)
        assert out.dtype == np.int32
        assert out.tolist() == expected


def test_pairsurvive_whole_population_is_arange():
    np.random.seed(47)
    out = pairsurvive.pairsurvive(col(3, 1, 2), 3)
    assert out.dtype == np.arange(1).dtype
    assert out.tolist() == [0, 1, 2]
    assert np.random.randint(2, 2147483647) == np.random.RandomState(47).randint(2, 2147483647)


@pytest.mark.parametrize("fit,nsel", [(10, 3), (10, 20), (col(1, 2, 3), 2)])
def test_pairsurvive_divisibility(fit, nsel):
    raises_message(pairsurvive.pairsurvive, fit, nsel, message=msg("pairsurvive", "divide"))


# ---- thread-count independence ----

THREAD_CODE = """
import numpy as np
from orvalin.core import eliteduel, pairsurvive, spokepick, tour, wheelpick
fit = np.random.RandomState(8).randn(3000, 1) + 0.5
for f, args in [(wheelpick.wheelpick, (fit, 5001)), (wheelpick.wheelpick, (np.abs(fit), 5001)),
                (spokepick.spokepick, (np.abs(fit), 7001)), (tour.tour, (fit, 5001, 4)),
                (eliteduel.eliteduel, (fit, 5001, 3)), (pairsurvive.pairsurvive, (fit, 1000))]:
    np.random.seed(9)
    print(f(*args, True).tolist())
"""


def test_parallel_results_do_not_depend_on_threads(run_threads):
    outs = {run_threads(THREAD_CODE, n) for n in (1, 2, 3, 8)}
    assert len(outs) == 1


# ---- matrix helpers, through a small ctypes probe built from the header ----

PROBE = r"""
#include "_matcore.hpp"
#include <vector>
using namespace matcore;
static orv::Mode mode(int par) { return par ? orv::Mode::parallel : orv::Mode::serial; }
extern "C" {
void p_min(const double* m, int n, int l, int axis, double* r, int par) { m_min_axis(m, n, l, axis, r, mode(par)); }
void p_max(const double* m, int n, int l, int axis, double* r, int par) { m_max_axis(m, n, l, axis, r, mode(par)); }
void p_argmin(const double* m, int n, int l, int axis, int* r, int par) { m_argmin_axis(m, n, l, axis, r, mode(par)); }
void p_sum_axis(const double* m, int n, int l, int axis, double* r, int par) { m_sum_axis(m, n, l, axis, r, mode(par)); }
void p_norm(const double* m, int n, int l, int axis, double* r, int par) { m_norm(m, n, l, axis, r, mode(par)); }
void p_Mmin(const double* m, int n, int l, int axis, double* r, int par) {
    std::vector<const double*> rows(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) rows[i] = m + (long)i * l;
    M_min_axis(rows.data(), n, l, axis, r, mode(par));
}
double p_sum(const double* m, int n, int l, int par) { return m_sum(m, n, l, mode(par)); }
double p_v_norm(const double* v, int n) { return v_norm(v, n); }
double p_mean(const double* v, int n) { return cal_mean(v, n); }
void p_num_sub(double a, const double* b, double* r, int n, int l, int par) { m_num_sub(a, b, r, n, l, mode(par)); }
void p_sub_row(const double* a, const double* b, double* r, int n, int l, int par) { m_sub_row(a, b, r, n, l, mode(par)); }
void p_shuffle(int* idx, int n, unsigned d) { shuffle_index(idx, n, d); }
}
"""


@pytest.fixture(scope="module")
def matcore(tmp_path_factory):
    lib = header_probe(tmp_path_factory.mktemp("matcore"), PROBE, "_matcore.hpp")
    for name in ("p_sum", "p_v_norm", "p_mean"):
        getattr(lib, name).restype = ctypes.c_double
    lib.p_num_sub.argtypes = [ctypes.c_double] + [ctypes.c_void_p] * 2 + [ctypes.c_int] * 3
    return lib


def ptr(a):
    return a.ctypes.data_as(ctypes.c_void_p)


NAN = np.nan
AXIS_CASES = [
    # name, matrix, axis, expected (None: buffer left as it was)
    ("p_min", [[3, 1, 1], [2, 5, 0]], 1, [1, 0]),
    ("p_min", [[NAN, 1, 0], [2, NAN, 1]], 1, [NAN, 1]),      # NaN first stays, later ignored
    ("p_min", [[3, 1], [2, 5], [2, NAN]], 0, [2, 1]),
    ("p_Mmin", [[NAN, 1, 0], [2, NAN, 1]], 1, [NAN, 1]),
    ("p_Mmin", [[3, 1], [NAN, 0], [2, 5]], 0, [2, 0]),
    ("p_max", [[3, 9, 9], [NAN, 5, 7]], 1, [9, NAN]),
    ("p_max", [[3, NAN], [4, 2]], 0, [4, NAN]),
    ("p_argmin", [[3, 1, 1], [2, 5, 2]], 1, [1, 0]),          # first of equal minima
    ("p_argmin", [[NAN, 1, 0], [2, NAN, 1]], 1, [0, 2]),
    ("p_argmin", [[4, 4], [4, 1], [4, 1]], 0, [0, 1]),
    ("p_argmin", [[5], [NAN], [1]], 1, [0, 0, 0]),            # one column: 0 unread
    ("p_argmin", [[5, NAN, 1]], 0, [0, 0, 0]),                # one row: 0 unread
    ("p_sum_axis", [[1, 2, 3], [4, 5, 6]], 1, [6, 15]),
    ("p_sum_axis", [[1, 2, 3], [4, 5, 6]], 0, [5, 7, 9]),
    ("p_norm", [[3, 4], [6, 8]], 1, [5, 10]),
    ("p_norm", [[3, 4], [4, 3]], 0, [5, 5]),
    ("p_min", [[1, 2]], 2, None),                             # unknown axis writes nothing
    ("p_sum_axis", [[1, 2]], 2, None),
    ("p_argmin", [[1, 2]], 2, None),
]


@pytest.mark.parametrize("par", [0, 1])
@pytest.mark.parametrize("name,matrix,axis,expected", AXIS_CASES)
def test_matcore_axis_rules(matcore, name, matrix, axis, expected, par):
    m = np.array(matrix, dtype=np.float64)
    n, l = m.shape
    is_int = name == "p_argmin"
    r = np.full(max(n, l), -7, dtype=np.intc if is_int else np.float64)
    getattr(matcore, name)(ptr(m), n, l, axis, ptr(r), par)
    size = n if axis == 1 else l
    if expected is None:
        assert np.all(r == -7)
    else:
        np.testing.assert_array_equal(r[:size], np.array(expected))
        assert np.all(r[size:] == -7)


@pytest.mark.parametrize("name,shape,axis,expected", [
    ("p_sum_axis", (3, 0), 1, [0, 0, 0]),
    ("p_sum_axis", (0, 2), 0, [0, 0]),
    ("p_norm", (2, 0), 1, [0, 0]),
    ("p_sum_axis", (0, 3), 1, None),
    ("p_min", (0, 3), 0, None),
])
def test_matcore_empty_shapes(matcore, name, shape, axis, expected):
    m = np.zeros(1)
    r = np.full(4, -7.0)
    getattr(matcore, name)(ptr(m), shape[0], shape[1], axis, ptr(r), 0)
    if expected is None:
        assert np.all(r == -7)
    else:
        assert r[:len(expected)].tolist() == expected and np.all(r[len(expected):] == -7)


def test_matcore_sum_same_in_both_modes(matcore):
    m = np.arange(6, dtype=np.float64).reshape(2, 3)
    assert matcore.p_sum(ptr(m), 2, 3, 0) == 15.0 == matcore.p_sum(ptr(m), 2, 3, 1)


def test_matcore_values_and_in_place(matcore):
    v = np.array([3.0, 4.0])
    assert matcore.p_v_norm(ptr(v), 2) == 5.0
    assert matcore.p_v_norm(ptr(v), 0) == 0.0
    assert matcore.p_mean(ptr(v), 1) == 3.0
    assert np.isnan(matcore.p_mean(ptr(v), 0))
    b = np.array([[0.25, 2.0], [-1.0, 1.0]])
    matcore.p_num_sub(1.0, ptr(b), ptr(b), 2, 2, 1)
    assert b.tolist() == [[0.75, -1.0], [2.0, 0.0]]
    a = np.array([[1.0, 2.0], [3.0, 4.0]])
    row = np.array([1.0, 3.0])
    matcore.p_sub_row(ptr(a), ptr(row), ptr(a), 2, 2, 0)
    assert a.tolist() == [[0.0, -1.0], [2.0, 1.0]]


@pytest.mark.parametrize("n,seed", [(0, 123456), (1, 123456), (2, 123456), (9, 123456),
                                    (9, 3_000_000_000)])
def test_matcore_shuffle_index(matcore, n, seed, crand):
    idx = np.arange(n, dtype=np.intc) * 10
    matcore.p_shuffle(ptr(idx), n, ctypes.c_uint(seed))
    assert idx.tolist() == shuffled([10 * k for k in range(n)], seed, crand)
    crand.srand(123456)
    matcore.p_shuffle(ptr(np.zeros(1, dtype=np.intc)), 0, 99)   # N = 0 only seeds
    assert crand.rand() == crand.seq(99, 1)[0]


@pytest.mark.parametrize("mod,args", [
    ("wheelpick", (5, 2**31)),
    ("spokepick", (5, 2**31 + 1)),
    ("tour", (5, 2**31)),
    ("eliteduel", (5, 3, -2**70)),
    ("rankclone", (5, 2**63 + 5)),
    ("pairsurvive", (np.ones((0, 1)), 2**31)),
])
def test_sizes_beyond_32_bits(mod, args):
    with pytest.raises(OverflowError) as e:
        OPS[mod](*args)
    assert str(e.value) == "value too large to convert to int"


def test_tour_size_beyond_64_bits_falls_back_to_two(seeded):
    seeded(53)
    a = tour.tour(col(1, 5, 3), 6, 2**70)
    seeded(53)
    assert a.tolist() == tour.tour(col(1, 5, 3), 6, 2).tolist()


STRINGS = np.array([["a"], ["b"]], dtype=object)  # sums as strings, fails as float64


@pytest.mark.parametrize("mod,args,error,drawn", [
    # running sums first, then the seed, then their float64 copy and the result array
    ("wheelpick", (STRINGS, 2), ValueError, True),
    ("spokepick", (STRINGS, 2), ValueError, True),
    ("wheelpick", (5, 2**62), ValueError, True),
    ("spokepick", (5, 2**62), ValueError, True),
    # tournaments: the result array comes before the seed, the float64 fitness after it
    ("tour", (5, 2**62), ValueError, False),
    ("eliteduel", (5, 2**62), ValueError, False),
    ("tour", (STRINGS, 2), ValueError, True),
])
def test_host_errors_before_or_after_the_seed(mod, args, error, drawn):
    np.random.seed(59)
    with pytest.raises(error):
        OPS[mod](*args)
    after = np.random.randint(2, 2147483647)
    fresh = np.random.RandomState(59)
    if drawn:
        fresh.randint(2, 2147483647)
    assert after == fresh.randint(2, 2147483647)


class ShortSums(np.ndarray):
    """A fitness column whose running sums come back shorter than the column."""

    def __array_function__(self, func, types, args, kwargs):
        if func is np.cumsum:
            return np.ones(1)
        return super().__array_function__(func, types, args, kwargs)


class ShortNegation(np.ndarray):
    """A fitness column whose negation, and so its ranking, is a single value."""

    def __neg__(self):
        return np.ones(1)


@pytest.mark.parametrize("mod,cls", [
    ("wheelpick", ShortSums),
    ("spokepick", ShortSums),
    ("rankclone", ShortNegation),
])
def test_derived_arrays_shorter_than_the_column_are_rejected(mod, cls):
    fit = np.ones((1000, 1)).view(cls)
    # wheelpick and spokepick find short running sums after their seed draw
    raises_message(OPS[mod], fit, 5, message=msg(mod, "shape"), draws_nothing=False)


# ---- columns read directly against NumPy's own functions ----

class Plain(np.ndarray):
    """A subclass that changes nothing: the operators hand it to NumPy's own functions, so its
    results are those of the NumPy route for the same values."""


def _ties_and_specials():
    r = np.random.RandomState(71)
    fit = r.randint(0, 5, (60, 1)).astype(np.float64)
    fit[[4, 9, 30]] = np.nan
    fit[[5, 11]] = -0.0
    fit[[6, 12]] = 0.0
    fit[20] = np.inf
    return fit


def _layouts(fit):
    """The same column in the layouts an ndarray can have."""
    return {
        "contiguous": fit,
        "strided": np.repeat(fit, 3, axis=0)[::3],
        "negative stride": np.ascontiguousarray(fit[::-1])[::-1],
        "first of two columns": np.hstack([fit, -fit])[:, :1],
        "big-endian": fit.astype(">f8"),
        "unaligned": np.frombuffer(b"\0" + fit.tobytes(), np.float64, offset=1).reshape(-1, 1),
    }


DIRECT_COLUMNS = {
    "ties, NaN, -0.0, inf": _ties_and_specials(),
    "random": np.random.RandomState(72).rand(200, 1),
    "negative sums": col(3, -2, 1, -4, 0.5),
}


@pytest.mark.filterwarnings("ignore:invalid value encountered:RuntimeWarning")
@pytest.mark.parametrize("layout", list(_layouts(col(1.0))))
@pytest.mark.parametrize("name", list(DIRECT_COLUMNS))
@pytest.mark.parametrize("mod", ["wheelpick", "spokepick", "rankclone", "bestclone"])
def test_direct_columns_match_the_numpy_route(mod, name, layout):
    from orvalin.core.bestclone import bestclone
    op = OPS.get(mod, bestclone)
    fit = _layouts(DIRECT_COLUMNS[name])[layout]
    for nsel in (1, 7, 150):
        np.random.seed(73)
        got = op(fit, nsel)
        got_next = np.random.randint(2, 2147483647)  # the same draws taken
        np.random.seed(73)
        want = op(np.ascontiguousarray(fit, np.float64).view(Plain), nsel)
        assert type(got) is np.ndarray and got.dtype == want.dtype
        assert got.tolist() == want.tolist()
        assert got_next == np.random.randint(2, 2147483647)


def test_bestclone_result_is_built_as_tile_builds_it():
    from orvalin.core.bestclone import bestclone
    fit = col(1.0, 5.0, np.nan, 5.0)
    for nsel in (1, True, 4):
        got, want = bestclone(fit, nsel), np.tile(np.argmax(fit), nsel)
        assert got.tolist() == want.tolist() and got.dtype == want.dtype
        assert got.flags.owndata == want.flags.owndata and got.base.shape == want.base.shape
    for nsel in (2**62, 2**64):  # NumPy's own errors for counts it cannot hold
        with pytest.raises(Exception) as want:
            np.tile(np.argmax(fit), nsel)
        with pytest.raises(want.type, match=str(want.value).replace("(", r"\(").replace(
                ")", r"\)").replace("*", r"\*").replace(".", r"\.")):
            bestclone(fit, nsel)


@pytest.mark.parametrize("mod", ["wheelpick", "spokepick"])
def test_running_sums_keep_numpy_floating_point_reports(mod):
    fit = col(1e308, 1e308, 1.0)
    with pytest.warns(RuntimeWarning, match="overflow encountered in accumulate"):
        OPS[mod](fit, 3)
    np.random.seed(79)
    with np.errstate(over="raise"), pytest.raises(FloatingPointError):
        OPS[mod](fit, 3)
    # the sums come before the seed: nothing drawn
    assert np.random.randint(2, 2147483647) == np.random.RandomState(79).randint(2, 2147483647)


# ---------------------------------------------------------------------------------------------
# fillpick

FILL = selection_messages("fillpick")
FILL_EMPTY = ("error in fillpick: FitnV_N must be a n*1 (n > 0) Numpy ndarray when it is not an "
              "integer. (当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵，n必须大于0。)")
FILL_TYPE = ("error in fillpick: FitnV_N must be a n*1 Numpy ndarray while n > 0 or FitnV_N is an "
             "integer that bigger than 0. (输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)")


def expected_shift(crand, delta, n):
    rg = 0 if n == 1 else crand.seq(delta, 1)[0] % (n - 1) + 1
    return (np.arange(n) + rg) % n


@pytest.mark.parametrize("make", [
    lambda n: n,
    lambda n: col(*np.full(n, np.nan)),
    lambda n: col(*np.arange(n), dtype=np.int8),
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

PERM = selection_messages("permpick")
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
    (col(*np.full(7, np.nan)), None, 7, 7),
    (col(1, 0, 1, 1, dtype=bool), 2, 4, 2),
    (col("a", "b", "c", dtype=object), 1, 3, 1),
    (True, 1, 1, 1),  # FitnV_N True is a population of one for the kernel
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


# The result array is np.empty(<count>, int32) after the seed, the count handed over as given.
@pytest.mark.parametrize("fn, args, size", [
    (fillpick, (True,), True),
    (fillpick, (2**63,), 2**63),
    (permpick, (True,), True),
    (permpick, (5, True), True),
    (permpick, (col("a", "b", "c", dtype=object), True), True),
    (permpick, (2**63,), 2**63),
    (permpick, (2**64, 2**63 + 1), 2**63 + 1),
], ids=["fill-True", "fill-2**63", "perm-True", "perm-Nsel-True", "perm-column-Nsel-True",
        "perm-2**63", "perm-Nsel-2**63+1"])
def test_counts_reach_numpy_as_given(fn, args, size):
    kind, text = numpy_refusal(lambda: np.empty(size, dtype=np.int32))
    np.random.seed(73)
    with pytest.raises(kind) as e:
        fn(*args)
    assert str(e.value) == text
    fresh = np.random.RandomState(73)
    fresh.randint(2, 2147483647)
    assert np.random.randint(2, 2147483647) == fresh.randint(2, 2147483647)


def test_permpick_compares_counts_beyond_64_bits():
    raises_message(permpick, 2**63 + 1, 2**64, message=PERM_NSEL)


def test_permpick_without_rows_returns_nothing():
    got = permpick(np.ones((0, 1)))
    assert got.dtype == np.int32 and got.shape == (0,)


def test_permpick_worked_example_covers_all_ordered_pairs():
    seen = set()
    for seed in range(200):
        np.random.seed(seed)
        seen.add(tuple(permpick(3, 2).tolist()))
    assert seen == {(0, 1), (0, 2), (1, 0), (1, 2), (2, 0), (2, 1)}


def test_permpick_reports_a_table_it_cannot_allocate(run_threads):
    # 2^30 entries need 4 GiB: the size must not wrap in 32 bits, and the failure is reported
    code = ("import resource; from orvalin.core.permpick import permpick\n"
            "resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))\n"
            "for n in (2**30, 2**31 - 1):\n"
            "    try:\n"
            "        permpick(n, 1); print('returned')\n"
            "    except MemoryError:\n"
            "        print('MemoryError')\n")
    assert run_threads(code, 1).split() == [b"MemoryError", b"MemoryError"]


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
    (col(1, 3, 3, 2), 2, [1, 1]),
    (col(5, 1, np.nan, 9), 4, [2, 2, 2, 2]),
    (col(4, 4, 4), 7, [0] * 7),
    (col(-3, -1, -2, dtype=np.int32), 1, [1]),
    (strided([0.5, 2.5, 1.5]), 3, [1, 1, 1]),
])
def test_bestclone_copies_the_first_best(fitness, nsel, expected):
    got = bestclone(fitness, nsel, "params2", True)
    assert got.dtype == np.dtype(int)
    assert got.tolist() == expected


@pytest.mark.parametrize("fitness, n", [(1, 1), (3, 3), (col(*np.full(5, np.nan)), 5),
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
    raises_message(fn, *args, message=selection_messages(fn.__name__)[case])


@pytest.mark.parametrize("fn", [bestclone, blindpick], ids=["bestclone", "blindpick"])
def test_bestclone_blindpick_without_rows_raise_numpy_error(fn):
    with pytest.raises(ValueError):
        fn(np.ones((0, 1)), 2)
