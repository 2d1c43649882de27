"""docs/reference.md held against the package: every public callable of every module has its
section (or, published by several modules, the "Also published as" line of its home section),
every parameter of its usage text's call lines is named in that section, and README.md's module
table links each module to its section; the usage texts are as README.md's "Usage texts" says;
None in the calls of README.md's examples means the default where README.md says so."""
import ast
import importlib
import keyword
import os
import re
from pathlib import Path

import numpy as np
import pytest

from helpers import installed_modules, run_python, source_modules, tail_text

ROOT = Path(__file__).resolve().parents[1]
REFERENCE = ROOT / "docs" / "reference.md"
README = ROOT / "README.md"

MODULES = installed_modules()


def sections(text):
    """{heading: body} of the `### ` sections; a body runs to the next `##` or `###` heading."""
    out, name, body = {}, None, []
    for line in text.splitlines():
        if line.startswith("## ") or line.startswith("### "):
            if name is not None:
                out[name] = "\n".join(body)
            name, body = None, []
            if line.startswith("### "):
                name = line[4:].strip()
                assert name not in out, f"two sections {name}"
        elif name is not None:
            body.append(line)
    if name is not None:
        out[name] = "\n".join(body)
    return out


REF_TEXT = REFERENCE.read_text(encoding="utf-8")
SECTIONS = sections(REF_TEXT)


def heading(home, name):
    return f"`{home}`" if name == home else f"`{home}.{name}`"


def home_of(module, obj):
    """The module of orvalin.core an object belongs to, None for another library's (an import)."""
    owner = getattr(obj, "__module__", None) or ""
    if owner.startswith("orvalin.core."):
        return owner[len("orvalin.core."):]
    if owner == module:  # the classes a module defines from its own source
        return module
    return None


def public(module):
    """(name, object, home) of each public callable of `module`; home None for an import."""
    mod = importlib.import_module(f"orvalin.core.{module}")
    for name in sorted(dir(mod)):
        obj = getattr(mod, name)
        if name.startswith("_") or not callable(obj) or isinstance(obj, type(mod)):
            continue
        yield name, obj, home_of(module, obj)


def call_parameters(obj, name):
    """The parameter names in the call lines under 语法 of obj's usage text, in order."""
    doc = obj.__doc__ or ""
    if "语法:" not in doc:
        return []
    block = re.split(r"\n(?=\S)", doc.split("语法:", 1)[1], maxsplit=1)[0]
    names = []
    for args in re.findall(r"(?<![A-Za-z0-9_])" + re.escape(name) + r"\(([^)]*)\)", block):
        for arg in args.split(","):
            arg = arg.strip()
            if arg.isidentifier() and not keyword.iskeyword(arg) and arg not in names:
                names.append(arg)
    return names


def slug(title):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, blanks as hyphens."""
    return re.sub(r"[^a-z0-9 _-]", "", title.lower()).replace(" ", "-")


def test_the_package_has_a_module_for_each_source():
    assert MODULES == source_modules()


@pytest.mark.parametrize("module", MODULES)
def test_every_public_callable_has_its_section(module):
    problems = []
    for name, obj, home in public(module):
        if home is None:
            # an import from another library: one line in its module's sections
            mine = "\n".join(b for h, b in SECTIONS.items() if h.strip("`").split(".")[0] == module)
            if f"`{module}.{name}`" not in mine:
                problems.append(f"{module}.{name} (an import) is not named in {module}'s section")
            continue
        title = heading(home, name)
        body = SECTIONS.get(title)
        if body is None:
            problems.append(f"no section {title} for {module}.{name}")
            continue
        if f"Module: `orvalin.core.{home}`" not in body:
            problems.append(f"section {title} lacks its Module line")
        if home != module:
            published = [ln for ln in body.splitlines() if ln.startswith("Also published as")]
            if not any(f"`{module}.{name}`" in ln for ln in published):
                problems.append(f"section {title} does not say it is published as {module}.{name}")
    assert not problems, "\n".join(problems)


@pytest.mark.parametrize("module", MODULES)
def test_every_call_parameter_is_named_in_its_section(module):
    problems = []
    for name, obj, home in public(module):
        if home != module:
            continue  # an import, or described in its home module's section
        body = SECTIONS.get(heading(home, name), "")
        missing = [p for p in call_parameters(obj, name) if f"`{p}`" not in body]
        if missing:
            problems.append(f"{heading(home, name)} does not name {missing}")
    assert not problems, "\n".join(problems)


def module_table():
    """{module: first cell} of the rows of README.md's module table."""
    text = README.read_text(encoding="utf-8")
    part = text.split("## The modules", 1)[1].split("\n## ", 1)[0]
    rows = {}
    for line in part.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not line.startswith("|") or len(cells) < 3 or cells[0] in ("module", "---"):
            continue
        found = re.search(r"`(\w+)`", cells[0])
        if found:
            rows[found.group(1)] = cells[0]
    return rows


def first_section(module):
    for title in SECTIONS:  # in the file's order
        if title.strip("`").split(".")[0] == module:
            return title
    return None


@pytest.mark.parametrize("module", MODULES)
def test_readme_links_each_module_to_its_section(module):
    rows = module_table()
    assert module in rows, f"README.md's module table has no row for {module}"
    title = first_section(module)
    assert title is not None, f"docs/reference.md has no section of {module}"
    assert rows[module] == f"[`{module}`](docs/reference.md#{slug(title)})"


def test_helpers_read_what_they_should():
    assert slug("`indicator.HV`") == "indicatorhv"
    assert slug("`cos_gapmatrix`") == "cos_gapmatrix"
    from orvalin.core import joinbreach, spawnspread

    assert call_parameters(joinbreach.joinbreach, "joinbreach") == ["CV", "Threshold", "Parallel"]
    assert call_parameters(spawnspread.spawnspread, "spawnspread") == ["Dim", "NUM", "Div"]


# ---------------------------------------------------------------- usage texts

HEADINGS = ("描述", "语法", "输入参数", "输出参数", "返回参数", "注意", "例如", "参考文献")
# what README.md's "Usage texts" paragraph names as departing from the common layout
NO_TEXT = {"spawnspread.comb", "guidechoose.cos_simularity_self_and_modify_the_eye_elements",
           "indicator.HyperVolume", "indicator.MultiList", "indicator.Node"}
ONE_LINE = {"nichechoose.cos_simularity", "guidechoose.cos_gapmatrix"}
CALL_FORMS_FIRST = {"indicator.GD", "indicator.IGD", "indicator.Spacing"}


def own_callables():
    """{home.name: object} of every public callable the modules define (imports left out)."""
    found = {}
    for module in MODULES:
        for name, obj, home in public(module):
            if home is not None:
                found.setdefault(f"{home}.{name}", obj)
    return found


def usage_paragraph():
    text = README.read_text(encoding="utf-8")
    return text.split("**Usage texts.**", 1)[1].split("\n\n", 1)[0]


def headings(doc):
    """The headings of a usage text in their order: a known word, then a colon, alone on a line."""
    return [line.rstrip(":") for line in doc.splitlines()
            if line.endswith(":") and line.rstrip(":") in HEADINGS]


def test_usage_texts_are_as_the_readme_says():
    paragraph = " ".join(usage_paragraph().split())
    found = own_callables()
    assert NO_TEXT | ONE_LINE <= set(found)
    for qualified in sorted(found):
        obj, name = found[qualified], qualified.split(".")[1]
        # a class's own text, not the one it inherits
        doc = obj.__dict__.get("__doc__") if isinstance(obj, type) else obj.__doc__
        if qualified in NO_TEXT:
            assert doc is None, qualified
            if isinstance(obj, type):
                methods = [f for f in vars(obj).values() if callable(f)]
                assert methods and all(f.__doc__ is None for f in methods), qualified
            assert f"`{qualified}`" in paragraph or f"`{name}`" in paragraph, qualified
            continue
        if qualified in ONE_LINE:
            assert len(doc.strip().splitlines()) == 1 and not headings(doc), qualified
            assert "Core version" not in doc and f"`{qualified}`" in paragraph, qualified
            continue
        assert doc.startswith(f"{name} : function - "), qualified
        assert doc.endswith("\nCore version: 2.7"), qualified
        heads = headings(doc)
        assert "语法" in heads and "输入参数" in heads, (qualified, heads)
        assert ("输出参数" in heads) != ("返回参数" in heads), (qualified, heads)
        if qualified in CALL_FORMS_FIRST:
            assert heads.index("语法") < heads.index("描述"), (qualified, heads)
        else:
            assert heads.index("描述") < heads.index("语法"), (qualified, heads)
        assert ("例如" in heads) == (qualified == "ranking.ranking"), qualified
    for qualified in CALL_FORMS_FIRST:
        assert f"`{qualified.split('.')[1]}`" in paragraph


def test_help_needs_the_module_imported():
    # the package imports no module by itself: the README's way to a usage text
    code = ("import orvalin.core, pydoc\n"
            "print(hasattr(orvalin.core, 'tour'))\n"
            "from orvalin.core import tour\n"
            "print(pydoc.render_doc(tour.tour).count('tour : function - '))\n")
    out = run_python(code, 120, dict(os.environ))
    assert out.returncode == 0, tail_text(out.stderr)
    assert out.stdout.split() == [b"False", b"1"]
    paragraph = " ".join(usage_paragraph().split())
    assert "`from orvalin.core import tour` and then `help(tour.tour)`" in paragraph


# ---------------------------------------------------------------- the calls in the examples

def calls_part():
    text = README.read_text(encoding="utf-8")
    return text.split("### The calls in the examples", 1)[1].split("\n## ", 1)[0]


def calls_defaults():
    """(call, parameter, default) of each parameter given a default in the table of README.md's
    "The calls in the examples"."""
    found = []
    for line in calls_part().splitlines():
        if not line.startswith("| `"):
            continue
        for call, params in re.findall(r"`(\w+\.\w+)\(([^)]*)\)`", line.split(" | ")[0]):
            for param in params.split(","):
                name, equals, default = (s.strip() for s in param.partition("="))
                if equals:
                    found.append((call, name, default))
    return found


def none_exceptions():
    """{(module, parameter)} that the table's sentence names as not taking None for the default:
    the parameters after each "`module`'s", up to the next comma."""
    sentence = re.search(r"None, too, means the default, except for (.*?)\);",
                         " ".join(calls_part().split())).group(1)
    named = re.split(r"`(\w+)`'s", sentence)
    return {(module, parameter) for module, rest in zip(named[1::2], named[2::2])
            for parameter in re.findall(r"`(\w+)`", rest.split(",")[0])}


def example_inputs():
    """The leading arguments of each call of the table, small and fixed."""
    spawnfield = importlib.import_module("orvalin.core.spawnfield").spawnfield
    ranges = np.array([[0, 0], [1, 7]])
    FieldD = spawnfield("BG", [0, 1], ranges)
    Chrom = np.random.RandomState(0).randint(0, 2, (6, 17))
    X = np.random.RandomState(1).uniform(-0.2, 1.2, (6, 3))
    bounds = np.array([[0.0, 0, 0], [1, 1, 1], [0, 0, 1]])
    # two points repeated, so that the crowding distance's two modes differ
    O = np.ascontiguousarray([[1, 5], [2, 3], [2, 3], [3, 2.5], [4, 1], [1.5, 4], [1.5, 4]],
                             dtype=float)
    return {
        "spawnfield.spawnfield": ("BG", [0, 1], ranges),
        "spawnpop.spawnpop": ("RI", 5, spawnfield("RI", [0, 1], ranges)),
        "bitdecode.bitdecode": (Chrom, FieldD),
        "ranking.ranking": (np.array([[3.0], [1], [2], [5], [4]]),),
        "selecting.selecting": ("tour", np.arange(1.0, 7).reshape(-1, 1)),
        "twocutcross.twocutcross": (Chrom,),
        "bitjolt.bitjolt": ("BG", Chrom),
        "frontsorttree.frontsorttree": (O,),
        "elbowroom.elbowroom": (O, np.ones(7)),
        "spreadblend.spreadblend": (X,),
        "edgemend.edgemend": ("RI", X, bounds),
        "curvejolt.curvejolt": ("RI", X, bounds),
        "indicator.HV": (O,),
        "indicator.IGD": (O, O[::2].copy()),
    }


def outcome(function, args, kwargs):
    """What a call gives from a fixed seed: its result, or the text of its exception."""
    np.random.seed(5)
    try:
        return function(*args, **kwargs)
    except Exception as error:  # a refusal is an outcome too
        return f"{type(error).__name__}: {error}"


def same(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return isinstance(a, str) and isinstance(b, str) and a == b
    if isinstance(a, tuple):
        return isinstance(b, tuple) and len(a) == len(b) and all(map(same, a, b))
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and np.array_equal(a, b, equal_nan=True)


def test_the_calls_table_is_read_whole():
    assert {call for call, _, _ in calls_defaults()} == set(example_inputs())
    assert none_exceptions()


@pytest.mark.parametrize("call, parameter, default", calls_defaults())
def test_none_means_the_default_except_where_the_readme_says(call, parameter, default):
    module, name = call.split(".")
    function = getattr(importlib.import_module(f"orvalin.core.{module}"), name)
    args = example_inputs()[call]
    omitted = outcome(function, args, {})
    assert same(outcome(function, args, {parameter: ast.literal_eval(default)}), omitted)
    none_is_default = same(outcome(function, args, {parameter: None}), omitted)
    assert none_is_default == ((module, parameter) not in none_exceptions())
