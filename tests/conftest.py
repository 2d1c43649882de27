"""Shared fixtures: the C library generator through ctypes, seeds, subprocess runs."""
import ctypes
import os
import subprocess
import sys

import numpy as np
import pytest

_libc = ctypes.CDLL(None)
_libc.rand.restype = ctypes.c_int
_libc.srand.argtypes = [ctypes.c_uint]


class CRand:
    """The process-wide C library generator, for recomputing a call's draws."""

    SCALE = 2.0 ** -31

    @staticmethod
    def srand(seed):
        _libc.srand(seed % 2**32)

    @staticmethod
    def rand():
        return _libc.rand()

    def seq(self, seed, n):
        """The first n numbers of rand() after srand(seed)."""
        self.srand(seed)
        return [_libc.rand() for _ in range(n)]

    def uniform(self):
        return _libc.rand() * self.SCALE


@pytest.fixture
def crand():
    return CRand()


def delta_for(seed):
    """The randDelta a call draws right after numpy.random.seed(seed)."""
    np.random.seed(seed)
    return int(np.random.randint(2, 2147483647))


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

    def run(code, n):
        env = dict(os.environ, OMP_NUM_THREADS=str(n))
        out = subprocess.run([sys.executable, "-c", code], env=env, check=True,
                             capture_output=True)
        return out.stdout

    return run
