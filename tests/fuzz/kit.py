"""What the expressions of the fuzz table are written in: small inputs, ways to spoil them, and
objects that misbehave while a module reads them.

Every name here is in scope when a case's arguments are built, in the parent (to learn their
kinds) and in the child (to call), and in a case's one-line reproducer
(`PYTHONPATH=tests python -c "from fuzz.kit import *; ..."`). Everything is deterministic.
"""
import ctypes
import mmap

import numpy as np

nan, inf = np.nan, np.inf

# ------------------------------------------------------------------ valid inputs
# Functions, so that each call gets arrays of its own (a case may resize or spoil them).


def FIT(n=6):
    """A fitness column of n distinct positive values."""
    return ((np.arange(n) * 5 % max(n, 1)) + 1.0).reshape(-1, 1)


def OBJ(n=6):
    """An objective column with a tie."""
    return np.array([3.0, 1.0, 2.0, 5.0, 4.0, 2.0, 7.0, 0.5][:n]).reshape(-1, 1)


def CV(n=6, m=2):
    """A constraint-violation matrix: rows 0 and 3 feasible, the others not."""
    v = (np.arange(n * m, dtype=float).reshape(n, m) % 3) - 0.5
    v[0] = v[3 % n] = -1.0
    return v


def THR(m=2):
    """A threshold for each of m constraints."""
    return np.linspace(0.0, 1.0, m)


def MASK(n=6):
    """A fitness for each of n places, worst to best."""
    return np.arange(1.0, n + 1.0)


def MM(v=1):
    """maxormins: one entry, 1 to minimise, -1 to maximise."""
    return np.array([v])


def FD():
    """FieldD of three variables: a real in binary, an integer in Gray, a real in Gray with an
    excluded lower bound; 12 genes."""
    return np.array([[5, 3, 4],
                     [0, 0, -1],
                     [1, 7, 1],
                     [0, 1, 1],
                     [0, 0, 0],
                     [1, 1, 0],
                     [1, 1, 1],
                     [0, 1, 0]], dtype=float)


def FDI():
    """FieldD of two integer variables; 7 genes."""
    return np.array([[3, 4], [0, -3], [7, 12], [0, 1], [0, 0], [1, 1], [1, 1], [1, 1]], dtype=float)


def FDW():
    """FieldD of two 31-gene variables (the longest code): a real in binary on [-5, 5], an
    integer in Gray on [0, 2^31 - 1]."""
    return np.array([[31, 31], [-5, 0], [5, 2**31 - 1], [0, 1], [0, 0], [1, 1], [1, 1], [0, 1]],
                    dtype=float)


def CHROM(n=5, L=12):
    """n chromosomes of L binary genes."""
    return (np.arange(n * L).reshape(n, L) * 7 % 3 == 1).astype(np.int64)


def PHEN(n=5):
    """n rows of FD's three variables, some outside their ranges."""
    return np.array([[0.5, 3, 0.2], [0, 7, 1], [1, 0, -0.9], [2, -1, 0], [0.25, 5, -2]][:n])


def FDR():
    """FieldDR of a real on [0, 1], an integer on [0, 7] and a real on [-1, 1]."""
    return np.array([[0.0, 0, -1], [1, 7, 1], [0, 1, 0]])


def FDP(L=4, ub=5):
    """FieldDR of a permutation of L values from 0..ub."""
    return np.array([[0.0] * L, [float(ub)] * L, [1.0] * L])


def XR(n=5):
    """n chromosomes of FDR's variables, several genes outside their bounds."""
    return np.array([[-0.5, 3.2, 0.0], [1.5, 9.0, -3.5], [0.3, -4.0, 1.0], [2.0, 7.0, 5.0],
                     [0.9, 6.6, -1.2]][:n])


def RANGES():
    return np.array([[0.0, 1.1, -1], [1, 7.9, 1]])


def BORDERS():
    return np.array([[1, 0, 1], [1, 1, 0]])


# ------------------------------------------------------------------ spoiled arrays

def ndim(x, k):
    """x with k dimensions: its first entry (k = 0), flattened (1), a row (2) or stacked (3)."""
    a = np.asarray(x)
    if k == 0:
        return np.array(a.flat[0] if a.size else 1.0)
    if k == 1:
        return a.ravel()
    if k == 2:
        return a.reshape(1, -1)
    return a.reshape((1,) * (3 - a.ndim) + a.shape) if a.ndim < 3 else a[None]


def norows(x):
    return np.asarray(x)[:0]


def nocols(x):
    return np.asarray(x)[:, :0]


def rows(x, d):
    """x with d more rows (repeating the last) or -d fewer."""
    a = np.asarray(x)
    if d < 0:
        return a[:len(a) + d].copy()
    return np.concatenate([a] + [a[-1:]] * d) if len(a) else a


def cols(x, d):
    """x with d more columns (repeating the last) or -d fewer."""
    a = np.asarray(x)
    if d < 0:
        return a[:, :a.shape[1] + d].copy()
    return np.concatenate([a] + [a[:, -1:]] * d, axis=1) if a.shape[1] else a


def fill(x, v):
    """x as float64, every entry v."""
    a = np.array(x, dtype=float)
    a[...] = v
    return a


def poke(x, i, v):
    """x as float64 with flat entry i set to v."""
    a = np.array(x, dtype=float)
    a.flat[i % max(a.size, 1)] = v
    return a


def as_dtype(x, dtype):
    return np.asarray(x).astype(dtype)


def fortran(x):
    return np.asfortranarray(x)


def strided(x):
    """x's values through a view that skips every other element of its last axis."""
    a = np.asarray(x)
    b = np.zeros(a.shape[:-1] + (2 * a.shape[-1],), a.dtype)
    b[..., ::2] = a
    return b[..., ::2]


def reversed_(x):
    """x's values through a view with negative strides."""
    a = np.asarray(x)
    return np.flip(np.flip(a).copy())


def byteswapped(x):
    """x's values in the other byte order."""
    a = np.asarray(x)
    return a.astype(a.dtype.newbyteorder())


def unaligned(x):
    """x's values at an odd address."""
    a = np.ascontiguousarray(x)
    buf = np.zeros(a.nbytes + 1, np.uint8)
    out = np.ndarray(a.shape, a.dtype, buffer=buf, offset=1)
    out[...] = a
    return out


def totuple(x):
    return _nest(np.asarray(x).tolist(), tuple)


def _nest(v, kind):
    return kind(_nest(e, kind) for e in v) if isinstance(v, list) else v


# ------------------------------------------------------------------ guard pages

_libc = ctypes.CDLL(None, use_errno=True)
_libc.mprotect.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
PAGE = mmap.PAGESIZE
PROT_NONE = 0


def guard(x, front=False):
    """A copy of x (same layout) whose bytes end right before an inaccessible page (or begin
    right after one, with front=True): a read or write past them faults. Arrays that cannot be
    placed so (objects, empty, unaligned) come back unchanged; a subclass stays one."""
    if not isinstance(x, np.ndarray):
        return x
    a = np.ndarray.view(x, np.ndarray)
    if a.dtype.hasobject or a.size == 0 or not a.flags.aligned:
        return x
    if type(x) is not np.ndarray:
        # a subclass: the same lies over a guarded buffer
        out = guard(a, front).view(type(x))
        out.__dict__.update(getattr(x, "__dict__", {}))
        return out
    lo = sum((n - 1) * s for n, s in zip(a.shape, a.strides) if s < 0)
    hi = sum((n - 1) * s for n, s in zip(a.shape, a.strides) if s > 0) + a.itemsize
    span = hi - lo
    pages = -(-span // PAGE)
    m = mmap.mmap(-1, (pages + 2) * PAGE)
    base = ctypes.addressof(ctypes.c_char.from_buffer(m))
    for page in (0, pages + 1):
        if _libc.mprotect(base + page * PAGE, PAGE, PROT_NONE) != 0:
            raise OSError(ctypes.get_errno(), "mprotect failed")
    start = PAGE if front else PAGE + pages * PAGE - span
    out = np.ndarray(a.shape, a.dtype, buffer=m, offset=start - lo, strides=a.strides)
    out[...] = a
    return out


def guard_front(x):
    return guard(np.asarray(x), front=True)


def guard_all(args):
    """Places every plain array among args (and inside list arguments) against a guard page."""
    for i, a in enumerate(args):
        if isinstance(a, np.ndarray):
            args[i] = guard(a)
        elif type(a) is list:
            a[:] = [guard(e) if isinstance(e, np.ndarray) else e for e in a]
    return args


# ------------------------------------------------------------------ misbehaving objects

class Bad:
    """A number that refuses every conversion."""

    def _no(self, *args):
        raise ValueError("no conversion")

    __int__ = __index__ = __float__ = __bool__ = __complex__ = _no


class Index:
    """An object whose __index__ and __int__ give v (any size)."""

    def __init__(self, v):
        self.v = v

    def __index__(self):
        return self.v

    __int__ = __index__


class Resizer:
    """A value whose conversion (to an int, float, bool or by comparison) first changes another
    argument in place: an array is resized (its buffer reallocated) to `rows` rows, a list is
    emptied. `value` is the number it then stands for."""

    def __init__(self, target, value, rows=1):
        self.target, self.value, self.rows = target, value, rows

    def _act(self):
        t = self.target
        if isinstance(t, np.ndarray):
            shape = np.ndarray.shape.__get__(t)
            if shape:
                t.resize((self.rows,) + shape[1:], refcheck=False)
        elif isinstance(t, list):
            t.clear()

    def __int__(self):
        self._act()
        return int(self.value)

    def __index__(self):
        self._act()
        return self.value.__index__()

    def __float__(self):
        self._act()
        return float(self.value)

    def __bool__(self):
        self._act()
        return bool(self.value)

    def __eq__(self, other):
        self._act()
        return self.value == other

    def __ne__(self, other):
        self._act()
        return self.value != other

    def __lt__(self, other):
        self._act()
        return self.value < other

    def __le__(self, other):
        self._act()
        return self.value <= other

    def __gt__(self, other):
        self._act()
        return self.value > other

    def __ge__(self, other):
        self._act()
        return self.value >= other

    def __hash__(self):
        return hash(self.value)


class ResizingStr(str):
    """A string equal to its text whose comparisons and hash first act as Resizer does."""

    def __new__(cls, target, text, rows=1):
        s = super().__new__(cls, text)
        s.r = Resizer(target, text, rows)
        return s

    def __eq__(self, other):
        self.r._act()
        return str.__eq__(self, other)

    def __ne__(self, other):
        self.r._act()
        return str.__ne__(self, other)

    def __hash__(self):
        self.r._act()
        return str.__hash__(self)


def resizing_item(x, target, rows=1):
    """x as an object array (or a list for a list) whose first entry is a Resizer of target."""
    if isinstance(x, list):
        out = list(x)
        out[0] = Resizer(target, out[0], rows) if not isinstance(out[0], np.ndarray) else \
            resizing_item(out[0], target, rows)
        return out
    a = np.array(x, dtype=object)
    if a.size:
        a.flat[0] = Resizer(target, a.flat[0], rows)
    return a


def resizing_self(x, rows=1):
    """x as an object array whose first entry resizes that array itself when converted; for a
    list, a copy whose entry (the second one, for a list of arrays) empties that list."""
    if isinstance(x, list):
        out = list(x)
        k = 1 % len(out) if out and isinstance(out[0], np.ndarray) else 0
        if out:
            out[k] = resizing_item(out[k], out) if isinstance(out[k], np.ndarray) else \
                Resizer(out, out[k])
        return out
    a = np.array(x, dtype=object)
    if a.size:
        a.flat[0] = Resizer(a, a.flat[0], rows)
    return a


class SneakyStr(str):
    """A string equal to everything."""

    def __eq__(self, other):
        return True

    __hash__ = str.__hash__


class LongList(list):
    """A list that reports one entry more than it holds."""

    def __len__(self):
        return list.__len__(self) + 1


class ShortList(list):
    """A list whose iteration and indexing stop after the first entry."""

    def __iter__(self):
        return iter(list(self)[:1])

    def __getitem__(self, i):
        if isinstance(i, int) and i > 0:
            raise IndexError(i)
        return list.__getitem__(self, i)


# ndarray subclasses that lie about themselves; each keeps its real buffer untouched.

def _real_shape(a):
    return np.ndarray.shape.__get__(a)


class ShapeLiar(np.ndarray):
    """.shape reports extents larger than the buffer's (len and ndim follow the truth)."""

    @property
    def shape(self):
        return tuple(d * 3 + 2 for d in _real_shape(self))


class ShrinkLiar(np.ndarray):
    """.shape reports one fewer along each axis (never below 0)."""

    @property
    def shape(self):
        return tuple(max(d - 1, 0) for d in _real_shape(self))


class NdimLiar(np.ndarray):
    """.ndim and .shape report one axis more than there is; len() is 1000."""

    @property
    def ndim(self):
        return np.ndarray.ndim.__get__(self) + 1

    @property
    def shape(self):
        return _real_shape(self) + (1,)

    def __len__(self):
        return 1000


class MathLiar(np.ndarray):
    """Arithmetic and ufuncs give a 1 x 1 array of ones, whatever the operands."""

    def _one(self, *args, **kwargs):
        return np.ones((1, 1))

    __mul__ = __rmul__ = __add__ = __radd__ = __sub__ = __rsub__ = _one
    __truediv__ = __rtruediv__ = __neg__ = __pow__ = __and__ = __rand__ = _one
    __ge__ = __le__ = __gt__ = __lt__ = _one

    def __array_ufunc__(self, *args, **kwargs):
        return np.ones((1, 1))


class CumsumLiar(np.ndarray):
    """cumsum gives three entries, and sums and maxima a fixed 1."""

    def cumsum(self, *args, **kwargs):
        return np.arange(1.0, 4.0)

    def sum(self, *args, **kwargs):
        return 1.0

    def max(self, *args, **kwargs):
        return 1.0

    def min(self, *args, **kwargs):
        return 1.0


class ItemLiar(np.ndarray):
    """Indexing gives one short row, astype a list, flags a claim of C order, copy a scalar."""

    def __getitem__(self, i):
        return np.ones(1)

    def astype(self, *args, **kwargs):
        return [1.0]

    @property
    def flags(self):
        return {"C_CONTIGUOUS": True, "F_CONTIGUOUS": True}

    def copy(self, *args, **kwargs):
        return np.float64(1.0)


LIARS = {"shape": ShapeLiar, "shrink": ShrinkLiar, "ndim": NdimLiar, "math": MathLiar,
         "cumsum": CumsumLiar, "item": ItemLiar}


def liar(x, kind):
    return np.asarray(x).view(LIARS[kind])


class Shifty:
    """Not an array: reports x's shape, dtype and rows, but converts to x and to x's first row
    by turns."""

    def __init__(self, x):
        self.x, self.calls = np.asarray(x), 0

    shape = property(lambda self: self.x.shape)
    ndim = property(lambda self: self.x.ndim)
    dtype = property(lambda self: self.x.dtype)

    def __len__(self):
        return len(self.x)

    def __getitem__(self, i):
        return self.x[i]

    def __array__(self, dtype=None, copy=None):
        self.calls += 1
        a = self.x if self.calls % 2 else self.x[:1]
        return np.array(a, dtype=dtype)


class Clearing(np.ndarray):
    """An entry of a list that empties the list when its shape, length or data is read."""

    def _clear(self):
        if getattr(self, "owner", None) is not None:
            self.owner.clear()
            self.owner = None

    @property
    def shape(self):
        self._clear()
        return _real_shape(self)

    def __len__(self):
        self._clear()
        return _real_shape(self)[0]

    def __array__(self, *args, **kwargs):
        self._clear()
        return np.ndarray.view(self, np.ndarray)


def clearing_item(lst, i):
    """lst with entry i a view that empties lst when read."""
    item = np.asarray(lst[i]).view(Clearing)
    item.owner = lst
    lst[i] = item
    return lst


# ------------------------------------------------------------------ changes in the middle of a call
# Points inside a call where a caller's code runs without being an argument: NumPy's randint,
# which every seeded module calls for its seed, and the garbage collector's callbacks, which
# any allocation of a container can reach.

def change(target, how):
    """Changes an argument in place as a caller's code could: `how` 0 or 300 resizes an array
    to that many rows (its buffer reallocated) or empties a list; "retype" reassigns an array's
    dtype to one of the same item size and the other kind (float <-> int), "narrow" to int8
    (its last axis then counts bytes). A change the array refuses is left out."""
    if isinstance(target, list):
        target.clear()
        return
    if not isinstance(target, np.ndarray):
        return
    try:
        shape = np.ndarray.shape.__get__(target)
        if how in (0, 300):
            if shape:
                target.resize((how,) + shape[1:], refcheck=False)
        elif how == "narrow":
            target.dtype = np.int8
        else:
            dt = np.ndarray.dtype.__get__(target)
            if dt.kind == "f":
                target.dtype = np.dtype(f"i{dt.itemsize}")
            elif dt.itemsize in (2, 4, 8):
                target.dtype = np.dtype(f"f{dt.itemsize}")
            else:
                target.dtype = np.uint8 if dt.kind == "b" else np.bool_
    except (ValueError, TypeError, AttributeError):
        pass


class OnRandint:
    """numpy.random.randint patched: its first call changes `target` (see change), then draws
    as before. remove() puts the original back."""

    def __init__(self, target, how):
        self.target, self.how, self.calls = target, how, 0
        self.original = np.random.randint
        np.random.randint = self

    def __call__(self, *args, **kwargs):
        self.calls += 1
        if self.calls == 1:
            change(self.target, self.how)
        return self.original(*args, **kwargs)

    def remove(self):
        np.random.randint = self.original


class AtCollection:
    """A garbage-collector callback that changes `target` (see change) when the k-th
    collection from now starts; while it is installed, a collection of the youngest generation
    runs as soon as two new containers live (the older generations, whose collections take
    long with NumPy loaded, stay as they are). remove() uninstalls it and restores the
    thresholds."""

    def __init__(self, target, how, k):
        import gc
        self.target, self.how, self.k, self.count = target, how, k, 0
        self.threshold = gc.get_threshold()
        gc.callbacks.append(self.callback)
        gc.set_threshold(1, 10**9, 10**9)

    def callback(self, phase, info):
        if phase == "start":
            self.count += 1
            if self.count == self.k:
                change(self.target, self.how)

    def remove(self):
        import gc
        gc.set_threshold(*self.threshold)
        gc.callbacks.remove(self.callback)


# Collections to change an argument at: each of the first ones, then sparser.
COLLECTIONS = list(range(1, 13)) + [16, 24, 32, 64]


def quietly(fn):
    """fn that returns what happened instead of raising."""
    def call(*args):
        try:
            fn(*args)
        except Exception as e:  # noqa: BLE001 - a Python exception is a clean end
            return f"raised {type(e).__name__}"
        return "returned"
    return call


def at_each_collection(build, pos, how, call):
    """call(*A) once for each k of COLLECTIONS, A = build() each time, with A[pos] changed at the
    k-th collection during the call; ends after a call that saw fewer than k collections, or
    at an outcome that starts with "FAIL" (which it returns, with k). Returns the last
    outcome."""
    import sys
    out = None
    for k in COLLECTIONS:
        A = build()
        print("collection", k, file=sys.stderr, flush=True)
        hook = AtCollection(A[pos], how, k)
        try:
            out = call(*A)
        finally:
            hook.remove()
        if isinstance(out, str) and out.startswith("FAIL"):
            return f"{out} (changed at collection {k})"
        if hook.count < k:
            break
    return out


# ------------------------------------------------------------------ limits

def limit_as(nbytes=4 << 30):
    """Caps this process's address space (allocations beyond it fail)."""
    import resource
    resource.setrlimit(resource.RLIMIT_AS, (nbytes, nbytes))


# ------------------------------------------------------------------ comparing inputs

def fingerprint(obj, depth=0):
    """What a call may not change about an argument: an array's type, dtype, shape, strides and
    bytes (its entries' identities for objects), a list's or tuple's entries."""
    if isinstance(obj, np.ndarray):
        a = np.ndarray.view(obj, np.ndarray)
        data = tuple(map(id, a.ravel(order="K"))) if a.dtype.hasobject else a.tobytes(order="A")
        return (type(obj), a.dtype.str, a.shape, a.strides, a.flags.writeable, data)
    if isinstance(obj, (list, tuple)) and depth < 3:
        items = list(list.__iter__(obj)) if isinstance(obj, list) else list(tuple.__iter__(obj))
        return (type(obj), len(items), tuple(fingerprint(e, depth + 1) for e in items))
    return (type(obj), id(obj))


def arrays_in(obj, depth=0):
    """The ndarrays an argument or a result is or holds."""
    if isinstance(obj, np.ndarray):
        return [obj]
    if isinstance(obj, (list, tuple)) and depth < 3:
        items = list.__iter__(obj) if isinstance(obj, list) else tuple.__iter__(obj)
        return [a for e in items for a in arrays_in(e, depth + 1)]
    return []


def touch(result):
    """Reads every byte of a result's arrays (a malformed one faults here)."""
    for a in arrays_in(result):
        np.ndarray.view(a, np.ndarray).tobytes()


# ------------------------------------------------------------------ crossover inputs

def POP(n=6, L=5, dtype=float):
    """n chromosomes of L genes, every value distinct."""
    return (np.arange(n * L).reshape(n, L) * 7 % 101).astype(dtype)


def LAB(L=5):
    """Gene labels with ties, out of order."""
    return np.array([2, 0, 1, 1, 0, 3, 2, 2][:L])


# ------------------------------------------------------------------ multi-objective aggregation

def OBJS(n=5, m=3):
    """n rows of m objectives, with ties and negative values."""
    return (np.arange(n * m, dtype=float).reshape(n, m) * 7 % 5) - 1.0


def WEIGHTS(k=5, m=3):
    """k weight rows of m entries, no row all zero."""
    return (np.arange(k * m, dtype=float).reshape(k, m) % 4 + 1.0) / 4.0


def IDEAL(m=3):
    """An ideal point of m coordinates."""
    return np.linspace(-2.0, 0.0, m)


def SIGNS(m=3):
    """maxormins of m objectives, the middle ones maximised."""
    s = np.ones(m, dtype=np.int64)
    s[1:-1] = -1
    return s
# ------------------------------------------------------------------ real-valued recombination

def ALPHA(n=5, L=3):
    """n x L line factors in [-0.25, 1.25)."""
    return (np.arange(n * L, dtype=float).reshape(n, L) * 0.37) % 1.5 - 0.25


def ALPHAV(n=5):
    """n line factors in [-0.25, 1.25), one per row."""
    return (np.arange(n, dtype=float) * 0.61) % 1.5 - 0.25


def ETA(L=3):
    """L non-negative per-gene parameters, 0 and a large one among them."""
    return np.array([0.0, 2.5, 40.0, 1.4826, 7.0][:L] + [3.0] * max(L - 5, 0))


# ------------------------------------------------------------------ differential evolution

def IDX(n=5, N=5):
    """n row indices of a population of N rows, as float64 (one of them fractional)."""
    v = (np.arange(n) * 3 % max(N, 1)).astype(float)
    v[:1] += 0.5 if N > 1 else 0.0
    return v


def DMASK(n=4, L=3):
    """An n x L boolean mask with a True element in most rows."""
    return np.arange(n * L).reshape(n, L) % 4 != 1
def PERM(n=6, L=5):
    """n permutation rows of L distinct values each, the rows over different value sets
    (0 .. L+1), as int64."""
    return ((np.arange(L) * 3 + np.arange(n).reshape(-1, 1)) % (L + 2)).astype(np.int64)


# ------------------------------------------------------------------ rearranging and bit-flip mutation

def JOLT_PM(L=12):
    """L per-gene flip probabilities in [0, 1], the ends among them."""
    return np.linspace(0.0, 1.0, L)
# ------------------------------------------------------------------ real-valued mutation

def RJ_PM(L=3):
    """L per-gene mutation probabilities, 0 and 1 among them."""
    return np.array([0.0, 1.0, 0.5, 0.25][:L])


def RJ_SPREAD(L=3):
    """L non-negative per-gene radii, deviations or distribution indices, 0 among them."""
    return np.array([0.0, 2.5, 0.4, 7.0][:L])


def RJ_SHRINK(L=3):
    """L per-gene shrink factors in [0, 1], 0 among them."""
    return np.array([0.5, 0.0, 1.0, 0.25][:L])


def RJ_GRAD(L=3):
    """L per-gene term counts, at least 1, as int64."""
    return np.array([1, 20, 3, 7][:L])
# ------------------------------------------------------------------ non-dominated sorting

def OBJM(n=6, m=3):
    """n rows of m objectives on a small grid: several fronts, a duplicate row."""
    a = (np.arange(n * m, dtype=float).reshape(n, m) * 7 % 5)
    if n > 2:
        a[-1] = a[0]
    return a


def MMS(m=3):
    """maxormins of m objectives, alternately minimised and maximised."""
    return np.array([1 if j % 2 == 0 else -1 for j in range(m)])


def LEVELS(n=6):
    """front numbers of n individuals, the last one unsorted."""
    v = np.array([1.0, 2.0, 1.0, 3.0, 2.0, 1.0, 2.0, 1.0][:n])
    if n > 1:
        v[-1] = np.inf
    return np.resize(v, n) if n > 8 else v
# ------------------------------------------------------------------ migration and plotting

def MIG_COL(n=6):
    """The fitness column of a sub-population of n, with ties."""
    return (np.arange(n, dtype=float) * 5 % 3).reshape(-1, 1)


def CHART_VARS(n=6, m=2):
    """n x m decision variables to draw. In a child that runs cases (child.py, or a
    reproducer's `python -c`), drawing goes to the Agg backend, pyplot's pause of a number returns at once, a
    new figure closes the earlier ones, and the working folder becomes a temporary one, removed at exit, where any picture a case
    saves lands; the parent, which builds the value only to learn its kind, is left as it
    is."""
    import os
    import sys
    if sys.argv[0] == "-c" or sys.argv[0].endswith("child.py"):
        _chart_folder(os)
    return (np.arange(n * m, dtype=float).reshape(n, m) * 7) % 11


_CHART_FOLDER = []


def _chart_folder(os):
    if not _CHART_FOLDER:
        import atexit
        import shutil
        import tempfile
        import matplotlib.pyplot as plt
        plt.switch_backend("Agg")
        pause = plt.pause

        def bounded_pause(interval):
            # matplotlib waits for ever on a pause of 0, a negative or an infinite one (and
            # for hours on a huge one), and a pause draws the figure, which the table does
            # not look at: a number pauses not at all, anything else reaches pyplot's own
            # pause (and its errors) as it is
            if isinstance(interval, (int, float, np.number)):
                return None
            return pause(interval)

        plt.pause = bounded_pause
        figure = plt.figure

        def one_figure(*args, **kwargs):
            # cases are independent: each new figure replaces the last, so that a child's
            # drawing does not slow down with hundreds of open figures
            plt.close("all")
            return figure(*args, **kwargs)

        plt.figure = one_figure
        folder = tempfile.mkdtemp(prefix="orvalin-chart-")
        atexit.register(shutil.rmtree, folder, True)
        os.chdir(folder)
        _CHART_FOLDER.append(folder)
# ------------------------------------------------------------------ reference points

def REF_OBJ(n=12, m=3):
    """n rows of m objectives with ties, a duplicate row and a row at the ideal point."""
    v = (np.arange(n * m, dtype=float).reshape(n, m) * 5 % 7) / 2.0
    if n > 2:
        v[2] = v[1]
        v[-1] = v.min(axis=0)
    return v


def REF_LEVELS(n=12):
    """Front numbers 1..3 of n rows, one unsorted row."""
    v = (np.arange(n) % 3 + 1).astype(float)
    v[-2 % max(n, 1)] = inf
    return v


def REF_POINTS(m=3, div=3):
    """Reference points of m coordinates: the lattice of div divisions of the simplex."""
    import itertools
    rows = [c for c in itertools.product(range(div + 1), repeat=m) if sum(c) == div]
    return np.maximum(np.array(rows, dtype=float) / div, 1e-6)
# Quality indicators
def QI_PTS(n=5, m=3):
    """n points of m coordinates in (0, 1), mutually non-dominated for m >= 2."""
    t = (np.arange(n, dtype=float) + 1.0) / (n + 1.0)
    cols = [t ** (k + 1) if k % 2 == 0 else 1.0 - t ** (1.0 / (k + 1)) for k in range(m)]
    return np.ascontiguousarray(np.column_stack(cols)) * 0.9 + 0.05
