"""Fixtures and hooks of the suite: the C library generator, seeded calls, runs under a
thread count, and the skips of the sanitizer stage. The plain helpers they build on are in
helpers.py."""
import os

import numpy as np
import pytest

from helpers import SANITIZER, CRand, delta_for, plain_only, run_python, tail_text


@pytest.fixture
def crand():
    return CRand()


@pytest.fixture
def seeded():
    """seeded(seed) -> randDelta; NumPy's global generator is reseeded so the next call draws it."""

    def prepare(seed):
        d = delta_for(seed)
        np.random.seed(seed)
        return d

    return prepare


@pytest.fixture
def run_threads():
    """run_threads(code, n) -> stdout bytes of `python -c code` under OMP_NUM_THREADS=n."""

    def run(code, n, timeout=300):
        out = run_python(code, timeout, dict(os.environ, OMP_NUM_THREADS=str(n)))
        assert out.returncode == 0, f"child exited with {out.returncode}\n{tail_text(out.stderr)}"
        return out.stdout

    return run


def pytest_collection_modifyitems(config, items):
    for item in items:
        if SANITIZER and plain_only(item):
            marker = item.get_closest_marker("plain_only")
            reason = marker.kwargs.get("reason") if marker else None
            item.add_marker(pytest.mark.skip(reason=reason or "caps memory or replaces a "
                                             "child's environment: not under the sanitizers"))
        if not SANITIZER and item.get_closest_marker("sanitizer_only"):
            item.add_marker(pytest.mark.skip(reason="runs in the sanitizer stage only "
                                                    "(ORVALIN_SANITIZER)"))
