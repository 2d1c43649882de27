"""The README's examples, run as printed (budgets made small), so that they cannot drift."""
import os
import pathlib
import re

from helpers import run_child

README = pathlib.Path(__file__).resolve().parent.parent / "README.md"


def example(name, **replace):
    """The code block after `<!-- example: name -->`, with `NAME = value` lines replaced."""
    text = README.read_text(encoding="utf-8")
    code = re.search(rf"<!-- example: {name} -->\n```python\n(.*?)```", text, re.S).group(1)
    for key, value in replace.items():
        code, n = re.subn(rf"^({key}) = .*$", rf"\1 = {value}", code, flags=re.M)
        if n == 0:  # one of several names bound on one line
            code, n = re.subn(rf"^(.*\b{key}\b.*) = (.*)$",
                              lambda m: _rebind(m, key, value), code, count=1, flags=re.M)
        assert n == 1, f"{key} not found in the {name} example"
    return code


def _rebind(m, key, value):
    names = [s.strip() for s in m.group(1).split(",")]
    values = [s.strip() for s in m.group(2).split(",")]
    values[names.index(key)] = str(value)
    return f"{m.group(1)} = {', '.join(values)}"


def run(code, threads=None):
    env = None if threads is None else dict(os.environ, OMP_NUM_THREADS=str(threads))
    rc, out, err = run_child(code, env=env)
    assert rc == 0, err
    return out


def numbers(out, label):
    return [float(v) for v in re.findall(rf"{label} ([0-9.]+)", out)]


def shown(code):
    """What an example's comments say it prints: for each print line, what follows the colon of
    its comment (all of it when it has none), then the comment lines right below it, each
    without its "# "."""
    lines, printing = [], False
    for line in code.splitlines():
        statement, _, comment = line.partition("# ")
        if statement.strip().startswith("print("):
            printing = True
            text = comment.split(":", 1)[-1].strip()
            if text:
                lines.append(text)
        elif printing and not statement.strip() and comment:
            lines.append(comment)
        else:
            printing = False
    return lines


def test_the_first_example_prints_what_its_comments_show():
    code = example("field")
    assert run(code).splitlines() == shown(code)


def test_the_genetic_algorithm_improves_and_repeats():
    code = example("ga", GENS=25)
    out = run(code)
    best = numbers(out, "best")
    assert len(best) == 25
    assert all(b2 <= b1 for b1, b2 in zip(best, best[1:]))  # the best parent is kept
    assert best[-1] < 0.7 * best[0]
    assert run(code) == out  # the same seed, the same run


def test_the_multi_objective_loop_nears_the_front():
    out = run(example("nsga", GENS=60))
    hv, igd = numbers(out, "HV"), numbers(out, "IGD")
    assert len(hv) == 3 and hv == sorted(hv) and igd[-1] < igd[0]
    true_front = 0.7236745357513428  # HV of the printed front against itself
    assert hv[-1] > 0.6 * true_front


def test_the_multi_objective_loop_in_parallel_does_not_depend_on_threads():
    code = example("nsga", GENS=20, PARALLEL=True)
    assert run(code, threads=1) == run(code, threads=4)
