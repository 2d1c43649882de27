"""The one integer conversion of the arguments converted without a type test: a host int (bool
included) by its value, any other object as int() converts it (a float truncated toward zero,
text never parsed), then to 32 bits. One table of awkward objects goes through every such
parameter of every module, each after its own first step (a comparison, a product). The
tournaments' Tour has a rule of its own: int() of anything, text parsed, and a size above the
population means 2."""
import math
import warnings

import numpy as np
import pytest

from orvalin.core import belljolt as belljoltmod
from orvalin.core import frontsortcull as cullmod
from orvalin.core import frontsortseq as seqmod
from orvalin.core import frontsorttree as treemod
from orvalin.core import indicator as ind
from orvalin.core import migrate as migratemod
from orvalin.core import nichechoose as nichemod
from orvalin.core import spawnorders as ordersmod
from orvalin.core import eliteduel as eliteduelmod
from orvalin.core import tour as tourmod

NAN, INF = float("nan"), float("inf")


class IntSub(int):
    """An int whose own conversions disagree with its value."""

    def __int__(self):
        return 7

    def __index__(self):
        return 7


class OnlyIndex:
    def __index__(self):
        return 2


class IntGivesFloat:
    def __int__(self):
        return 2.0


class OnlyTrunc:
    """int() delegates to __trunc__ up to Python 3.13."""

    def __trunc__(self):
        return 2


AWKWARD = [IntSub(2), OnlyIndex(), IntGivesFloat(), OnlyTrunc(), True, 2**31, 2**70,
           -2**31 - 1, np.int64(2), np.float64(2.7), NAN, INF, None, "2"]
AWKWARD_IDS = ["int-subclass", "index-only", "int-gives-float", "trunc-only", "True", "2**31",
               "2**70", "-2**31-1", "int64", "float64-2.7", "nan", "inf", "None", "str"]


def quietly(fn, *args):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)  # int() by __trunc__, 3.11 to 3.13
        return fn(*args)


def int_rule(x):
    """("value", v) or ("raised", type, text): int(x) in 32 bits, an int taken by its value,
    text and objects int() has no conversion for refused with "an integer is required"."""
    required = ("raised", TypeError, "an integer is required")
    if isinstance(x, int):
        v = int.__int__(x)
    elif isinstance(x, (str, bytes, bytearray, memoryview)):
        return required
    else:
        try:
            v = quietly(int, x)
        except TypeError as e:
            return required if str(e).startswith("int() argument must be") else (
                "raised", TypeError, str(e))
        except (ValueError, OverflowError) as e:
            return ("raised", type(e), str(e))
    if not -2**31 <= v < 2**31:
        return ("raised", OverflowError, "value too large to convert to int")
    return ("value", v)


def frozen(v):
    """A result as plain data, to compare two calls."""
    if isinstance(v, np.ndarray):
        return ("array", v.dtype.str, v.shape, v.tolist())
    if isinstance(v, (list, tuple)):
        return (type(v).__name__, [frozen(x) for x in v])
    if isinstance(v, float) and math.isnan(v):
        return ("nan",)
    return (type(v).__name__, v)


def outcome(fn, x):
    """What fn(x) did, from the same global seed: its exception or its result."""
    np.random.seed(9)
    try:
        return ("returned", frozen(quietly(fn, x)))
    except Exception as e:  # noqa: BLE001 - compared as a whole
        return ("raised", type(e), str(e))


# ---------------------------------------------------------------- the parameters

P3 = np.array([[1, 1, 1], [5, 5, 5], [1, 1, 1]])
SORT_X = np.array([[1, 1], [2, 3], [3, 2], [4, 4], [5, 5], [6, 6], [7, 7]], float)
N_SORT = len(SORT_X)
NICHE_X = np.array([[1, 5], [2, 2], [5, 1], [3, 3], [0.5, 4], [4, 0.5]], float)
NICHE_LEVELS = np.array([1, 1, 2, 2, 3, 3], float)
NICHE_REF = np.array([[1, 0], [1, 1], [0, 1]], float)
HV_X = np.array([[0.1, 0.6, 0.3], [0.4, 0.3, 0.5], [0.7, 0.05, 0.2]])
BELL_X = np.array([[0.2, 0.8], [0.5, 0.5]])
BELL_F = np.array([[0.0, 0.0], [1.0, 1.0], [0.0, 0.0]])


def hv_recursive(dimIndex, length):
    h = ind.HyperVolume(HV_X)
    h.compute(3)
    return h.hvRecursive(dimIndex, length, [-1.0e308] * 3)


def pre_process(M):
    h = ind.HyperVolume(HV_X)
    h.preProcess(list(HV_X - 1), M)
    return str(h.list)


def staircase():
    """A multi-list of three lists, list k holding k + 1 nodes."""
    ml = ind.MultiList(3)
    for k in range(3):
        for j in range(k + 1):
            ml.append(ind.Node(3, np.array([j, k, 0.5])), k)
    return ml


def list_lengths(ml):
    return [ml.getLength(k) for k in range(ml.numberLists)]


def appended(index):
    ml = staircase()
    ml.append(ind.Node(3, np.zeros(3)), index)
    return list_lengths(ml)


def extended(index):
    ml = staircase()
    ml.extend([ind.Node(3, np.zeros(3)), ind.Node(3, np.ones(3))], index)
    return list_lengths(ml)


def in_every_list():
    """The staircase and one more node linked in each of its lists."""
    ml, node = staircase(), ind.Node(3, np.array([0.25, 0.5, 0.75]))
    for k in range(3):
        ml.append(node, k)
    return ml, node


def removed(index):
    (ml, node), bounds = in_every_list(), [10.0] * 3
    got = ml.remove(node, index, bounds)
    return got is node, list_lengths(ml), bounds


def reinserted(index):
    (ml, node), bounds = in_every_list(), [10.0] * 3
    ml.remove(node, 3, [10.0] * 3)
    ml.reinsert(node, index, bounds)
    return list_lengths(ml), bounds


def same(x):
    return x


def default_rows(x):
    """needNum and needLevel of the sorts: None stands for the row count."""
    return N_SORT if x is None else x


def capped_rows(x):
    """frontsortcull's needNum: None, then the cap by a host comparison before the conversion."""
    x = default_rows(x)
    return N_SORT if N_SORT < x else x


def all_rows(x):
    """nichechoose's needNum: no more rows than wanted returns every row before the
    conversion, as the call with the row count does."""
    return len(NICHE_X) if len(NICHE_X) <= x else x


def times_one(x):
    """belljolt's Middle: None stands for False, then the product with 1 is converted."""
    return (False if x is None else x) * 1


PARAMETERS = {
    "spawnorders Nind": (lambda x: ordersmod.spawnorders(x, P3), same),
    "migrate Structure": (lambda x: migratemod.migrate([4, 4, 4], 0.5, x), same),
    "migrate Select": (lambda x: migratemod.migrate([4, 4, 4], 0.5, 2, x, 1,
                                                    np.arange(12.0).reshape(-1, 1)), same),
    "migrate Replacement": (lambda x: migratemod.migrate([4, 4, 4], 0.5, 2, 1, x,
                                                         np.arange(12.0).reshape(-1, 1)), same),
    "frontsorttree needNum": (lambda x: treemod.frontsorttree(SORT_X, x), default_rows),
    "frontsorttree needLevel": (lambda x: treemod.frontsorttree(SORT_X, None, x), default_rows),
    "frontsortseq needNum": (lambda x: seqmod.frontsortseq(SORT_X, x), default_rows),
    "frontsortseq needLevel": (lambda x: seqmod.frontsortseq(SORT_X, None, x), default_rows),
    "frontsortcull needNum": (lambda x: cullmod.frontsortcull(SORT_X, x), capped_rows),
    "frontsortcull needLevel": (lambda x: cullmod.frontsortcull(SORT_X, None, x), default_rows),
    "nichechoose criLevel": (lambda x: nichemod.nichechoose(
        NICHE_X, NICHE_LEVELS, x, 3, NICHE_REF), same),
    "nichechoose needNum": (lambda x: nichemod.nichechoose(
        NICHE_X, NICHE_LEVELS, 1, x, NICHE_REF), all_rows),
    "belljolt Middle": (lambda x: belljoltmod.belljolt("RI", BELL_X, BELL_F, 1.0, 0.1, x),
                        times_one),
    "HyperVolume.compute M": (lambda x: ind.HyperVolume(HV_X).compute(x), same),
    "HyperVolume.preProcess M": (pre_process, same),
    "HyperVolume.hvRecursive dimIndex": (lambda x: hv_recursive(x, 3), same),
    "HyperVolume.hvRecursive length": (lambda x: hv_recursive(2, x), same),
    "Node listLen": (lambda x: len(ind.Node(x).next), same),
    "MultiList numberLists": (lambda x: ind.MultiList(x).numberLists, same),
    "MultiList.getLength i": (lambda x: staircase().getLength(x), same),
    "MultiList.append index": (appended, same),
    "MultiList.extend index": (extended, same),
    "MultiList.remove index": (removed, same),
    "MultiList.reinsert index": (reinserted, same),
}


def expected(first_step, call, x):
    """The call's outcome by the rule: the parameter's own first step, int() in 32 bits, then
    the same call with the plain int."""
    try:
        converted = quietly(first_step, x)
    except Exception as e:  # noqa: BLE001 - the host's own error of that step
        return ("raised", type(e), str(e))
    rule = int_rule(converted)
    return rule if rule[0] == "raised" else outcome(call, rule[1])


@pytest.mark.parametrize("x", AWKWARD, ids=AWKWARD_IDS)
@pytest.mark.parametrize("name", list(PARAMETERS))
def test_integer_conversion(name, x):
    call, first_step = PARAMETERS[name]
    assert outcome(call, x) == expected(first_step, call, x)



# ---------------------------------------------------------------- Tour

TOUR_F = np.array([[1.0], [3.0], [2.0], [5.0], [4.0]])
TOUR_NIND = len(TOUR_F)
TOUR_MORE = ["3", b"3", bytearray(b"3"), " 4 ", "3.5", "x", b"", 2**40, -2**40, TOUR_NIND,
             TOUR_NIND + 1, 1, 0, -3, 2.9, -2.9]
TOUR_MORE_IDS = ["str-3", "bytes-3", "bytearray-3", "str-spaced-4", "str-3.5", "str-x",
                 "bytes-empty", "2**40", "-2**40", "Nind", "Nind+1", "1", "0", "-3", "2.9",
                 "-2.9"]


def tour_rule(x):
    """("value", v) or ("raised", type, text): None is 2; otherwise int(x) as the host converts
    anything (text and bytes parsed, int()'s own errors as they are); a size above the
    population means 2, however large; what is left goes to the kernel in 32 bits."""
    if x is None:
        return ("value", 2)
    try:
        v = quietly(int, x)
    except Exception as e:  # noqa: BLE001 - int()'s own error
        return ("raised", type(e), str(e))
    if v > TOUR_NIND:
        return ("value", 2)
    if not -2**31 <= v < 2**31:
        return ("raised", OverflowError, "value too large to convert to int")
    return ("value", v)


@pytest.mark.parametrize("x", AWKWARD + TOUR_MORE, ids=AWKWARD_IDS + TOUR_MORE_IDS)
@pytest.mark.parametrize("op", [tourmod.tour, eliteduelmod.eliteduel], ids=["tour", "eliteduel"])
def test_tour_size(op, x):
    def call(t):
        return op(TOUR_F, 7, t)

    rule = tour_rule(x)
    assert outcome(call, x) == (rule if rule[0] == "raised" else outcome(call, rule[1]))
