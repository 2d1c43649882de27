"""docs/reference.md held against the package: every public callable of every module has its
section (or, published by several modules, the "Also published as" line of its home section),
every parameter of its usage text's call lines is named in that section, and README.md's module
table links each module to its section."""
import importlib
import keyword
import re
from pathlib import Path

import pytest

from helpers import installed_modules, source_modules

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
