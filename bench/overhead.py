"""Topic overhead: a small valid call of every module.

What a call costs beyond its work: argument checks, conversions, the seed drawn from NumPy's
global generator, the result array. The calls are the first valid call of each module in the
robustness tests' table (tests/fuzz/calls.py, written over the small inputs of
tests/fuzz/kit.py), of the module's own function where it has one (`indicator`: `GD`); the
size column gives the call. The peer is NumPy's add on two elements, about the least that any
call into NumPy costs. Run alone: python bench/overhead.py
"""
import importlib
import os
import sys
from functools import partial

import matplotlib

matplotlib.use("Agg")  # traitchart's call draws a figure
import numpy as np  # noqa: E402

import suite  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from fuzz import calls, kit  # noqa: E402,F401 - calls fills the table
from fuzz.cases import MODULES, PAR, split_name  # noqa: E402

SHOWN = 48  # characters of a call shown in the size column


def first_calls():
    """(module, function, argument sources) of each module, in the table's order."""
    chosen = {}
    for name, entry in MODULES.items():
        module, function = split_name(name)
        if module not in chosen or function == module:
            chosen[module] = (function, entry.calls[0])
    return [(module, function, args) for module, (function, args) in chosen.items()]


def cases():
    a = np.ones(2)
    add = suite.Peer("NumPy add, 2 elements", partial(np.add, a, a))
    names = vars(kit)
    for module, function, sources in first_calls():
        fn = getattr(importlib.import_module(f"orvalin.core.{module}"), function)
        args = [None if s == PAR else eval(s, names) for s in sources]
        serial = [False if s == PAR else a for s, a in zip(sources, args)]
        parallel = [True if s == PAR else a for s, a in zip(sources, args)]
        shown = ", ".join(s for s in sources if s != PAR)
        if len(shown) > SHOWN:
            shown = shown[:SHOWN - 1] + "…"
        op = module if function == module else f"{module}.{function}"
        yield suite.Case(op, shown, partial(fn, *serial),
                         partial(fn, *parallel) if PAR in sources else None, [add], main=False)


if __name__ == "__main__":
    sys.exit(suite.main(["overhead"], ["overhead"] + sys.argv[1:]))
