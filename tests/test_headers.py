"""Kernel headers hold nothing of Python: each compiles with the C++ compiler alone, with and
without OpenMP, warning-free."""
import os
import pathlib
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor

import pytest

CORE = pathlib.Path(__file__).resolve().parent.parent / "core"


def kernel_support():
    """support/kernel.hpp and every support header it reaches: each must compile alone."""
    found, todo = set(), [CORE / "support" / "kernel.hpp"]
    while todo:
        header = todo.pop()
        if header in found or not header.is_file():
            continue
        found.add(header)
        included = re.findall(r'^#include "([^"]+)"', header.read_text(), re.M)
        todo += [header.parent / name for name in included]
    return sorted(found)


HEADERS = sorted(CORE.glob("_*.hpp")) + kernel_support()

pytestmark = [
    pytest.mark.skipif(not CORE.is_dir(), reason="needs the source tree"),
    pytest.mark.skipif(shutil.which("g++") is None, reason="needs g++"),
    # the sources are what is checked: the same under a sanitizer build
    pytest.mark.plain_only(reason="checks the sources, not the build: once is enough"),
]


@pytest.mark.parametrize("openmp", [False, True], ids=["serial", "openmp"])
def test_kernel_headers_compile_without_python(openmp):
    flags = ["-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
             "-Wno-unused-parameter", "-I", str(CORE)]
    if openmp:
        flags.append("-fopenmp")
    def compile_alone(header):
        # through an include, as a module includes it (#pragma once warns in a main file)
        out = subprocess.run(["g++", *flags, "-x", "c++", "-"],
                             input=f'#include "{header}"\n', capture_output=True, text=True)
        if out.returncode == 0:
            return None
        first = [ln for ln in out.stderr.splitlines() if "error" in ln or "warning" in ln]
        return header.name, (first or [out.stderr])[0]

    with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        failed = dict(f for f in pool.map(compile_alone, HEADERS) if f)
    assert not failed, "\n".join(f"{h}: {e}" for h, e in failed.items())
