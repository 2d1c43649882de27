"""Native operators of orvalin; import each module by name, e.g. ``from orvalin.core import spawnfield``."""
import os as _os
import sys as _sys

def _started_by_fork():
    mp = _sys.modules.get("multiprocessing")
    if mp is None:
        return False
    # spawn and forkserver workers record a parent too, but start with a run time of their own
    return mp.parent_process() is not None and mp.get_start_method(allow_none=True) == "fork"


def _after_fork_in_child():
    global _forked_child, _forkserver
    if not _forkserver:
        _forked_child = True
    _forkserver = False


# Whether this process is a child forked from another without exec: GNU OpenMP does not survive
# fork, so the modules then run their parallel items on the calling thread (support/team.hpp).
# Set here for a multiprocessing worker started by fork, and by the fork hook below in every
# child forked after this import, except the workers of a multiprocessing forkserver: the
# server only imports (its main module) and forks, and its children keep their teams unless a
# module opened one in the server. The native part imported below marks the same children
# inside fork() itself, before any Python hook runs; it and each module read both when they
# load.
_forked_child = _started_by_fork()
_forkserver = (any(arg.startswith("from multiprocessing.forkserver import main")
                   for arg in getattr(_sys, "orig_argv", ()))
               and "multiprocessing" in _sys.modules
               and _sys.modules["multiprocessing"].parent_process() is None)
_os.register_at_fork(after_in_child=_after_fork_in_child)

# the one fork marker and team decision of every module (support/team.hpp)
from . import _team  # noqa: E402,F401
