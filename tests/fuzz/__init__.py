"""An in-tree fuzzer: every function of orvalin.core called with valid and malformed arguments
in child interpreters; no call may crash, hang or change its inputs (see tests/test_robust.py).

kit.py    the names the cases' arguments are written in
cases.py  the case generator and the `module(...)` line a module joins with
calls.py  the valid calls of every module
child.py  the child interpreter's loop
runner.py runs cases in children and names each failure with a one-line reproducer
"""
