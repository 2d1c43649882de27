"""The cases of the fuzz table: each valid call of a module, then the same call with one argument
(or a pair) replaced by a malformed value.

A module joins the table with one `module(...)` line (see tests/fuzz/calls.py):

    module("tour", "FitnV_N, Nsel, Tour, Parallel",
           "FIT(6), 7, 3, PAR",
           "6, 4, None, PAR")

names its parameters, then gives valid argument lists as Python source over the names of
tests/fuzz/kit.py. `PAR` stands for the Parallel argument: a module that has one runs each
case serially and in parallel. Every argument is classed by its valid value (an array, a
number, a flag, a string, a list, None) and replaced in turn by each malformed value of its
class; some pairs of arguments are replaced together. Each case has a stable id,
"<module>:<call>:<param>=<value>[+<param>=<value>]:<S|P>", and a one-line reproducer.
"""
import ast
import functools
import random
import shlex
from dataclasses import dataclass

import numpy as np

from . import kit

PAR = "PAR"


@dataclass(frozen=True)
class Case:
    id: str
    module: str
    args: tuple          # source of each argument
    late: tuple = ()     # (position, source) built after the others, with A (the arguments)
    #                      and V (the valid value there) in scope
    huge: bool = False   # may ask for a huge allocation: run under the address-space limit
    valid: bool = False  # an unchanged valid call: must return a result
    during: tuple = ()   # (where, position, how): argument `position` changed in the middle of
    #                      the call (kit.change), inside NumPy's randint ("randint") or at each
    #                      garbage collection in turn ("gc", kit.at_each_collection)

    @property
    def guarded(self):
        # a case that resizes an argument keeps arrays that own their buffers
        return not self.late and not self.during

    @property
    def compares_inputs(self):
        # a Resizer, a clearing entry or a change in the middle alters an argument on purpose
        return not self.late and not self.during

    def source(self):
        """The call as one line of Python over fuzz.kit."""
        module, name = split_name(self.module)
        lines = ["from fuzz.kit import *", f"from orvalin.core.{module} import {name}"]
        if self.huge:
            lines.append("limit_as()")
        if self.during and self.during[0] == "gc":
            _, pos, how = self.during
            lines.append(f"print(at_each_collection(lambda: [{', '.join(self.args)}], {pos}, "
                         f"{how!r}, quietly({name})))")
            return "; ".join(lines)
        lines.append(f"A = [{', '.join(self.args)}]")
        if self.guarded:
            lines.append("guard_all(A)")
        for pos, src in self.late:
            lines.append(f"V = A[{pos}]; A[{pos}] = {src}")
        if self.during:
            _, pos, how = self.during
            lines.append(f"OnRandint(A[{pos}], {how!r})")
        lines.append(f"print({name}(*A))")
        return "; ".join(lines)

    def reproducer(self):
        code = self.source()
        quoted = f'"{code}"' if not set(code) & set('"$`\\!') else shlex.quote(code)
        return f"MALLOC_PERTURB_=165 PYTHONPATH=tests python -X faulthandler -c {quoted}"


# ------------------------------------------------------------------ malformed values by class
# Each entry is (label, source); "{v}" is the valid argument's source. Labels of values that
# ask for huge sizes are listed in HUGE_LABELS.

SPECIALS = ["nan", "inf", "-inf", "1e308", "2**31", "2**63", "-1"]

NUMBER = [
    ("nan", "nan"), ("inf", "inf"), ("-inf", "-inf"), ("1e308", "1e308"), ("-1e308", "-1e308"),
    ("2**31-1", "2**31 - 1"), ("2**31", "2**31"), ("2**32", "2**32"), ("2**40", "2**40"),
    ("2**63", "2**63"), ("2**64", "2**64"), ("-2**31-1", "-2**31 - 1"), ("-2**63", "-2**63"),
    ("-1", "-1"), ("0", "0"), ("True", "True"), ("False", "False"), ("None", "None"),
    ("str", "'3'"), ("2.5", "2.5"), ("0.5", "0.5"), ("1j", "1j"),
    ("int64", "np.int64({v})"), ("uint8", "np.uint8({v})"), ("float32", "np.float32({v})"),
    ("float16", "np.float16({v})"), ("np.bool", "np.bool_(True)"),
    ("ndim0", "np.array({v})"), ("ndim1", "np.array([{v}])"), ("ndim2", "np.array([[{v}]])"),
    ("ndim3", "np.array([[[{v}]]])"), ("empty", "np.array([])"), ("list", "[{v}]"),
    ("tuple", "({v},)"), ("Bad", "Bad()"), ("Index(2**63)", "Index(2**63)"),
    ("Index(-1)", "Index(-1)"), ("Index(2**31)", "Index(2**31)"),
]

FLAG = [
    ("None", "None"), ("0", "0"), ("1", "1"), ("2", "2"), ("-1", "-1"), ("str", "'True'"),
    ("np.bool", "np.bool_(True)"), ("ndim0", "np.array(True)"), ("ndim1", "np.array([True])"),
    ("nan", "nan"), ("list", "[True]"), ("Bad", "Bad()"), ("not", "not {v}"),
]

STRING = [
    ("empty", "''"), ("lower", "{v}.lower()"), ("space", "{v} + ' '"), ("nul", "{v} + '\\x00'"),
    ("long", "{v} * 500"), ("bytes", "{v}.encode()"), ("np.str", "np.str_({v})"),
    ("sneaky", "SneakyStr({v})"), ("sneaky-x", "SneakyStr('x')"), ("chinese", "'轮盘'"),
    ("surrogate", "'\\ud800'"), ("int", "1"), ("None", "None"), ("list", "[{v}]"),
    ("Bad", "Bad()"), ("ndarray", "np.array({v})"),
]

# for an argument whose valid value is None
ANY = [
    ("0", "0"), ("-1", "-1"), ("nan", "nan"), ("2**63", "2**63"), ("str", "'abc'"),
    ("list", "[1]"), ("ones3", "np.ones(3)"), ("ones22", "np.ones((2, 2))"),
    ("norows", "np.zeros((0, 1))"), ("fit", "FIT(6)"), ("True", "True"), ("Bad", "Bad()"),
]

HUGE_LABELS = {"2**31-1", "2**31", "2**32", "2**40", "2**63", "2**64", "1e308", "inf",
               "Index(2**63)", "Index(2**31)"}
# in an array: entries that, where they are sizes, ask for huge tables
HUGE_ENTRIES = {"1e308", "2**31", "2**63", "inf"}


def array_values(src, value, rng):
    """The malformed versions of the array argument `src` (valid value `value`)."""
    nd = value.ndim
    out = [(f"ndim{k}", f"ndim({src}, {k})") for k in range(4) if k != nd]
    out += [("norows", f"norows({src})"), ("empty00", "np.zeros((0, 0))")]
    if nd == 2:
        out += [("nocols", f"nocols({src})"), ("cols-1", f"cols({src}, -1)"),
                ("cols+1", f"cols({src}, 1)"), ("T", f"{src}.T"), ("fortran", f"fortran({src})")]
    if nd >= 1:
        out += [("rows-1", f"rows({src}, -1)"), ("rows+1", f"rows({src}, 1)")]
    out += [(f"fill:{s}", f"fill({src}, {s})") for s in SPECIALS + ["0"]]
    out += [(f"poke:{s}", f"poke({src}, {rng.randrange(max(value.size, 1))}, {s})")
            for s in SPECIALS]
    if nd == 2 and value.shape[0] <= 8 and value.shape[1] > 1:
        # a matrix whose rows have roles (bounds, lengths, kinds): one entry of each row
        r, c = value.shape
        out += [(f"row{i}:{s}", f"poke({src}, {i * c + rng.randrange(c)}, {s})")
                for i in range(r) for s in ("nan", "2**31", "-1")]
    out += [(d, f"as_dtype({src}, '{d}')") for d in
            ("int8", "int16", "int64", "uint32", "float16", "float32", "bool", "complex128",
             "object", "str")]
    if nd >= 1:
        out += [("strided", f"strided({src})"), ("reversed", f"reversed_({src})")]
    out += [("byteswapped", f"byteswapped({src})"), ("unaligned", f"unaligned({src})"),
            ("guard_front", f"guard_front({src})")]
    out += [("tolist", f"{src}.tolist()"), ("totuple", f"totuple({src})"), ("None", "None"),
            ("text", "'abc'"), ("-1", "-1"), ("True", "True"), ("2.5", "2.5")]
    out += [(f"liar:{k}", f"liar({src}, '{k}')") for k in kit.LIARS]
    out += [("shifty", f"Shifty({src})")]
    return out


def list_values(src, value, rng):
    """The malformed versions of the list argument `src`."""
    n = len(value)
    out = [("empty", "[]"), ("[None]", "[None]"), ("tuple", f"tuple({src})"),
           ("longer", f"{src} + {src}[-1:]"), ("shorter", f"{src}[:-1]"),
           ("nested", f"[{src}]"), ("LongList", f"LongList({src})"),
           ("ShortList", f"ShortList({src})"), ("iter", f"iter({src})"), ("None", "None"),
           ("str", "'abc'"), ("int", "3")]
    if all(isinstance(e, np.ndarray) for e in value):
        # a list of arrays: spoil its second entry as an array
        items = [ast.get_source_segment(src, e) for e in ast.parse(src, mode="eval").body.elts]
        k = 1 % n
        for label, s in array_values(items[k], value[k], rng):
            spoiled = items[:k] + [s] + items[k + 1:]
            out.append((f"[{k}]{label}", f"[{', '.join(spoiled)}]"))
    else:
        out += [("ndarray", f"np.array({src})")]
        out += [(f"all:{s}", f"[{s}] * {n}") for s in SPECIALS + ["None", "'a'", "Bad()"]]
        out += [(f"first:{s}", f"[{s}] + {src}[1:]") for s in SPECIALS]
    return out


def values_for(kind, src, value, rng):
    if kind == "array":
        return array_values(src, value, rng)
    if kind == "list":
        return list_values(src, value, rng)
    table = {"number": NUMBER, "flag": FLAG, "par": FLAG[:-1], "str": STRING, "none": ANY}[kind]
    return [(label, s.replace("{v}", src)) for label, s in table]


def late_values(kind, pos, targets):
    """Values built after the other arguments: conversions that resize an array argument (to 0
    rows, and to 300, which moves its buffer) or empty a list argument, first; and entries that
    resize or empty the very array or list they are read from."""
    out = []
    for q in targets:
        if q == pos:
            continue
        for rows in (0, 300):
            tag = f"resize{q}to{rows}"
            if kind in ("number", "flag", "par", "none"):
                out.append((tag, f"Resizer(A[{q}], {'V' if kind != 'none' else '2'}, {rows})"))
            elif kind == "str":
                out.append((tag, f"ResizingStr(A[{q}], V, {rows})"))
            elif kind in ("array", "list"):
                out.append((tag, f"resizing_item(V, A[{q}], {rows})"))
    if kind in ("array", "list"):
        out += [(f"resize-self-to{rows}", f"resizing_self(V, {rows})") for rows in (0, 300)]
    return out


# ------------------------------------------------------------------ the table

@dataclass
class Module:
    name: str
    params: list
    calls: list          # argument sources of each valid call
    sizes: tuple = ()    # parameters whose entries are sizes (huge entries: huge cases)


MODULES = {}


def split_name(name):
    """(module, function) of a table entry: "m" is the function m of module m, "m.f" the
    function f beside it."""
    module, _, function = name.partition(".")
    return module, function or module


def module(name, params, *calls, sizes=()):
    """Adds a function's valid calls to the table (see the module docstring)."""
    params = [p.strip() for p in params.split(",")]
    parsed = []
    for text in calls:
        node = ast.parse(f"f({text})", mode="eval").body
        args = [ast.get_source_segment(f"f({text})", a) for a in node.args]
        assert len(args) <= len(params), f"{name}: more arguments than parameters in {text!r}"
        parsed.append(args)
    MODULES[name] = Module(name, params, parsed, tuple(sizes))


def _kind(param, value):
    if param == "Parallel":
        return "par"
    if isinstance(value, np.ndarray):
        return "array"
    if isinstance(value, (list, tuple)):
        return "list"
    if isinstance(value, (bool, np.bool_)):
        return "flag"
    if isinstance(value, str):
        return "str"
    if value is None:
        return "none"
    return "number"


def _is_huge(kind, label, param, mod):
    if kind in ("number", "none", "flag", "par"):
        return label in HUGE_LABELS
    if kind in ("array", "list") and param in mod.sizes:
        return label.split(":")[-1] in HUGE_ENTRIES
    return False


PAIRS_PER_CALL = 12


@functools.lru_cache(maxsize=None)
def cases_of(name):
    """Every case of one module, in a fixed order (a tuple, built once)."""
    mod = MODULES[name]
    out = []
    ns = dict(vars(kit))
    for c, args in enumerate(mod.calls):
        rng = random.Random(f"{name}:{c}")
        values = [None if a == PAR else eval(a, ns) for a in args]
        kinds = [_kind(p, v) for p, v in zip(mod.params, values)]
        has_par = PAR in args
        modes = ("S", "P") if has_par else ("",)

        def emit(label, replaced, late=(), huge=False, valid=False, modes=modes, extra=(),
                 during=()):
            for m in modes:
                full = list(args) + list(extra)
                for pos, src in replaced:
                    full[pos] = src
                full = [("True" if m == "P" else "False") if a == PAR else a for a in full]
                cid = f"{name}:{c}:{label}" + (f":{m}" if m else "")
                out.append(Case(cid, name, tuple(full), tuple(late), huge, valid, during))

        emit("valid", [], valid=True)
        emit("extra-arg", [], extra=["0"])
        if c == 0:
            out.append(Case(f"{name}:{c}:no-args", name, ()))
        per_pos = []
        for pos, (param, kind) in enumerate(zip(mod.params, kinds)):
            src = "False" if args[pos] == PAR else args[pos]
            vals = values_for(kind, src, values[pos], rng)
            per_pos.append([(pos, f"{param}={label}", s, _is_huge(kind, label, param, mod))
                            for label, s in vals])
            for _, label, s, huge in per_pos[-1]:
                emit(label, [(pos, s)], huge=huge, modes=("",) if kind == "par" else modes)
        # conversions that change another argument while the call reads them
        targets = [q for q, k in enumerate(kinds) if k in ("array", "list")]
        for pos, (param, kind) in enumerate(zip(mod.params, kinds)):
            if kind == "par":
                continue
            for label, s in late_values(kind, pos, targets):
                emit(f"{param}={label}", [], late=[(pos, s)])
            if kind == "list" and all(isinstance(e, np.ndarray) for e in values[pos]):
                emit(f"{param}=clearing", [], late=[(pos, "clearing_item(V, 1)")])
        # the valid call with an argument changed where the caller's code runs in the middle
        # (at collections, each case sweeps the collections of a call: fewer changes there)
        for q in targets:
            for where, hows in (("randint", (0, 300, "retype", "narrow")), ("gc", (0, "retype"))):
                for how in hows if kinds[q] == "array" else (0,):
                    emit(f"{mod.params[q]}@{where}:{how}", [], during=(where, q, how))
        # some pairs of arguments spoiled together
        spoilable = [p for p in per_pos if p and kinds[p[0][0]] != "par"]
        pairs = set()
        for _ in range(4 * PAIRS_PER_CALL if len(spoilable) >= 2 else 0):
            a, b = sorted(rng.sample(range(len(spoilable)), 2))
            pa, la, sa, ha = rng.choice(spoilable[a])
            pb, lb, sb, hb = rng.choice(spoilable[b])
            if (la, lb) not in pairs and len(pairs) < PAIRS_PER_CALL:
                pairs.add((la, lb))
                emit(f"{la}+{lb}", [(pa, sa), (pb, sb)], huge=ha or hb)
    seen = set()
    for case in out:
        assert case.id not in seen, f"duplicate case id {case.id}"
        seen.add(case.id)
    return tuple(out)
