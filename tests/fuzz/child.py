"""The child interpreter's loop: `python child.py CASES.json START FD`.

Runs the cases from START on, writing "S <i>" before case i and "R <i> <outcome>" after it to
the file descriptor FD, each line flushed, so that the parent knows which case a signal or a hang struck. An outcome is
"returned", "raised <type>", or "FAIL <what>" (a valid call that raised, an argument changed,
a result sharing an argument's memory, a SystemError).
"""
import importlib
import json
import os
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from fuzz import kit  # noqa: E402

import numpy as np  # noqa: E402


def run_case(case, namespace):
    module, _, name = case["module"].partition(".")
    fn = getattr(importlib.import_module(f"orvalin.core.{module}"), name or module)

    def build():
        ns = dict(namespace)
        A = [eval(src, ns) for src in case["args"]]
        if case["guarded"]:
            kit.guard_all(A)
        for pos, src in case["late"]:
            ns.update(A=A, V=A[pos])
            A[pos] = eval(src, ns)
        return A

    if not case["during"]:
        return call(fn, build(), case)
    where, pos, how = case["during"]
    if where == "gc":
        return kit.at_each_collection(build, pos, how, lambda *A: call(fn, list(A), case))
    A = build()
    hook = kit.OnRandint(A[pos], how)
    try:
        return call(fn, A, case)
    finally:
        hook.remove()


def call(fn, A, case):
    """fn(*A) and what it did."""
    before = [kit.fingerprint(a) for a in A] if case["compares"] else None
    try:
        result = fn(*A)
    except SystemError as e:
        return f"FAIL SystemError {' '.join(str(e).split())[:200]}"
    except Exception as e:  # noqa: BLE001 - any Python exception is a clean end
        if case["valid"]:
            return f"FAIL valid call raised {type(e).__name__}: {' '.join(str(e).split())[:200]}"
        outcome = f"raised {type(e).__name__}"
    else:
        kit.touch(result)
        # the caller's own object handed back whole (an operator that leaves a population too
        # small to change as it is) shares nothing new; any other sharing is a fault
        own = any(result is arg for arg in A)
        for r in [] if own else kit.arrays_in(result):
            for k, arg in enumerate(A):
                if any(np.may_share_memory(r, a) for a in kit.arrays_in(arg)):
                    return f"FAIL result shares memory with argument {k}"
        outcome = "returned"
    if before is not None:
        after = [kit.fingerprint(a) for a in A]
        changed = [k for k, (b, a) in enumerate(zip(before, after)) if b != a]
        if changed:
            return f"FAIL changed argument(s) {changed}"
    return outcome


def main():
    path, start, fd = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    report = os.fdopen(fd, "w", buffering=1)
    with open(path) as f:
        batch = json.load(f)
    if batch["limit"]:
        kit.limit_as(batch["limit"])
    warnings.simplefilter("ignore")
    namespace = dict(vars(kit))
    cases = batch["cases"]
    for i in range(start, len(cases)):
        print("S", i, file=report, flush=True)
        print("R", i, run_case(cases[i], namespace), file=report, flush=True)


if __name__ == "__main__":
    main()
