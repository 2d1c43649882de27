"""Kernel headers hold nothing of Python: each compiles with the C++ compiler alone, with and
without OpenMP, warning-free.

Nearly all of such a compile is support/kernel.hpp's standard headers (the intrinsics above
all), and most headers begin with kernel.hpp: their first include, or the first include of the
header that comes first, and so on, is kernel.hpp, with nothing but comments and #pragma once
before it. A header that begins so is compiled after a precompiled kernel.hpp, built with the
same flags: the translation unit is the same token for token (kernel.hpp's #pragma once makes
the header's own include of it empty), so the header is still checked on its own, with every
warning. kernel.hpp itself, and every header that does not begin with it, is compiled from its
source alone."""
import os
import pathlib
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

CORE = pathlib.Path(__file__).resolve().parent.parent / "core"
KERNEL = CORE / "support" / "kernel.hpp"


def kernel_support():
    """support/kernel.hpp and every support header it reaches: each must compile alone."""
    found, todo = set(), [KERNEL]
    while todo:
        header = todo.pop()
        if header in found or not header.is_file():
            continue
        found.add(header)
        included = re.findall(r'^#include "([^"]+)"', header.read_text(), re.M)
        todo += [header.parent / name for name in included]
    return sorted(found)


HEADERS = sorted(CORE.glob("_*.hpp")) + kernel_support()
FLAGS = ["-std=c++17", "-Wall", "-Wextra", "-Werror", "-Wno-unused-parameter", "-I", str(CORE)]

pytestmark = [
    pytest.mark.skipif(not CORE.is_dir(), reason="needs the source tree"),
    pytest.mark.skipif(shutil.which("g++") is None, reason="needs g++"),
    # the sources are what is checked: the same under a sanitizer build
    pytest.mark.plain_only(reason="checks the sources, not the build: once is enough"),
]

_QUOTED_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
_PRAGMA_ONCE = re.compile(r"#\s*pragma\s+once")


def _directives(path):
    """The header's non-blank lines with its comments removed."""
    text = re.sub(r"/\*.*?\*/", " ", path.read_text(), flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return [line.strip() for line in text.splitlines() if line.strip()]


def begins_with_kernel(path, seen=()):
    """Whether the first thing in the header, past comments and #pragma once, is an include of
    kernel.hpp or of a project header that itself begins with kernel.hpp."""
    lines = [ln for ln in _directives(path) if not _PRAGMA_ONCE.fullmatch(ln)]
    first = _QUOTED_INCLUDE.fullmatch(lines[0]) if lines else None
    if first is None:
        return False
    # a quoted include is looked up beside the includer first, then in core/ (-I)
    found = [p.resolve() for p in (path.parent / first.group(1), CORE / first.group(1))
             if p.is_file()]
    if not found:
        return False
    target = found[0]
    if target == KERNEL.resolve():
        return True
    return target not in seen and begins_with_kernel(target, seen + (target,))


def _compile(flags, source):
    """The first error or warning of compiling `source`, None when it compiles cleanly."""
    out = subprocess.run(["g++", *flags, "-x", "c++", "-"], input=source,
                         capture_output=True, text=True)
    if out.returncode == 0:
        return None
    first = [ln for ln in out.stderr.splitlines() if "error" in ln or "warning" in ln]
    return (first or [out.stderr])[0]


@pytest.mark.parametrize("openmp", [False, True], ids=["serial", "openmp"])
def test_kernel_headers_compile_without_python(openmp, tmp_path):
    flags = FLAGS + (["-fopenmp"] if openmp else [])
    # kernel.hpp precompiled, through a prefix header of its own (#pragma once warns in a main
    # file); a prefix that fails to build leaves no .gch, and kernel.hpp's own compile below
    # reports why
    prefix = tmp_path / "prefix.hpp"
    prefix.write_text(f'#include "{KERNEL}"\n')
    subprocess.run(["g++", *flags, "-x", "c++-header", str(prefix), "-o", f"{prefix}.gch"],
                   capture_output=True)

    def compile_alone(header):
        # through an include, as a module includes it (#pragma once warns in a main file)
        source = f'#include "{header}"\n'
        if header != KERNEL and begins_with_kernel(header):
            source = f'#include "{prefix}"\n' + source
        error = _compile([*flags, "-fsyntax-only"], source)
        return (header.name, error) if error else None

    with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        failed = dict(f for f in pool.map(compile_alone, HEADERS) if f)
    assert not failed, "\n".join(f"{h}: {e}" for h, e in failed.items())


@pytest.mark.parametrize("text, begins", [
    pytest.param('#pragma once\n// a note\n#include "support/kernel.hpp"\n', True, id="kernel"),
    pytest.param('/* a\n note */\n#pragma once\n#include "support/kernel.hpp"\nint f();\n', True,
                 id="block-comment"),
    pytest.param('#pragma once\n#include "lead.hpp"\n', True, id="through-lead"),
    pytest.param('#pragma once\n#include <cstdint>\n#include "support/kernel.hpp"\n', False,
                 id="standard-first"),
    pytest.param('#pragma once\nint f();\n#include "support/kernel.hpp"\n', False, id="code-first"),
    pytest.param('#pragma once\n#include "late.hpp"\n', False, id="through-late"),
    pytest.param('#pragma once\n#include "missing.hpp"\n', False, id="missing"),
    pytest.param('#pragma once\n#include "loop.hpp"\n', False, id="loop"),
    pytest.param('#pragma once\n', False, id="no-include"),
])
def test_begins_with_kernel_reads_only_the_first_include(tmp_path, text, begins):
    # headers beside the one read, looked up there before core/: lead.hpp begins with
    # kernel.hpp, late.hpp has code before it, loop.hpp includes itself first
    (tmp_path / "lead.hpp").write_text('#pragma once\n#include "support/kernel.hpp"\n')
    (tmp_path / "late.hpp").write_text('#pragma once\nint g();\n#include "support/kernel.hpp"\n')
    (tmp_path / "loop.hpp").write_text('#pragma once\n#include "loop.hpp"\n')
    header = tmp_path / "header.hpp"
    header.write_text(text)
    assert begins_with_kernel(header) is begins
