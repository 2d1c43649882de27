"""The dispatchers: selecting and poolchoose, which call a selection operator by name."""
import builtins
import importlib
import itertools
import sys
import types

import numpy as np
import pytest

from helpers import (col, installed_modules, outcome, raises_message, run_child,
                     selection_messages, source_modules, strided)

OPERATORS = ["rankclone", "bestclone", "eliteduel", "pairsurvive", "fillpick", "permpick",
             "wheelpick", "spokepick", "tour", "blindpick"]

# permpick's own message, which selecting passes on
PERM_NSEL = ("error in permpick: Nsel must be an integer bigger than 0 and not bigger than N. "
             "(Nsel必须是一个大于0且不大于N的正整数。)")


# ---------------------------------------------------------------------------------------------
# selecting

SEL = selection_messages("selecting")
SEL_NSEL = "error in selecting: NSel must be bigger than 0. (待选择的个体数NSel必须不小于0。)"


@pytest.fixture(scope="module")
def sel():
    return importlib.import_module("orvalin.core.selecting")


@pytest.fixture(scope="module")
def pool():
    return importlib.import_module("orvalin.core.poolchoose")


class Spy:
    """An operator stand-in bound into a dispatcher module: records each call's positional
    arguments and answers from a script (or with arange(count))."""

    def __init__(self, answers=()):
        self.calls = []
        self.answers = list(answers)

    def __call__(self, *args, **kwargs):
        assert not kwargs
        self.calls.append(args)
        if self.answers:
            return np.asarray(self.answers.pop(0), dtype=np.int32)
        return np.arange(args[1], dtype=np.int32)


@pytest.mark.parametrize("dispatcher", ["selecting", "poolchoose"])
def test_dispatchers_bind_the_ten_operators(dispatcher):
    mod = importlib.import_module(f"orvalin.core.{dispatcher}")
    for name in OPERATORS:
        op = getattr(mod, name)
        assert op is getattr(importlib.import_module(f"orvalin.core.{name}"), name)
    assert mod.np is np and mod.sys.modules is __import__("sys").modules


FITNESS = col(0.3, 2.5, 1.0, 0.7, 2.5, 0.1)


@pytest.mark.parametrize("name", OPERATORS)
@pytest.mark.parametrize("fitness, nsel, count, params2, parallel", [
    (FITNESS, 3, 3, None, False),
    (FITNESS, 0.5, 3, 3, True),
    (6, None, 6, None, None),
    (strided([3, 1, 2, 5, 4, 0]), 2.5, 3, 2, False),
])
def test_selecting_equals_a_direct_call(sel, name, fitness, nsel, count, params2, parallel):
    op = getattr(importlib.import_module(f"orvalin.core.{name}"), name)
    np.random.seed(42)
    through = outcome(sel.selecting, name, fitness, nsel, params2, parallel)
    after_through = np.random.get_state()[1].copy()
    np.random.seed(42)
    direct = outcome(op, fitness, count, params2, bool(parallel))
    assert through == direct
    assert through[0] == "returned"
    assert np.array_equal(np.random.get_state()[1], after_through)


@pytest.mark.parametrize("fitness, nsel, count", [
    (5, None, 5),
    (5, 2.5, 3),
    (5, 1, 1),
    (5, 7, 7),
    (10, 0.25, 3),
    (1, 0.5, 1),
    (100, 0.07, 8),  # 100 * 0.07 is 7.000000000000001
    (col(*range(10)), np.float64(0.25), 3),
    (np.ones((0, 1)), 0.5, 0),
    (10, np.float32(0.3), 4),  # in double 10 * 0.3f is 3.0000001192092896; in float32 3.0
])
def test_selecting_resolves_the_count(sel, monkeypatch, fitness, nsel, count):
    spy = Spy()
    monkeypatch.setattr(sel, "spy", spy, raising=False)
    params2 = object()
    sel.selecting("spy", fitness, nsel, params2, None)
    (args,) = spy.calls
    assert args[0] is fitness and args[2] is params2 and args[3] is False
    assert type(args[1]) is int and args[1] == count


def test_selecting_looks_the_name_up_at_call_time(sel, monkeypatch):
    monkeypatch.setattr(sel, "tour", Spy([[9]]))
    assert sel.selecting("tour", 3, 1, 5, True).tolist() == [9]
    assert sel.tour.calls == [(3, 1, 5, True)]


@pytest.mark.parametrize("args, message", [
    (("tour", 5, 2, None, 1), SEL["parallel"]),
    (("permpick", 0, 0, None, "no"), SEL["parallel"]),
    (("tour", 0), SEL["int"]),
    (("tour", False), SEL["int"]),
    (("tour", np.int64(5)), SEL["type"]),
    (("tour", [[1.0]]), SEL["type"]),
    (("tour", None), SEL["type"]),
    (("tour", np.ones(4)), SEL["shape"]),
    (("tour", np.ones((4, 2))), SEL["shape"]),
    (("nothing", np.ones(4)), SEL["shape"]),
    (("tour", 5, 0), SEL_NSEL),
    (("tour", 5, -0.5), SEL_NSEL),
    (("tour", np.ones((0, 1))), SEL_NSEL),
    (("nothing", 5, 0), SEL_NSEL),
])
def test_selecting_errors(sel, args, message):
    raises_message(sel.selecting, *args, message=message)


@pytest.mark.parametrize("args, error", [
    (("nothing", 5), AttributeError),
    ((3, 5), TypeError),
    (("sys", 5), TypeError),
    (("tour", 5, "3"), TypeError),
    (("tour", 5, float("nan")), ValueError),
    (("tour", 5, float("inf")), OverflowError),
    (("tour", 5, 2, None, False, 1), TypeError),
])
def test_selecting_host_errors(sel, args, error):
    with pytest.raises(error):
        sel.selecting(*args)


DISPATCH_BY_NAME = {
    "selecting": lambda mod, name: mod.selecting(name, 3, 1),
    "poolchoose": lambda mod, name: mod.poolchoose(name, [col(1.0, 2.0, 3.0)], 1),
}


@pytest.mark.parametrize("dispatcher", list(DISPATCH_BY_NAME))
def test_dispatchers_look_up_under_their_name_now(monkeypatch, dispatcher):
    """The operator is the attribute SEL_F of sys.modules[__name__], read at each call."""
    mod = importlib.import_module(f"orvalin.core.{dispatcher}")
    call = DISPATCH_BY_NAME[dispatcher]
    elsewhere = types.SimpleNamespace(tour=Spy([[2]]))
    monkeypatch.setitem(sys.modules, "elsewhere", elsewhere)
    monkeypatch.setattr(mod, "__name__", "elsewhere")
    call(mod, "tour")
    assert len(elsewhere.tour.calls) == 1
    monkeypatch.setattr(mod, "__name__", "nowhere")
    with pytest.raises(KeyError) as e:
        call(mod, "tour")
    assert e.value.args == ("nowhere",)
    monkeypatch.setattr(mod, "__name__", 5)  # any key, as sys.modules[__name__] takes it
    with pytest.raises(KeyError) as e:
        call(mod, "tour")
    assert e.value.args == (5,)
    # with no __name__ of its own, the module's code reads the builtins' one
    monkeypatch.delattr(mod, "__name__")
    monkeypatch.setattr(builtins, "spyop", Spy([[0]]), raising=False)
    call(mod, "spyop")
    assert len(builtins.spyop.calls) == 1
    monkeypatch.undo()
    assert call(mod, "bestclone") is not None


# How the dispatchers load an operator, against the plain statement in the same setting.
IMPORT_SETUPS = {
    "function-missing": "import orvalin.core.tour as m; del m.tour",
    "module-without-file": "sys.modules['orvalin.core.tour'] = types.ModuleType('orvalin.core.tour')",
    "module-blocked": "sys.modules['orvalin.core.tour'] = None",
    # the host falls back on sys.modules['<module>.<name>'] when the attribute is missing
    "found-as-submodule": "m = types.ModuleType('orvalin.core.tour'); "
                          "sys.modules['orvalin.core.tour'] = m; "
                          "sys.modules['orvalin.core.tour.tour'] = len",
}


@pytest.mark.parametrize("setup", list(IMPORT_SETUPS))
@pytest.mark.parametrize("dispatcher", ["selecting", "poolchoose"])
def test_dispatcher_imports_an_operator_as_the_host_does(dispatcher, setup):
    code = f"""
import importlib, sys, types
{IMPORT_SETUPS[setup]}

def attempt(load):
    try:
        return "bound", load()
    except ImportError as e:
        return "raised", (type(e).__name__, str(e), e.name, e.path)

def by_statement():
    ns = {{}}
    exec("from orvalin.core.tour import tour", ns)
    return ns["tour"]

through = attempt(lambda: importlib.import_module("orvalin.core.{dispatcher}").tour)
plain = attempt(by_statement)
print(through[0] == plain[0])
print(through[1] is plain[1] if through[0] == "bound" else through[1] == plain[1])
print("orvalin.core.{dispatcher}" in sys.modules)
if through[0] == "raised":
    print(through[1][1])
"""
    rc, out, err = run_child(code)
    assert rc == 0, err
    lines = out.splitlines()
    assert lines[:2] == ["True", "True"]
    if setup == "found-as-submodule":
        assert lines[2] == "True"
    else:
        assert lines[2] == "False"  # the failed load leaves no module behind
    if setup == "function-missing":
        assert lines[3].startswith("cannot import name 'tour' from 'orvalin.core.tour' (/")
        assert lines[3].endswith(".so)")
    if setup == "module-without-file":
        assert lines[3] == "cannot import name 'tour' from 'orvalin.core.tour' (unknown location)"


def test_selecting_passes_operator_errors_through(sel):
    raises_message(sel.selecting, "permpick", 5, 6, message=PERM_NSEL)


def test_fillpick_through_selecting_ignores_the_count(sel):
    np.random.seed(1)
    got = sel.selecting("fillpick", col(*range(7)), 2)
    assert sorted(got.tolist()) == list(range(7))


# ---------------------------------------------------------------------------------------------
# poolchoose

POOL_FITNVS = "error in poolchoose: FitnVs must be a list. (输入参数FitnVs的类型必须为list。)"
POOL_NSEL = "error in poolchoose: NSel must be bigger than 0. (待选择的个体数NSel必须不小于0。)"
POOL_MSEL = "error in poolchoose: MSel must be bigger than 0. (输入参数MSel必须不小于0。)"
POOL_SEPARATE = ("error in poolchoose: Separate must be True or False. "
                 "(输入参数Separate必须是True或False。)")


def subpops(*sizes):
    return [col(*(np.arange(n) + 1.0)) for n in sizes]


@pytest.mark.parametrize("sizes, nsel, msel, global_picks, second, local, global_", [
    # walk-through: B gets no pick and a second selection of ceil(4 * 0.25) = 1
    ((6, 4), None, 0.25, [0, 5, 5, 2, 1, 3, 0, 4, 2, 5], [[2]],
     [[0, 5, 5, 2, 1, 3, 0, 4, 2, 5], [2]], [[0, 5, 5, 2, 1, 3, 0, 4, 2, 5], [8]]),
    ((2, 2), None, None, [0, 1, 2, 3], [], [[0, 1], [0, 1]], [[0, 1], [2, 3]]),
    ((6, 4), 4, None, [7, 1, 9, 1], [], [[1, 1], [1, 3]], [[1, 1], [7, 9]]),
    # fewer picks than the minimum, but some: no second selection
    ((5, 5), 2, 3, [0, 1, 2, 3, 4, 9], [], [[0, 1, 2, 3, 4], [4]], [[0, 1, 2, 3, 4], [9]]),
    # first and last sub-populations empty-handed, both topped up in order
    ((2, 3, 2), 2, 2, [2, 4], [[1, 0], [1, 1]], [[1, 0], [0, 2], [1, 1]],
     [[1, 0], [2, 4], [6, 6]]),
])
@pytest.mark.parametrize("separate", [True, False])
def test_poolchoose_splits_the_global_picks(pool, monkeypatch, sizes, nsel, msel, global_picks,
                                           second, local, global_, separate):
    fitnvs = subpops(*sizes)
    spy = Spy([global_picks] + second)
    monkeypatch.setattr(pool, "spy", spy, raising=False)
    got = pool.poolchoose("spy", fitnvs, nsel, msel, separate)
    assert got == (local if separate else global_)
    assert all(type(v) is int for sub in got for v in sub)
    # the global call gets the stacked column, the second calls each sub-population's own array
    assert all(len(c) == 2 for c in spy.calls)
    assert np.array_equal(spy.calls[0][0], np.vstack(fitnvs))
    empty = [i for i, n in enumerate(sizes)
             if not any(sum(sizes[:i]) <= p < sum(sizes[:i + 1]) for p in global_picks)]
    assert [c[0] for c in spy.calls[1:]] == [fitnvs[i] for i in empty]


@pytest.mark.parametrize("sizes, nsel, msel, count, minimums", [
    ((6, 4), None, 0.25, 10, [2, 1]),
    ((2, 5), None, 3, 7, [2, 3]),
    ((4, 4), 1, 2.5, 6, [3, 3]),
    ((3, 3), 2, 1, 2, [1, 1]),
    ((30, 20), 2, None, 5, [3, 2]),
    ((6, 4), 2.5, 0.25, 3, [2, 1]),
    ((5, 5), 0.25, 0.1, 3, [1, 1]),
    ((60, 40), 0.07, 0.01, 8, [1, 1]),  # 100 * 0.07 is 7.000000000000001
    ((5, 5), 2, 3, 6, [3, 3]),
    # products in double: 20 * 0.3f is 6.000000238..., 10 * 0.3f is 3.000000119...
    ((10, 10), np.float32(0.3), np.float32(0.3), 8, [4, 4]),
])
def test_poolchoose_resolves_the_counts(pool, monkeypatch, sizes, nsel, msel, count, minimums):
    # a global call that picks nothing makes every sub-population show its minimum
    spy = Spy([[]] + [[0]] * len(sizes))
    monkeypatch.setattr(pool, "spy", spy, raising=False)
    pool.poolchoose("spy", subpops(*sizes), nsel, msel)
    assert type(spy.calls[0][1]) is int and spy.calls[0][1] == count
    assert [c[1] for c in spy.calls[1:]] == minimums
    assert all(type(c[1]) is int for c in spy.calls[1:])


def test_poolchoose_skips_an_empty_sub_population(pool, monkeypatch):
    spy = Spy([[0, 4], [1]])
    monkeypatch.setattr(pool, "spy", spy, raising=False)
    got = pool.poolchoose("spy", [col(1.0, 2.0), np.ones((0, 1)), col(3.0, 4.0, 5.0)],
                          2, 1, False)
    assert got == [[0], [], [4]]
    assert len(spy.calls) == 1


def test_poolchoose_with_bestclone(pool):
    fitnvs = [col(1.0, 5.0, 2.0), col(3.0, 4.0)]
    assert pool.poolchoose("bestclone", fitnvs, 5, 1) == [[1] * 5, [1]]
    assert pool.poolchoose("bestclone", fitnvs, 5, 1, False) == [[1] * 5, [4]]


def test_poolchoose_with_fillpick_gives_every_row_once(pool):
    np.random.seed(8)
    got = pool.poolchoose("fillpick", subpops(4, 3, 5), 2, 1, True)
    assert [sorted(g) for g in got] == [list(range(4)), list(range(3)), list(range(5))]


@pytest.mark.parametrize("name", OPERATORS)
def test_poolchoose_replays_the_operator(pool, name):
    """The same draws as calling the operator by hand with two arguments."""
    fitnvs = [col(0.5, 3.0, 1.0, 2.0), col(4.0, 0.2, 1.5, 0.7)]
    op = getattr(importlib.import_module(f"orvalin.core.{name}"), name)
    np.random.seed(17)
    got = pool.poolchoose(name, fitnvs, 4, 0.5, False)
    np.random.seed(17)
    picks = np.asarray(op(np.vstack(fitnvs), 4))
    expected = []
    for start, f in zip((0, 4), fitnvs):
        mine = picks[(picks >= start) & (picks <= start + len(f) - 1)]
        if len(mine) == 0:
            mine = np.asarray(op(f, 2)) + start
        expected.append(mine.tolist())
    assert got == expected


@pytest.mark.parametrize("args, message", [
    (("tour", (col(1.0),)), POOL_FITNVS),
    (("tour", col(1.0, 2.0)), POOL_FITNVS),
    (("tour", [col(1.0)], 0), POOL_NSEL),
    (("tour", [col(1.0)], -2), POOL_NSEL),
    (("nothing", [col(1.0)], 0), POOL_NSEL),
    (("tour", [col(1.0)], None, 0), POOL_MSEL),
    (("tour", [col(1.0)], None, -1, None), POOL_MSEL),
    (("tour", [col(1.0)], None, None, None), POOL_SEPARATE),
    (("tour", [col(1.0)], None, None, 0), POOL_SEPARATE),
    (("nothing", [col(1.0)], None, None, 1), POOL_SEPARATE),
])
def test_poolchoose_errors(pool, args, message):
    raises_message(pool.poolchoose, *args, message=message)


@pytest.mark.parametrize("args, error", [
    (("tour", []), ValueError),
    (("tour", [col(1.0), np.ones((2, 2))]), ValueError),
    (("nothing", [col(1.0)]), AttributeError),
    (("np", [col(1.0)]), TypeError),
    (("tour", [col(1.0)], "2"), TypeError),
    (("tour", [col(1.0)], None, float("nan")), ValueError),
])
def test_poolchoose_host_errors(pool, args, error):
    with pytest.raises(error):
        pool.poolchoose(*args)


def test_poolchoose_passes_operator_errors_through(pool):
    raises_message(pool.poolchoose, "permpick", subpops(5, 5), 11, message=PERM_NSEL)


# ---------------------------------------------------------------------------------------------
# one whole single-objective generation

def test_one_generation_create_decode_evaluate_rank_select(sel, pool):
    spawnfield = pytest.importorskip("orvalin.core.spawnfield").spawnfield
    spawnbits = pytest.importorskip("orvalin.core.spawnbits").spawnbits
    bitdecode = pytest.importorskip("orvalin.core.bitdecode").bitdecode
    ranking = pytest.importorskip("orvalin.core.ranking").ranking

    # minimise x^2 + (y - 1)^2 over a real x in [-2, 2] and an integer y in [0, 3]
    FieldD = spawnfield("BG", [0, 1], np.array([[-2.0, 0.0], [2.0, 3.0]]),
                        np.ones((2, 2)), [3, 0])
    np.random.seed(123)
    Nind = 40
    Chrom = spawnbits(Nind, int(FieldD[0].sum()))
    Phen = bitdecode(Chrom, FieldD)
    assert Phen.shape == (Nind, 2)
    ObjV = (Phen[:, [0]] ** 2 + (Phen[:, [1]] - 1) ** 2).astype(float)
    FitnV = ranking(ObjV)
    assert FitnV.shape == (Nind, 1)

    # the elite copy takes the first individual of least objective
    best = int(np.argmax(FitnV))
    assert ObjV[best, 0] == ObjV.min()
    assert sel.selecting("bestclone", FitnV, 3).tolist() == [best] * 3

    for name in OPERATORS:
        idx = sel.selecting(name, FitnV, 0.5)
        assert idx.ndim == 1 and np.all((0 <= idx) & (idx < Nind))
        assert len(idx) == (Nind if name == "fillpick" else 20)
        Offspring = Chrom[idx]
        assert Offspring.shape[1] == Chrom.shape[1]

    # the same generation as two islands of 25 and 15
    islands = pool.poolchoose("tour", [FitnV[:25], FitnV[25:]], 0.5, 2)
    assert len(islands) == 2
    assert all(0 <= i < 25 for i in islands[0]) and all(0 <= i < 15 for i in islands[1])
    assert sum(map(len, islands)) >= 20


class PlainIdx(np.ndarray):
    """Indices that change nothing but their type: poolchoose splits them with NumPy's own
    comparisons and indexing, the route any result other than a native integer array takes."""


@pytest.mark.parametrize("form", [
    lambda a: a.astype(np.int32),
    lambda a: a.astype(np.int64),
    lambda a: np.repeat(a.astype(np.int64), 2)[::2],
    lambda a: a.astype(">i8"),
    lambda a: a.astype(np.uint16),
    lambda a: a.astype(np.float64),
], ids=["int32", "int64", "strided", "big-endian", "uint16", "float64"])
@pytest.mark.parametrize("separate", [True, False])
def test_poolchoose_splits_any_result_as_numpy_does(pool, monkeypatch, form, separate):
    picks = np.array([6, 0, 2, 2, 9, 5, 1])  # sub-populations of 3, 4 and 3 rows; none in 7..9
    got, want = [], []
    for wrap, out in ((lambda a: a, got), (lambda a: a.view(PlainIdx), want)):
        answers = [wrap(form(picks)), np.array([1], dtype=np.int32)]
        monkeypatch.setattr(pool, "spy", lambda *args: answers.pop(0), raising=False)
        out.append(pool.poolchoose("spy", subpops(3, 4, 3), 7, 1, separate))
    assert got == want
    assert [type(v) for sub in got[0] for v in sub] == [type(v) for sub in want[0] for v in sub]


@pytest.mark.parametrize("count", [2, 5, 2.5, 0.5, 2**53, 2**53 + 1, 2**80, 1e300, np.float32(2.5),
                                   np.int64(3), True])
def test_selecting_rounds_counts_as_numpy_does(sel, monkeypatch, count):
    spy = Spy([[0]])
    monkeypatch.setattr(sel, "spy", spy, raising=False)
    try:
        want = int(np.ceil(count)) if count >= 1 else int(np.ceil(6 * float(count)))
    except Exception as e:  # noqa: BLE001 - the same error expected
        with pytest.raises(type(e)):
            sel.selecting("spy", FITNESS, count)
        return
    sel.selecting("spy", FITNESS, count)
    assert type(spy.calls[0][1]) is int and spy.calls[0][1] == want


# ---------------------------------------------------------------------------------------------
# what each module publishes

MUTATIONS = ["breedjolt", "bitjolt", "diffjolt", "belljolt", "flipjolt", "shovejolt",
             "curvejolt", "orderjolt", "tradejolt", "flatjolt"]

# The public names of a module other than the modules it imports (np, sys, math, matplotlib,
# ...), where they are more than the function of the module's name: indicator's four functions
# and three classes, the helpers published beside a function, the names it imports from other
# packages, and the operators a dispatcher binds from their own modules.
PUBLISHED = {
    "indicator": {"GD", "IGD", "HV", "Spacing", "HyperVolume", "MultiList", "Node"},
    "nichechoose": {"nichechoose", "cos_simularity"},
    "guidechoose": {"guidechoose", "cos_gapmatrix",
                    "cos_simularity_self_and_modify_the_eye_elements"},
    "spawnspread": {"spawnspread", "comb", "combinations"},
    "traitchart": {"traitchart", "Axes3D"},
    "selecting": {"selecting", *OPERATORS},
    "poolchoose": {"poolchoose", *OPERATORS},
    "mutate": {"mutate", *MUTATIONS},
    "spawnpop": {"spawnpop", "spawnbits", "spawnmixed", "spawnorders"},
}


def test_every_module_publishes_its_function_and_no_more():
    names = installed_modules()
    assert names == source_modules()
    for name in names:
        mod = importlib.import_module(f"orvalin.core.{name}")
        public = {n for n in dir(mod) if not n.startswith("_")
                  and not isinstance(getattr(mod, n), types.ModuleType)}  # np, sys, math, ...
        assert public == PUBLISHED.get(name, {name}), name
        for other in public - {name} - set(PUBLISHED["indicator"]):
            if other in names:  # an operator bound from its own module
                mine = importlib.import_module(f"orvalin.core.{other}")
                assert getattr(mod, other) is getattr(mine, other), (name, other)
    spread = importlib.import_module("orvalin.core.spawnspread")
    assert spread.combinations is itertools.combinations
