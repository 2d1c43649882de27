"""Runs fuzz cases in child interpreters, in batches, and names every failure.

A batch goes to one child, which reports each case as it starts and ends. A child killed by a
signal (a fault, an abort), ending early (a sanitizer's exit) or silent for longer than the
case timeout (a hang, then killed) fails the case it was in; the batch goes on in a new child
from the next case. Batches run side by side, one child each.
"""
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import asdict

CHILD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "child.py")

# Startup (NumPy and the modules) gets its own allowance on top of the first case's.
STARTUP = 60


def _encode(case):
    d = asdict(case)
    d.update(guarded=case.guarded, compares=case.compares_inputs)
    return d


def _signal_name(code):
    try:
        return signal.Signals(-code).name
    except ValueError:
        return f"signal {-code}"


def _tail(path, limit=2500):
    with open(path, "rb") as f:
        f.seek(0, 2)
        f.seek(max(0, f.tell() - limit))
        return f.read().decode(errors="replace")


def _run_batch(cases, limit, timeout, env, first_failure=False):
    """Outcomes of the cases, by index: (ok, text); with first_failure, up to the first failure
    only."""
    outcomes = {}
    with tempfile.TemporaryDirectory(prefix="orvalin-fuzz-") as tmp:
        batch_file = os.path.join(tmp, "cases.json")
        with open(batch_file, "w") as f:
            json.dump({"limit": limit, "cases": [_encode(c) for c in cases]}, f)
        start = 0
        run = 0
        while start < len(cases):
            run += 1
            err_path = os.path.join(tmp, f"stderr{run}")
            # the child reports on a pipe of its own (fd 3): what a module prints stays apart
            fd, wfd = os.pipe()
            with open(err_path, "wb") as err:
                proc = subprocess.Popen([sys.executable, "-X", "faulthandler", CHILD, batch_file,
                                         str(start), str(wfd)], stdout=err, stderr=err,
                                        stdin=subprocess.DEVNULL, env=env, pass_fds=[wfd])
            os.close(wfd)
            current, buf = None, b""
            deadline = time.monotonic() + STARTUP + timeout
            hung = stopped = False
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    hung = True
                    proc.kill()
                    break
                ready, _, _ = select.select([fd], [], [], left)
                if not ready:
                    continue
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                buf += chunk
                *lines, buf = buf.split(b"\n")
                for line in lines:
                    tag, index, *rest = line.decode(errors="replace").split(" ", 2)
                    index = int(index)
                    if tag == "S":
                        current = index
                        deadline = time.monotonic() + timeout
                    elif tag == "R":
                        text = rest[0] if rest else ""
                        outcomes[index] = (not text.startswith("FAIL"), text)
                        current = None
                        if first_failure and text.startswith("FAIL"):
                            stopped = True
                            proc.kill()
            code = proc.wait()
            os.close(fd)
            if stopped:
                break
            if current is None:
                done = [i for i in outcomes if i >= start]
                if not hung and code == 0 and len(done) == len(cases) - start:
                    break
                if not done:
                    # the child never started a case: nothing more would run
                    why = "hung at startup" if hung else f"child failed at startup ({code})"
                    for i in range(start, len(cases)):
                        outcomes[i] = (False, f"{why}\n{_tail(err_path)}")
                    break
                # it died between two cases: blame the next one (or, at exit, the last)
                current = min(max(done) + 1, len(cases) - 1)
            if hung:
                what = f"hung: no result after {timeout} s (killed)"
            elif code < 0:
                what = f"child died by {_signal_name(code)}"
            else:
                what = f"child exited with {code} during the case"
            outcomes[current] = (False, f"{what}\n{_tail(err_path)}")
            start = current + 1
            if first_failure:
                break
    return outcomes


def _batches(cases, jobs, batch):
    """The cases in consecutive batches of near-equal size: one per job, more where a batch
    would hold more than `batch` cases. A child's start-up (NumPy and the modules) costs as much
    as hundreds of cases, so there are no more batches than that."""
    count = max(1, jobs, -(-len(cases) // batch))
    size, extra = divmod(len(cases), count)
    bounds = [0]
    for k in range(count):
        bounds.append(bounds[-1] + size + (k < extra))
    return [cases[a:b] for a, b in zip(bounds, bounds[1:]) if b > a] or [[]]


def run_cases(cases, *, limit=0, timeout=10, jobs=2, batch=2000, env=None, first_failure=False):
    """Runs the cases; returns the list of failures, each "<id>: <what>" followed by its
    reproducer, and the outcome texts by case id. The cases go to `jobs` children side by side
    (more for more than `batch` cases each). With first_failure, the cases run in order, in one
    child at a time, up to the first failure (the rest count as not run)."""
    env = dict(os.environ if env is None else env)
    env.setdefault("OMP_NUM_THREADS", "2")
    env.setdefault("OPENBLAS_NUM_THREADS", "1")
    # freed memory filled with garbage, so that a read after a free goes wrong at once: by the C
    # library's allocator, or (its allocator replaced) by AddressSanitizer's
    env.setdefault("MALLOC_PERTURB_", "165")
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":max_free_fill_size=1048576:free_fill_byte=165"
    batches = _batches(cases, jobs, batch)
    if first_failure:
        batches = [cases]
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        results = list(pool.map(lambda b: _run_batch(b, limit, timeout, env, first_failure),
                                batches))
    failures, texts = [], {}
    for part, outcomes in zip(batches, results):
        for i, case in enumerate(part):
            if first_failure and i not in outcomes:
                continue
            ok, text = outcomes.get(i, (False, "no outcome reported"))
            texts[case.id] = text
            if not ok:
                head, _, detail = text.partition("\n")
                entry = f"{case.id}: {head}\n    {case.reproducer()}"
                if detail.strip():
                    entry += "\n    " + detail.strip().replace("\n", "\n    ")
                failures.append(entry)
    return failures, texts
