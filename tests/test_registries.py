"""The lists kept by hand beside the code agree with it: CMakeLists.txt's module groups with
README.md's module table, and core/README.md's table of shared headers with the includes."""
import pathlib
import re

import pytest

from helpers import source_modules

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORE = ROOT / "core"

pytestmark = [
    pytest.mark.skipif(not CORE.is_dir(), reason="needs the source tree"),
    pytest.mark.plain_only(reason="checks the sources, not the build: once is enough"),
]


def runs(pairs):
    """(family, [modules]) for each run of consecutive pairs of one family."""
    out = []
    for family, module in pairs:
        if out and out[-1][0] == family:
            out[-1][1].append(module)
        else:
            out.append((family, [module]))
    return out


def readme_groups():
    """README.md's module table as runs of one family, in its order."""
    rows = re.findall(r"^\| \[?`(\w+)`(?:\]\([^)]*\))? \| .* \| ([^|]+?) \|$", (ROOT / "README.md").read_text(),
                      re.M)
    return runs([(family, module) for module, family in rows])


def cmake_groups():
    """CMakeLists.txt's orvalin_module lines under their family comments, in its order."""
    text = (ROOT / "CMakeLists.txt").read_text()
    text = text[text.index("# The modules by family"):].split("\n", 1)[1]
    pairs, family = [], None
    for line in text.splitlines():
        if line.startswith("# "):
            family = line[2:].strip().lower()
        elif line.startswith("orvalin_module("):
            pairs.append((family, re.match(r"orvalin_module\((\w+)", line).group(1)))
    return runs(pairs)


def test_cmake_builds_the_modules_in_the_order_and_groups_of_the_readme_table():
    assert cmake_groups() == readme_groups()


def listed(groups):
    return sorted(m for _, modules in groups for m in modules)


def test_every_source_is_built_and_in_the_readme_table():
    # a module is its core/<module>.cpp (core/_<name>.cpp is a native part, not a module)
    assert listed(cmake_groups()) == source_modules()
    assert listed(readme_groups()) == source_modules()


# ---------------------------------------------------------------- shared headers

_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def reached(path, seen):
    """Every project header `path` includes, directly or through another header (a quoted
    include is looked up beside the includer first, then in core/)."""
    for name in _INCLUDE.findall(path.read_text()):
        for base in (path.parent, CORE):
            target = (base / name).resolve()
            if target.is_file():
                if target not in seen:
                    seen.add(target)
                    reached(target, seen)
                break
    return seen


def includers():
    """For each header of core/ and core/front/, the modules whose source reaches it."""
    out = {}
    for source in CORE.glob("*.cpp"):
        for header in reached(source, set()):
            out.setdefault(header.relative_to(CORE.resolve()).as_posix(), set()).add(source.stem)
    return out


def shared_table():
    """core/README.md's shared-header table: header -> the cell naming its includers."""
    text = (CORE / "README.md").read_text()
    rows = re.findall(r"^\| `(_\w+\.hpp)` \|[^|]*\|[^|]*\| ([^|]+) \|$", text, re.M)
    return dict(rows)


def named_modules(cell, table, found, modules):
    """The modules a cell names: each module in backticks, "every module of `front/x.hpp`" as
    the modules that include that header, "(see `_y.hpp`)" as the modules of y's row."""
    names = {n for n in re.findall(r"`(\w+)`", cell) if n in modules}
    for header in re.findall(r"every module of `([\w/.]+)`", cell):
        names |= found[header]
    for other in re.findall(r"\(see `([\w.]+)`\)", cell):
        names |= named_modules(table[other], table, found, modules)
    return names


def test_shared_header_table_names_every_shared_header_and_its_includers():
    found = includers()
    modules = {p.stem for p in CORE.glob("*.cpp")}
    table = shared_table()
    shared = {h for h, ms in found.items() if h.startswith("_") and len(ms) > 1}
    assert set(table) == shared
    for header, cell in table.items():
        assert named_modules(cell, table, found, modules) == found[header], header
