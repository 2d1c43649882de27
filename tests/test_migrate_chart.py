"""Migration between sub-populations (migrate) and the drawing of decision variables
(traitchart). Drawing runs headless on the Agg backend; files go to a temporary folder."""
import logging
import math
import xml.etree.ElementTree as ET

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import orvalin.core.traitchart as chart_module  # noqa: E402
from orvalin.core.migrate import migrate  # noqa: E402
from orvalin.core.traitchart import traitchart  # noqa: E402

from helpers import error_message, raises_message  # noqa: E402
from migration_model import model  # noqa: E402

# "SimHei" is set on every call and is missing here: matplotlib logs that for every text drawn
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)

NAN = float("nan")


# ---------------------------------------------------------------------------------------------
# migrate: against a model written with NumPy (migration_model.py), drawing what the module draws

def fitness(sizes, seed):
    """Fitness columns with ties, one per sub-population."""
    rng = np.random.default_rng(seed)
    return [rng.integers(0, 4, n).astype(float).reshape(-1, 1) for n in sizes]


def same_generator(a, b):
    return a[2] == b[2] and np.array_equal(a[1], b[1])


SIZE_SETS = [[3, 2, 4], [10, 10], [1, 7, 5, 2], [40, 33, 25, 6.9]]
RATES = [0.2, 0.5, 1.0, 1e-6, NAN]


@pytest.mark.parametrize("Replacement", [0, 1, 2])
@pytest.mark.parametrize("Select", [0, 1])
@pytest.mark.parametrize("Structure", [0, 1, 2])
def test_migrate_matches_the_model(Structure, Select, Replacement):
    for c, sizes in enumerate(SIZE_SETS):
        fits = fitness([int(n) for n in sizes], c)
        for MIGR in RATES:
            for seed in (3, 77):
                args = (sizes, MIGR, Structure, Select, Replacement, fits)
                np.random.seed(seed)
                Aborigines, Foreigners, FromPlaces = migrate(*args, True)
                after = np.random.get_state()
                np.random.seed(seed)
                want = model(*args, True)
                assert same_generator(after, np.random.get_state())
                assert Aborigines == want[0]
                assert all(type(i) is int for stay in Aborigines for i in stay)
                assert Foreigners == want[1]
                assert all(type(i) is np.int32 for out in Foreigners for i in out)
                assert FromPlaces.dtype == np.int32 and FromPlaces.ndim == 1
                assert np.array_equal(FromPlaces, want[2])
                # the global form draws the same and translates the local one
                np.random.seed(seed)
                Indices = migrate(*args, False)
                assert same_generator(after, np.random.get_state())
                np.random.seed(seed)
                assert Indices == model(*args, False)
                offsets = np.concatenate([[0], np.cumsum(np.array(sizes).astype(np.int32))])
                assert Indices == [
                    [int(offsets[FromPlaces[k]] + i) for i in Foreigners[k]]
                    + [int(offsets[k] + i) for i in Aborigines[k]] for k in range(len(sizes))]
                assert all(type(i) is int for entry in Indices for i in entry)


class Rate:
    def __float__(self):
        return 0.7


@pytest.mark.parametrize("n, MIGR, count", [
    (10, 0.7, 7),            # a double product of the single-precision rate gives 6
    (100, 0.29, 29),         # ... and 28
    (3, 0.5, 1),
    (10, 1e-9, 1),           # below one: still one emigrant
    (10, NAN, 1),            # a NaN rate sends exactly one
    (10, 1.0000000001, 10),  # rounds to 1 in single precision
    (7, 1, 7),
    (5, True, 5),
    (1, 0.2, 1),
    (10, np.float32(0.7), 7),
    (10, Rate(), 7),         # through the object's float conversion
])
def test_emigrant_count_in_single_precision(n, MIGR, count):
    Aborigines, Foreigners, _ = migrate([n, n], MIGR, 2)
    assert [len(f) for f in Foreigners] == [count, count]
    assert [len(a) for a in Aborigines] == [n - count, n - count]


def test_worked_example(monkeypatch):
    picks = iter([np.array([2]), np.array([0]), np.array([3, 1])])
    monkeypatch.setattr(np.random, "choice", lambda *a, **k: next(picks))
    Aborigines, Foreigners, FromPlaces = migrate([3, 2, 4], 0.5, 2)
    assert (Aborigines, Foreigners, FromPlaces.tolist()) == (
        [[0, 1], [1], [0, 2]], [[3, 1], [2], [0]], [2, 0, 1])
    picks = iter([np.array([2]), np.array([0]), np.array([3, 1])])
    assert migrate([3, 2, 4], 0.5, 2, Separate=False) == [[8, 6, 0, 1], [2, 4], [3, 5, 7]]


def test_structures_and_shared_lists():
    assert migrate([4, 4, 4, 4], 0.5, 2)[2].tolist() == [3, 0, 1, 2]
    shifts = set()
    for seed in range(40):
        np.random.seed(seed)
        _, Foreigners, FromPlaces = migrate([4, 4, 4], 0.5, 1)
        for i in range(3):
            for j in range(3):
                assert (Foreigners[i] is Foreigners[j]) == (FromPlaces[i] == FromPlaces[j])
        assert migrate([3, 3], 0.5, 1)[2].tolist() == [1, 0]
        np.random.seed(seed)
        shifts.add(tuple(migrate([2, 2, 2], 0.5, 0)[2]))
    assert shifts == {(0, 1, 2), (1, 2, 0), (2, 0, 1)}


def test_random_stayers_come_from_the_first_positions():
    overlap = False
    for seed in range(300):
        np.random.seed(seed)
        Aborigines, Foreigners, _ = migrate([5, 5], 0.4, 2, 0, 1)
        for k, stay in enumerate(Aborigines):
            assert len(stay) == 3 == len(set(stay)) and set(stay) <= {0, 1, 2, 3}
            overlap |= bool(set(stay) & {int(i) for i in Foreigners[1 - k]})
    assert overlap  # an emigrant may also stay


def test_fittest_leave_and_fitness_order_of_stayers():
    fit = [np.array([[3.0], [9.0], [1.0], [7.0], [5.0]]), np.array([[0.0], [2.0], [1.0]])]
    Aborigines, Foreigners, _ = migrate([5, 3], 0.4, 2, True, 2, fit)
    assert Foreigners == [[1], [1, 3]] and Aborigines == [[4, 0, 2], [2, 0]]
    assert migrate([5, 3], 1, 2, 1, 2, fit)[0] == [[], []]


class Untouchable:
    def __getitem__(self, k):
        raise AssertionError("FitnVs read")


@pytest.mark.parametrize("Replacement", [0, 1])
def test_fitness_unread_when_not_needed(Replacement):
    for FitnVs in (None, Untouchable()):
        assert len(migrate([4, 6], 0.5, 2.7, False, Replacement, FitnVs)[0]) == 2


TEXT = {
    "type": "The type of PopSizes must list. (输入参数PopSizes必须是list类型。)",
    "size": "The size of every population must be bigger than 0. (种群规模必须大于0。)",
    "range": "The elements of PopSizes must be less than 2^31. (种群规模列表PopSizes的元素必须小于2^31。)",
    "subpop": "The number of populations must be bigger than 1. (种群数目必须大于1。)",
    "rate": "Migration rate must be in (0, 1]. (子种群间的迁移概率MIGR必须在(0, 1]之间。)",
    "structure": "Structure must be 0, 1 or 2. (迁移种群的结构Structure必须是0, 1或2。)",
    "select": "Select must be 0 or 1. (输入参数Select必须是0或1。)",
    "replacement": "Replacement must be 0, 1 or 2. (输入参数Replacement必须是0，1或2。)",
    "fitnvs": "FitnVs must not be None when Select=1 or Replacement=2 . "
              "(当Select=1或Replacement=2时，必须传入FitnVs参数。)",
    "separate": "Separate must be True or False. (输入参数Separate必须是True或False。)",
}


class ListSubclass(list):
    pass


@pytest.mark.parametrize("args, key", [
    (((5, 5), 5), "type"),                   # before the rate
    ((ListSubclass([5]),), "subpop"),
    (([4, 0], 5, 9), "size"),
    (([-1, 3],), "size"),
    (([2**31, 3],), "range"),
    (([2**31], 5), "range"),                 # before the count of populations
    (([NAN, 3],), "range"),
    (([math.inf, 3],), "range"),
    (([5], 5, 9), "subpop"),
    (([],), "subpop"),
    (([5, 5], 0), "rate"),
    (([5, 5], -0.1, 9), "rate"),
    (([5, 5], 1.5), "rate"),
    (([5, 5], 1e300), "rate"),               # beyond the float range: infinite, rejected
    (([5, 5], -1e300), "rate"),
    (([5, 5], math.inf), "rate"),
    (([5, 5], 0.2, 3, 9, 9), "structure"),
    (([5, 5], 0.2, -1), "structure"),
    (([5, 5], 0.2, 0, 2, 9), "select"),
    (([5, 5], 0.2, 0, 0, 3), "replacement"),
    (([5, 5], 0.2, 0, 1, 0, None, None), "fitnvs"),
    (([5, 5], 0.2, 0, 0, 2), "fitnvs"),
    (([5, 5], 0.2, 0, 0, 0, None, 1), "separate"),
    (([5, 5], 0.2, 0, 0, 0, None, None), "separate"),
    (([5, 5], 0.2, 0, 0, 0, None, np.bool_(True)), "separate"),
])
def test_migrate_messages_in_check_order(args, key):
    raises_message(migrate, *args, message=error_message("migrate", TEXT[key]))


class Longer(list):
    def __len__(self):
        return super().__len__() + 1


@pytest.mark.parametrize("args, kind, text, draws", [
    (((5, 5), None), TypeError, "must be real number, not NoneType", False),
    (((5, 5), "0.2"), TypeError, "must be real number, not str", False),
    (((5, 5), 0.2, None), TypeError, "an integer is required", False),
    (((5, 5), 0.2, 0, "1"), TypeError, "an integer is required", False),
    (((5, 5), 0.2, 2**40), OverflowError, "value too large to convert to int", False),
    (((5, 5), 0.2, 0, 0, -2**31 - 1), OverflowError, "value too large to convert to int", False),
    (([[1, 2], [3, 4]], 5), ValueError,
     "Buffer has wrong number of dimensions (expected 1, got 2)", False),
    (([5, 5], 0.2, 0, 1, 0, [np.ones((5, 1))], None), IndexError, "list index out of range",
     False),
    (([5, 5], 0.2, 0, 1, 0, [1, 2], None), AttributeError, "'int' object has no attribute 'T'",
     False),
    (([10, 10], 0.2, 2, 1, 0, [np.arange(12.0).reshape(-1, 1)] * 2), IndexError,
     "index 11 is out of bounds for axis 0 with size 10", False),
    (([10, 10], 0.2, 2, 0, 2, [-np.arange(11.0).reshape(-1, 1)] * 2), IndexError,
     "index 10 is out of bounds for axis 0 with size 10", True),
    ((Longer([3, 3, 3]), 0.5, 2), IndexError, "Out of bounds on buffer access (axis 0)", True),
])
def test_migrate_host_errors(args, kind, text, draws):
    raises_message(migrate, *args, kind=kind, message=text, draws_nothing=not draws)


def test_short_fitness_column_gives_fewer():
    fit = [np.array([[1.0], [2.0]]), np.ones((6, 1))]
    Aborigines, Foreigners, _ = migrate([6, 6], 0.5, 2, 1, 2, fit)
    assert Foreigners[1] == [1, 0] and Aborigines[0] == []


def test_size_truncated_to_zero_fails_in_the_draw():
    with pytest.raises(ValueError):
        migrate([0.5, 3])


# ---------------------------------------------------------------------------------------------
# traitchart

@pytest.fixture
def chart(monkeypatch, tmp_path):
    """A clean pyplot state, the working folder in tmp_path, and the record of the pyplot
    calls the module makes (name and arguments)."""
    monkeypatch.chdir(tmp_path)
    plt.close("all")
    plt.ioff()
    calls, depth = [], []
    for name in ("figure", "ion", "ioff", "pause", "show", "savefig"):
        original = getattr(plt, name)

        def spy(*args, _name=name, _original=original, **kwargs):
            # only the module's own calls, not those pyplot makes inside them
            if not depth:
                calls.append((_name, args))
            depth.append(_name)
            try:
                return _original(*args, **kwargs)
            finally:
                depth.pop()

        monkeypatch.setattr(plt, name, spy)
    with matplotlib.rc_context():
        yield calls
    plt.close("all")
    plt.ioff()


def names(calls):
    return [c[0] for c in calls]


def files(tmp_path):
    return sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file())


def grid_on(ax):
    return ax.xaxis.get_gridlines()[0].get_visible()


VARS2 = np.arange(10.0).reshape(5, 2)


def test_default_call_is_static(chart, tmp_path):
    ax = traitchart(VARS2)
    assert names(chart) == ["figure", "ion", "pause", "ioff", "show"]
    assert chart[2][1] == (0.01,)
    assert ax is plt.gca() and plt.get_fignums() == [1]
    assert not plt.isinteractive()
    [line] = ax.lines
    assert line.get_marker() == "o" and line.get_linestyle() == "None"
    assert line.get_markersize() == 3 and line.get_color() == "steelblue"
    assert line.get_label().startswith("_child") and ax.get_legend() is None
    assert np.array_equal(line.get_xdata(), VARS2[:, 0])
    assert np.array_equal(line.get_ydata(), VARS2[:, 1])
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Variable 1", "Variable 2")
    assert not grid_on(ax)
    assert matplotlib.rcParams["font.family"] == ["SimHei"]
    assert matplotlib.rcParams["axes.unicode_minus"] is False
    assert files(tmp_path) == []


@pytest.mark.parametrize("before", [False, True])
def test_frames_and_interactive_mode(chart, before):
    ax = traitchart(VARS2, "pop", None, None)
    assert plt.isinteractive() and names(chart) == ["figure", "ion", "pause", "show"]
    plt.ion() if before else plt.ioff()
    del chart[:]
    again = traitchart(VARS2[:3] + 1, "pop", False, ax, 2, 0.001)
    assert again is ax and plt.get_fignums() == [1]
    assert plt.isinteractive() is before
    assert chart == [("pause", (0.001,)), ("show", ())]
    [line] = ax.lines  # cleared, then drawn again
    assert line.get_xdata().tolist() == [1.0, 3.0, 5.0]
    assert ax.get_legend().get_texts()[0].get_text() == "The pop in the 2 generation"


@pytest.mark.parametrize("Label, gen, text", [
    ("pop", None, "pop"),
    ("pop", 12, "The pop in the 12 generation"),
    ("pop", "x", "The pop in the x generation"),
    (None, 12, None),
    ("", 3, None),
])
def test_legend_text(chart, Label, gen, text):
    ax = traitchart(VARS2, Label, False, "static", gen)
    legend = ax.get_legend()
    # an empty label is replaced by matplotlib's own "_child<n>"
    assert ax.lines[0].get_label() == text if text else ax.lines[0].get_label()[0] == "_"
    assert (legend and [t.get_text() for t in legend.get_texts()]) == ([text] if text else None)


@pytest.mark.parametrize("saveFlag, Label, gen, path, ax, saved", [
    (True, "", None, "out/", "static", "out/result1.svg"),
    (True, None, 4, "out/", "static", "out/result1.svg"),
    (True, "pop", None, "out", "static", "outpop.svg"),
    (True, "pop", 12, "x_", "static", "x_pop.svg"),
    (True, "pop", None, "first_", None, "first_pop.svg"),
    (1, "p", None, "s_", "static", "s_p.svg"),
    (2, "p", None, "s_", "static", None),
    (0, "p", None, "s_", None, None),
])
def test_saving(chart, tmp_path, saveFlag, Label, gen, path, ax, saved):
    (tmp_path / "out").mkdir()
    traitchart(VARS2, Label, saveFlag, ax, gen, 0.001, "ignored", str(tmp_path) + "/" + path)
    assert files(tmp_path) == ([saved] if saved else [])
    if saved:
        [(_, (name,))] = [c for c in chart if c[0] == "savefig"]
        assert name == str(tmp_path) + "/" + saved


def test_saved_picture(chart, tmp_path):
    matplotlib.rcParams["svg.fonttype"] = "none"  # text as text, to read it back
    Vars = np.random.default_rng(1).random((7, 2))
    traitchart(Vars, "pop", True, "static", 12, 0.001, "", str(tmp_path) + "/", ["a", "b"], True)
    root = ET.parse(tmp_path / "pop.svg").getroot()
    texts = {"".join(t.itertext()).strip() for t in root.iter("{http://www.w3.org/2000/svg}text")}
    assert {"The pop in the 12 generation", "a", "b"} <= texts
    markers = {p.get("id") for p in root.iter("{http://www.w3.org/2000/svg}path")
               if "#4682b4" in (p.get("style") or "")}
    uses = [u for u in root.iter("{http://www.w3.org/2000/svg}use")
            if (u.get("{http://www.w3.org/1999/xlink}href") or "")[1:] in markers]
    assert len(uses) == 7 + 1  # one per individual, one in the legend


AXES = object()  # stands for an axes made in the test


@pytest.mark.parametrize("kwargs, key", [
    (dict(saveFlag=True, ax=AXES), "save"),
    (dict(saveFlag=2, ax=AXES), "save"),
    (dict(saveFlag=True, ax=AXES, gridFlag=1), "save"),
    (dict(gridFlag=1), "grid"),
    (dict(gridFlag=0), "grid"),
    (dict(gridFlag="True"), "grid"),
    (dict(gridFlag=np.bool_(True)), "grid"),
    (dict(saveFlag=None, ax=AXES, gridFlag=0), "grid"),
])
def test_chart_messages(chart, kwargs, key):
    text = {"save": "The saveFlag must be False when ax is not None. "
                    "(当ax是非None和非static时，保存标记saveFlag必须是False。)",
            "grid": "The gridFlag must be True or False. (当gridFlag不是None时，其值必须是True或False。)"}
    if kwargs.get("ax") is AXES:
        kwargs["ax"] = plt.figure().gca()
    matplotlib.rcParams["font.family"] = ["serif"]
    figures = plt.get_fignums()
    del chart[:]
    raises_message(traitchart, VARS2, message=error_message("traitchart", text[key]), **kwargs)
    assert matplotlib.rcParams["font.family"] == ["serif"]  # nothing set
    assert plt.get_fignums() == figures and chart == []


def test_grid_flags(chart):
    assert grid_on(traitchart(VARS2, gridFlag=True))
    assert not grid_on(traitchart(VARS2, gridFlag=None))


@pytest.mark.filterwarnings("ignore:No artists with labels found")
@pytest.mark.parametrize("shape, lines, points, x", [
    ((4, 1), 1, 4, [1.0]),
    ((0, 1), 0, 0, None),
    ((0, 2), 1, 0, None),
    ((4, 5), 4, 5, [1.0, 2.0, 3.0, 4.0, 5.0]),
    ((1, 5), 1, 5, [1.0, 2.0, 3.0, 4.0, 5.0]),
    ((0, 5), 0, 0, None),
])
def test_shapes(chart, shape, lines, points, x):
    Vars = np.arange(float(np.prod(shape))).reshape(shape)
    ax = traitchart(Vars, "set")
    assert len(ax.lines) == lines
    assert all(len(line.get_xdata()) == points for line in ax.lines)
    if x is not None:
        assert all(sorted(set(line.get_xdata().tolist())) == x for line in ax.lines)
        assert [line.get_label() for line in ax.lines][0] == "set"
        assert all(line.get_label().startswith("_") for line in ax.lines[1:])
    if shape[1] != 2:
        assert (ax.get_xlabel(), ax.get_ylabel()) == ("Variable Number", "Value")
    assert ax.get_legend() is not None


def test_three_variables(chart):
    Vars = np.arange(12.0).reshape(4, 3)
    ax = traitchart(Vars, "", None, None, None, 0.001, "", "", ["x", "y", "z"])
    assert ax.name == "3d" and (ax.elev, ax.azim) == (30, 45)
    assert tuple(ax.figure.get_size_inches()) == (7, 4.6)
    assert (ax.get_xlabel(), ax.get_ylabel(), ax.get_zlabel()) == ("x", "y", "z")
    assert chart[0] == ("figure", ())
    ax.view_init(10, 20)
    assert traitchart(Vars + 1, ax=ax) is ax
    assert (ax.elev, ax.azim) == (10, 20) and len(ax.lines) == 1
    assert ax.get_zlabel() == "Variable 3" and plt.get_fignums() == [1]


@pytest.mark.parametrize("args, kwargs, kind, text, settings", [
    ((np.ones(3),), {}, IndexError, "tuple index out of range", True),
    ((None,), {}, AttributeError, "'NoneType' object has no attribute 'shape'", True),
    ((VARS2, 5, None, "static", 1), {}, TypeError,
     'can only concatenate str (not "int") to str', True),
    ((VARS2, 5, True), {}, TypeError, 'can only concatenate str (not "int") to str', True),
    ((VARS2, "p", True), dict(save_path=None), TypeError,
     "unsupported operand type(s) for +: 'NoneType' and 'str'", True),
    ((VARS2,), dict(xyzLabel=["a"]), IndexError, "list index out of range", True),
    ((np.ones((3, 0)),), {}, AttributeError, "'str' object has no attribute 'grid'", True),
    ((np.ones((3, 0)), "p", None, None), {}, AttributeError,
     "'NoneType' object has no attribute 'legend'", True),
    ((VARS2,), dict(ax="bogus"), AttributeError, "'str' object has no attribute 'cla'", True),
])
def test_chart_host_errors(chart, args, kwargs, kind, text, settings):
    matplotlib.rcParams["font.family"] = ["serif"]
    raises_message(traitchart, *args, kind=kind, message=text, **kwargs)
    assert (matplotlib.rcParams["font.family"] == ["SimHei"]) is settings


@pytest.mark.parametrize("title", ["A title", 5, None])
def test_title_has_no_effect(chart, title):
    ax = traitchart(VARS2, "", None, "static", None, 0.001, title)
    assert names(chart) == ["figure", "ion", "pause", "ioff", "show"]
    assert ax.get_title() == ""
    # no text anywhere in the figure (a suptitle, say) beyond a plain call's
    texts = [t.get_text() for t in ax.figure.findobj(matplotlib.text.Text) if t.get_text()]
    plt.close("all")
    plain = traitchart(VARS2, "", None, "static", None, 0.001)
    assert texts == [t.get_text() for t in plain.figure.findobj(matplotlib.text.Text)
                     if t.get_text()]


def test_later_frame_without_columns_keeps_the_axes(chart):
    ax = traitchart(VARS2, "", None, None)
    assert traitchart(np.ones((3, 0)), "", None, ax) is ax and len(ax.lines) == 1


def test_chart_module_names():
    assert chart_module.np is np and chart_module.matplotlib is matplotlib
    assert chart_module.plt is plt and chart_module.Axes3D.name == "3d"


@pytest.mark.parametrize("name, text", [
    ("matplotlib", "'NoneType' object has no attribute 'rcParams'"),
    ("plt", "'NoneType' object has no attribute 'figure'"),
    ("np", "'NoneType' object has no attribute 'ones'"),
])
def test_chart_names_read_at_each_use(chart, monkeypatch, name, text):
    monkeypatch.setattr(chart_module, name, None)
    raises_message(traitchart, np.ones((2, 1)), kind=AttributeError, message=text)
