// indicator: quality indicators of an obtained front (GD, IGD, Spacing, HV) and the classes of
// the exact hypervolume (HyperVolume, Node, MultiList).
#include "support/orvalin.hpp"
#include "front/quality.hpp"
#include "_gapmatrix.hpp"
#include "_matcore.hpp"
#include "_indicator.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace orv;

static const char* const msg_GD_Parallel = ORV_MSG(indicator.GD, ORV_TEXT_PARALLEL);
static const char* const msg_GD_columns =
    "error in indicator.GD: ObjV and PF disagree. (ObjV和PF的列数必须相同。)";
static const char* const msg_GD_matrix =
    "error in indicator.GD: ObjV and PF must be C-contiguous float64 matrices with 2 dimensions. "
    "(ObjV和PF必须是C连续存储的二维float64类型Numpy ndarray矩阵。)";
static const char* const msg_IGD_Parallel = ORV_MSG(indicator.IGD, ORV_TEXT_PARALLEL);
static const char* const msg_IGD_columns =
    "error in indicator.IGD: ObjV and PF disagree. (ObjV和PF的列数必须相同。)";
static const char* const msg_IGD_matrix =
    "error in indicator.IGD: ObjV and PF must be C-contiguous float64 matrices with 2 "
    "dimensions. (ObjV和PF必须是C连续存储的二维float64类型Numpy ndarray矩阵。)";
static const char* const msg_HV_Parallel = ORV_MSG(indicator.HV, ORV_TEXT_PARALLEL);
static const char* const msg_HV_PF =
    "error in indicator.HV: PF must be a matrix and has the same number of columns as ObjV which "
    "is more than 0. (PF必须是一个列数至少为1的矩阵且拥有和ObjV一样的列数。)";
static const char* const msg_HV_PF_matrix =
    "error in indicator.HV: PF must be a C-contiguous float64 matrix. "
    "(PF必须是C连续存储的float64类型Numpy ndarray矩阵。)";
static const char* const msg_HV_PF_rows =
    "error in indicator.HV: PF must have at least one row. (PF至少要有一行。)";
static const char* const msg_Spacing_Parallel = ORV_MSG(indicator.Spacing, ORV_TEXT_PARALLEL);
static const char* const msg_Spacing_matrix =
    "error in indicator.Spacing: ObjV must be a C-contiguous float64 matrix with 2 dimensions. "
    "(ObjV必须是C连续存储的二维float64类型Numpy ndarray矩阵。)";

namespace {

constexpr int64_t kSampleNum = 100000;
constexpr double kMaxValue = 1.0;

// ------------------------------------------------------------------ object helpers

// Attribute names, interned once per process.
struct Names {
    PyObject *cargo, *next, *prev, *ignore, *area, *volume, *numberLists, *sentinel, *ObjV, *list,
        *Node, *MultiList, *HyperVolume, *preProcess, *sortByDimension, *hvRecursive, *extend,
        *remove, *reinsert, *compute, *T;
};
Names N_;

bool intern_names() {
    const char* texts[] = {"cargo",      "next",        "prev",        "ignore",   "area",
                           "volume",     "numberLists", "sentinel",    "ObjV",     "list",
                           "Node",       "MultiList",   "HyperVolume", "preProcess",
                           "sortByDimension", "hvRecursive", "extend", "remove", "reinsert",
                           "compute",    "T"};
    PyObject** slots[] = {&N_.cargo,      &N_.next,        &N_.prev,        &N_.ignore,
                          &N_.area,       &N_.volume,      &N_.numberLists, &N_.sentinel,
                          &N_.ObjV,       &N_.list,        &N_.Node,        &N_.MultiList,
                          &N_.HyperVolume, &N_.preProcess, &N_.sortByDimension,
                          &N_.hvRecursive, &N_.extend,     &N_.remove,      &N_.reinsert,
                          &N_.compute,    &N_.T};
    static_assert(sizeof texts / sizeof texts[0] == sizeof slots / sizeof slots[0]);
    for (size_t k = 0; k < sizeof texts / sizeof texts[0]; ++k) {
        if (*slots[k]) continue;
        *slots[k] = PyUnicode_InternFromString(texts[k]);
        if (!*slots[k]) return false;
    }
    return true;
}

Ref get(PyObject* o, PyObject* name) {
    return own(PyObject_GetAttr(o, name));
}
void set(PyObject* o, PyObject* name, PyObject* v) {
    check_status(PyObject_SetAttr(o, name, v));
}

// seq[i] with the host's indexing (negative indices count from the end).
Ref at(PyObject* seq, Py_ssize_t i) {
    if (PyList_CheckExact(seq)) {
        const Py_ssize_t n = PyList_GET_SIZE(seq), k = i < 0 ? i + n : i;
        if (k < 0 || k >= n) fail_as(PyExc_IndexError, "list index out of range");
        return Ref::borrow(PyList_GET_ITEM(seq, k));
    }
    Ref key = own(PyLong_FromSsize_t(i));
    return own(PyObject_GetItem(seq, key.get()));
}
void set_at(PyObject* seq, Py_ssize_t i, PyObject* v) {
    if (PyList_CheckExact(seq)) {
        const Py_ssize_t n = PyList_GET_SIZE(seq), k = i < 0 ? i + n : i;
        if (k < 0 || k >= n) fail_as(PyExc_IndexError, "list assignment index out of range");
        Py_INCREF(v);
        PyObject* old = PyList_GET_ITEM(seq, k);
        PyList_SET_ITEM(seq, k, v);
        Py_DECREF(old);
        return;
    }
    Ref key = own(PyLong_FromSsize_t(i));
    check_status(PyObject_SetItem(seq, key.get(), v));
}
// o.<field>[i] and o.<field>[i] = v
Ref field_at(PyObject* o, PyObject* field, Py_ssize_t i) {
    return at(get(o, field).get(), i);
}
void set_field_at(PyObject* o, PyObject* field, Py_ssize_t i, PyObject* v) {
    set_at(get(o, field).get(), i, v);
}

Ref py_int(long v) {
    return own(PyLong_FromLong(v));
}
Ref py_float(double v) {
    return own(PyFloat_FromDouble(v));
}
double to_double(PyObject* o) {
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) throw_py();
    return v;
}
// A number through a double, rounded to single precision.
float single(PyObject* o) {
    return indicator_k::f32(to_double(o));
}

// A native 32-bit int from any object with an integer conversion, without a type test: an
// int as it is, anything else through __int__ (a float truncates toward zero).
int i32(PyObject* o) {
    if (PyLong_Check(o)) return as_int(o);
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    if (!nb || !nb->nb_int) fail_as(PyExc_TypeError, "an integer is required");
    Ref v = own(nb->nb_int(o));
    if (!PyLong_Check(v.get())) {
        PyErr_Format(PyExc_TypeError, "__int__ returned non-int (type %.200s)",
                     Py_TYPE(v.get())->tp_name);
        throw_py();
    }
    return as_int(v.get());
}

bool less_than(PyObject* a, PyObject* b, int op) {
    return truth(PyObject_RichCompareBool(a, b, op));
}

// Host arithmetic with a shortcut for plain doubles (Python floats and NumPy float64 scalars,
// whose arithmetic is the double one): only the value of these intermediates is used.
PyTypeObject* float64_type = nullptr;
bool plain(PyObject* o) {
    return PyFloat_CheckExact(o) || Py_TYPE(o) == float64_type;
}
Ref add(PyObject* a, PyObject* b) {
    if (plain(a) && plain(b)) return py_float(PyFloat_AS_DOUBLE(a) + PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Add(a, b));
}
Ref sub(PyObject* a, PyObject* b) {
    if (plain(a) && plain(b)) return py_float(PyFloat_AS_DOUBLE(a) - PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Subtract(a, b));
}
Ref mul(PyObject* a, PyObject* b) {
    if (plain(a) && plain(b)) return py_float(PyFloat_AS_DOUBLE(a) * PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Multiply(a, b));
}

Ref call_method(PyObject* o, PyObject* name, std::initializer_list<PyObject*> args) {
    PyObject* argv[4] = {o};
    size_t n = 1;
    for (PyObject* a : args) argv[n++] = a;
    return own(PyObject_VectorcallMethod(name, argv, n | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}
Ref call(PyObject* f, std::initializer_list<PyObject*> args) {
    PyObject* argv[4] = {nullptr};
    size_t n = 1;
    for (PyObject* a : args) argv[n++] = a;
    return own(PyObject_Vectorcall(f, argv + 1, (n - 1) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                   nullptr));
}

// A list of n copies of v (empty for n <= 0).
Ref repeated(Py_ssize_t n, PyObject* v) {
    Ref l = own(PyList_New(n > 0 ? n : 0));
    for (Py_ssize_t k = 0; k < n; ++k) {
        Py_INCREF(v);
        PyList_SET_ITEM(l.get(), k, v);
    }
    return l;
}

// The module's global `name` now.
Ref global(PyObject* module, PyObject* name) {
    return get(module, name);
}

// ------------------------------------------------------------------ Node

PyObject* node_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *listLen, *cargo = Py_None;
    static const char* const names[] = {"self", "listLen", "cargo", nullptr};
    parse(args, kwargs, "OO|O:__init__", names, &self, &listLen, &cargo);
    const int n = i32(listLen);
    set(self, N_.cargo, cargo);
    set(self, N_.next, repeated(n, Py_None).get());
    set(self, N_.prev, repeated(n, Py_None).get());
    set(self, N_.ignore, py_int(0).get());
    Ref zero = py_float(0.0);
    set(self, N_.area, repeated(n, zero.get()).get());
    set(self, N_.volume, repeated(n, zero.get()).get());
    Py_RETURN_NONE;
}

// all(self.cargo < other.cargo)
PyObject* node_lt(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *other;
    static const char* const names[] = {"self", "other", nullptr};
    parse(args, kwargs, "OO:__lt__", names, &self, &other);
    Ref a = get(self, N_.cargo), b = get(other, N_.cargo);
    Ref r = own(PyObject_RichCompare(a.get(), b.get(), Py_LT));
    Ref it = own(PyObject_GetIter(r.get()));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref held(item);
        if (!truth(PyObject_IsTrue(item))) Py_RETURN_FALSE;
    }
    if (PyErr_Occurred()) throw_py();
    Py_RETURN_TRUE;
}

PyObject* node_str(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    parse(args, kwargs, "O:__str__", names, &self);
    return own(PyObject_Str(get(self, N_.cargo).get())).release();
}

// ------------------------------------------------------------------ MultiList

PyObject* ml_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *numberLists;
    static const char* const names[] = {"self", "numberLists", nullptr};
    parse(args, kwargs, "OO:__init__", names, &self, &numberLists);
    const int n = i32(numberLists);
    Ref count = py_int(n);
    set(self, N_.numberLists, count.get());
    Ref Node = global(module, N_.Node);
    Ref sentinel = call(Node.get(), {count.get()});
    set(sentinel.get(), N_.next, repeated(n, sentinel.get()).get());
    set(sentinel.get(), N_.prev, repeated(n, sentinel.get()).get());
    set(self, N_.sentinel, sentinel.get());
    Py_RETURN_NONE;
}

PyObject* ml_str(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    parse(args, kwargs, "O:__str__", names, &self);
    const int n = i32(get(self, N_.numberLists).get());
    Ref text = own(PyUnicode_FromString(""));
    Ref newline = own(PyUnicode_FromString("\n"));
    for (int i = 0; i < n; ++i) {
        Ref items = own(PyList_New(0));
        Ref sentinel = get(self, N_.sentinel);
        Ref node = field_at(sentinel.get(), N_.next, i);
        while (node.get() != sentinel.get()) {
            Ref s = own(PyObject_Str(node.get()));
            check_status(PyList_Append(items.get(), s.get()));
            node = field_at(node.get(), N_.next, i);
        }
        Ref line = own(PyObject_Str(items.get()));
        text = own(PyUnicode_Concat(text.get(), line.get()));
        text = own(PyUnicode_Concat(text.get(), newline.get()));
    }
    return text.release();
}

PyObject* ml_len(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    parse(args, kwargs, "O:__len__", names, &self);
    return get(self, N_.numberLists).release();
}

PyObject* ml_getLength(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *iobj;
    static const char* const names[] = {"self", "i", nullptr};
    parse(args, kwargs, "OO:getLength", names, &self, &iobj);
    const int i = i32(iobj);
    Ref sentinel = get(self, N_.sentinel);
    Ref node = field_at(sentinel.get(), N_.next, i);
    long length = 0;
    while (node.get() != sentinel.get()) {
        ++length;
        node = field_at(node.get(), N_.next, i);
    }
    return py_int(length).release();
}

void link_last(PyObject* sentinel, PyObject* node, int index) {
    Ref last = field_at(sentinel, N_.prev, index);
    set_field_at(node, N_.next, index, sentinel);
    set_field_at(node, N_.prev, index, last.get());
    set_field_at(sentinel, N_.prev, index, node);
    set_field_at(last.get(), N_.next, index, node);
}

PyObject* ml_append(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *node, *iobj;
    static const char* const names[] = {"self", "node", "index", nullptr};
    parse(args, kwargs, "OOO:append", names, &self, &node, &iobj);
    const int index = i32(iobj);
    link_last(get(self, N_.sentinel).get(), node, index);
    Py_RETURN_NONE;
}

PyObject* ml_extend(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *nodes, *iobj;
    static const char* const names[] = {"self", "nodes", "index", nullptr};
    parse(args, kwargs, "OOO:extend", names, &self, &nodes, &iobj);
    const int index = i32(iobj);
    Ref sentinel = get(self, N_.sentinel);
    Ref it = own(PyObject_GetIter(nodes));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref node(item);
        link_last(sentinel.get(), node.get(), index);
    }
    if (PyErr_Occurred()) throw_py();
    Py_RETURN_NONE;
}

// bounds[i] = min(bounds[i], node's coordinate i in single precision)
void lower_bound(PyObject* node, int i, PyObject* bounds) {
    Ref c = py_float(single(field_at(node, N_.cargo, i).get()));
    Ref b = at(bounds, i);
    if (less_than(b.get(), c.get(), Py_GT)) set_at(bounds, i, c.get());
}

PyObject* ml_remove(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *node, *iobj, *bounds;
    static const char* const names[] = {"self", "node", "index", "bounds", nullptr};
    parse(args, kwargs, "OOOO:remove", names, &self, &node, &iobj, &bounds);
    const int index = i32(iobj);
    for (int i = 0; i < index; ++i) {
        Ref predecessor = field_at(node, N_.prev, i);
        Ref successor = field_at(node, N_.next, i);
        set_field_at(predecessor.get(), N_.next, i, successor.get());
        set_field_at(successor.get(), N_.prev, i, predecessor.get());
        lower_bound(node, i, bounds);
    }
    return Ref::borrow(node).release();
}

PyObject* ml_reinsert(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *node, *iobj, *bounds;
    static const char* const names[] = {"self", "node", "index", "bounds", nullptr};
    parse(args, kwargs, "OOOO:reinsert", names, &self, &node, &iobj, &bounds);
    const int index = i32(iobj);
    for (int i = 0; i < index; ++i) {
        set_field_at(field_at(node, N_.prev, i).get(), N_.next, i, node);
        set_field_at(field_at(node, N_.next, i).get(), N_.prev, i, node);
        lower_bound(node, i, bounds);
    }
    Py_RETURN_NONE;
}

// ------------------------------------------------------------------ the native sweep

bool all_finite(const double* x, int64_t n) {
    for (int64_t k = 0; k < n; ++k)
        if (!std::isfinite(x[k])) return false;
    return true;
}

// The sweep of the classes on arrays, for K >= 1 nodes of M >= 2 finite coordinates: the
// shifted points (row - 1) are filled in by the caller, then `run`.
struct NativeSweep {
    const int64_t K, M;
    Buffer<double> cargo, single, area, volume, bounds, pre;
    Buffer<int64_t> next, prev, ignore, order, rank1, byrank1;
    Buffer<float> plane, rplane, pstate;
    Buffer<uint64_t> member;
    Buffer<indicator_k::Key> keys, spare;
    Buffer<uint8_t> kind;

    // `kinds`: also record what each area entry of the classes would hold
    NativeSweep(int64_t K_, int64_t M_, bool kinds) : K(K_), M(M_) {
        const size_t k = static_cast<size_t>(K), nodes = k + 1,
                     cells = nodes * static_cast<size_t>(M);
        const char* what = "the hypervolume sweep";
        cargo = table<double>(k * static_cast<size_t>(M), what);
        single = table<double>(k * static_cast<size_t>(M), what);
        next = table<int64_t>(cells, what);
        prev = table<int64_t>(cells, what);
        ignore = table<int64_t>(nodes, what);
        area = table<double>(cells, what);
        volume = table<double>(cells, what);
        bounds = table<double>(static_cast<size_t>(M), what);
        order = table<int64_t>(k, what);
        plane = table<float>(2 * k, what);
        rplane = table<float>(2 * k, what);
        pstate = table<float>(2 * k, what);
        member = table<uint64_t>((k + 63) / 64, what);
        rank1 = table<int64_t>(k, what);
        byrank1 = table<int64_t>(k, what);
        keys = table<indicator_k::Key>(k, what);
        spare = table<indicator_k::Key>(k, what);
        if (kinds) kind = table<uint8_t>(cells, what);
    }

    indicator_k::Sweep sweep() {
        indicator_k::Sweep s{K,           M,           cargo.get(),  single.get(), next.get(),
                             prev.get(),  ignore.get(), area.get(),   volume.get(),
                             bounds.get(), order.get(), plane.get(),  rank1.get(),
                             byrank1.get(), member.get(), rplane.get(), pstate.get()};
        s.keys = keys.get();
        s.spare = spare.get();
        s.kind = kind.get();
        return s;
    }

    double run(Mode mode) {
        indicator_k::Sweep s = sweep();
        s.build();
        if (M == 3) {
            // the top-level call takes out all nodes but the first of list 2 and puts them
            // back in order, sweeping the plane after each
            pre = table<double>(static_cast<size_t>(K), "the plane sweeps");
            Status status;
            indicator_k::plane_prefixes(plane.get(), order.get(), rank1.get(), byrank1.get(), K,
                                        pre.get(), mode, status);
            raise_if_failed(status);
            s.pre = pre.get();
        }
        return s.rec(M - 1, K);
    }
};

// The classes as the module made them, and the methods the native sweep stands for: the fast
// paths of HV and compute run only while the module's classes and these methods are still
// these objects.
struct Originals {
    PyObject* HyperVolume = nullptr;
    PyObject* Node = nullptr;
    PyObject* MultiList = nullptr;
};
struct Watched {
    PyObject** cls;
    const char* name;
    PyObject* method;
};
Originals originals;
Watched watched[] = {
    {&originals.HyperVolume, "__init__", nullptr},   {&originals.HyperVolume, "compute", nullptr},
    {&originals.HyperVolume, "preProcess", nullptr}, {&originals.HyperVolume, "sortByDimension", nullptr},
    {&originals.HyperVolume, "hvRecursive", nullptr}, {&originals.MultiList, "__init__", nullptr},
    {&originals.MultiList, "extend", nullptr},       {&originals.MultiList, "remove", nullptr},
    {&originals.MultiList, "reinsert", nullptr},     {&originals.Node, "__init__", nullptr},
    {&originals.Node, "__lt__", nullptr},
};

// The attribute `name` of class `cls` as its own dictionary holds it (no inherited lookup).
PyObject* own_attribute(PyObject* cls, const char* name) {
    return PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(cls)->tp_dict, name);
}

bool originals_in_place(PyObject* module) {
    PyObject* const classes[] = {originals.HyperVolume, originals.Node, originals.MultiList};
    PyObject* const names[] = {N_.HyperVolume, N_.Node, N_.MultiList};
    for (int k = 0; k < 3; ++k) {
        Ref now = global(module, names[k]);
        if (now.get() != classes[k]) return false;
    }
    for (const Watched& w : watched)
        if (own_attribute(*w.cls, w.name) != w.method) return false;
    return true;
}

// ------------------------------------------------------------------ HyperVolume

PyObject* hv_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *ObjV;
    static const char* const names[] = {"self", "ObjV", nullptr};
    parse(args, kwargs, "OO:__init__", names, &self, &ObjV);
    set(self, N_.ObjV, ObjV);
    set(self, N_.list, own(PyList_New(0)).get());
    Py_RETURN_NONE;
}

// A row of ObjV as a 1-D float64 array (any strides), or the host's TypeError / ValueError.
PyArrayObject* row_array(PyObject* point) {
    if (!PyArray_Check(point)) {
        PyErr_Format(PyExc_TypeError, "Cannot convert %.200s to numpy.ndarray",
                     Py_TYPE(point)->tp_name);
        throw_py();
    }
    auto* a = reinterpret_cast<PyArrayObject*>(point);
    if (PyArray_NDIM(a) != 1) {
        PyErr_Format(PyExc_ValueError, "Buffer has wrong number of dimensions (expected 1, got %d)",
                     PyArray_NDIM(a));
        throw_py();
    }
    if (PyArray_TYPE(a) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(a) || !PyArray_ISALIGNED(a)) {
        Ref dtype = own(PyObject_Str(reinterpret_cast<PyObject*>(PyArray_DESCR(a))));
        PyErr_Format(PyExc_ValueError, "Buffer dtype mismatch, expected 'double' but got '%U'",
                     dtype.get());
        throw_py();
    }
    return a;
}

// The new array row - 1 (one entry per coordinate of the row), as NumPy's subtraction gives
// it for a plain 1-D float64 row.
Ref shifted(PyArrayObject* row) {
    npy_intp n = PyArray_DIM(row, 0);
    const npy_intp step = PyArray_STRIDE(row, 0);
    Ref out = own(PyArray_SimpleNew(1, &n, NPY_DOUBLE));
    const char* from = static_cast<const char*>(PyArray_DATA(row));
    double* to = static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(out.get())));
    for (npy_intp k = 0; k < n; ++k) to[k] = *reinterpret_cast<const double*>(from + k * step) - 1;
    return out;
}

// The native sweep stands for `compute` of an instance of the module's own HyperVolume whose
// methods are neither replaced in the class nor shadowed by the instance.
bool native_compute(PyObject* module, PyObject* self) {
    if (Py_TYPE(self) != reinterpret_cast<PyTypeObject*>(originals.HyperVolume)) return false;
    if (!originals_in_place(module)) return false;
    Ref dict = own(PyObject_GenericGetDict(self, nullptr));
    for (PyObject* name : {N_.preProcess, N_.sortByDimension, N_.hvRecursive}) {
        const int has = PyDict_Contains(dict.get(), name);
        if (has < 0) throw_py();
        if (has) return false;
    }
    return true;
}

// The multi-list the classes' sweep leaves, built from the native one: a node per kept row
// (its cargo the row's shifted array in `relevant`) and the sentinel, linked in every list
// and holding its working fields.
Ref sweep_state(const NativeSweep& w, PyObject* relevant) {
    const int64_t K = w.K, M = w.M;
    auto* node_type = reinterpret_cast<PyTypeObject*>(originals.Node);
    Ref nodes = own(PyList_New(static_cast<Py_ssize_t>(K) + 1));
    for (int64_t n = 0; n <= K; ++n)
        PyList_SET_ITEM(nodes.get(), n, own(node_type->tp_alloc(node_type, 0)).release());
    auto node = [&](int64_t n) { return PyList_GET_ITEM(nodes.get(), n); };
    auto links = [&](const int64_t* to, int64_t n) {
        Ref l = own(PyList_New(M));
        for (int64_t m = 0; m < M; ++m) {
            PyObject* o = node(to[m * (K + 1) + n]);
            Py_INCREF(o);
            PyList_SET_ITEM(l.get(), m, o);
        }
        return l;
    };
    Ref one = py_int(1);
    Ref f64 = own(reinterpret_cast<PyObject*>(PyArray_DescrFromType(NPY_DOUBLE)));
    for (int64_t n = 0; n <= K; ++n) {
        PyObject* o = node(n);
        set(o, N_.cargo, n < K ? PyList_GET_ITEM(relevant, n) : Py_None);
        set(o, N_.next, links(w.next.get(), n).get());
        set(o, N_.prev, links(w.prev.get(), n).get());
        set(o, N_.ignore, own(PyLong_FromLongLong(w.ignore[n])).get());
        Ref area = own(PyList_New(M)), volume = own(PyList_New(M));
        for (int64_t m = 0; m < M; ++m) {
            const int64_t cell = n * M + m;
            double v = w.area[cell];
            Ref a;
            if (w.kind[cell] == indicator_k::kOne)
                a = one;
            else if (w.kind[cell] == indicator_k::kScalar)
                a = own(PyArray_Scalar(&v, reinterpret_cast<PyArray_Descr*>(f64.get()), nullptr));
            else
                a = py_float(v);
            PyList_SET_ITEM(area.get(), m, a.release());
            PyList_SET_ITEM(volume.get(), m, py_float(w.volume[cell]).release());
        }
        set(o, N_.area, area.get());
        set(o, N_.volume, volume.get());
    }
    auto* list_type = reinterpret_cast<PyTypeObject*>(originals.MultiList);
    Ref ml = own(list_type->tp_alloc(list_type, 0));
    set(ml.get(), N_.numberLists, py_int(static_cast<long>(M)).get());
    set(ml.get(), N_.sentinel, node(K));
    return ml;
}

PyObject* hv_compute(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *Mobj;
    static const char* const names[] = {"self", "M", nullptr};
    parse(args, kwargs, "OO:compute", names, &self, &Mobj);
    const int M = i32(Mobj);
    Ref relevant = own(PyList_New(0));
    Ref one = py_int(1);
    bool plain_rows = true;  // every kept row a plain ndarray
    Ref it = own(PyObject_GetIter(get(self, N_.ObjV).get()));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref point(item);
        PyArrayObject* a = row_array(item);
        const npy_intp n = PyArray_DIM(a, 0), step = PyArray_STRIDE(a, 0);
        const char* data = static_cast<const char*>(PyArray_DATA(a));
        bool kept = true;
        for (npy_intp k = 0; k < n; ++k)
            if (*reinterpret_cast<const double*>(data + k * step) > 1.0) {
                kept = false;
                break;
            }
        if (!kept) continue;
        const bool plain_row = PyArray_CheckExact(item);
        plain_rows = plain_rows && plain_row;
        check_status(PyList_Append(relevant.get(),
                                   (plain_row ? shifted(a) : sub(item, one.get())).get()));
    }
    if (PyErr_Occurred()) throw_py();
    const Py_ssize_t lens = PyList_GET_SIZE(relevant.get());
    if (lens == 0) return py_int(0).release();
    if (plain_rows && M >= 2 && native_compute(module, self)) {
        // the shifted rows, when each has M finite coordinates (else the classes raise or
        // compare NaNs)
        NativeSweep w(lens, M, true);
        bool fits = true;
        for (Py_ssize_t k = 0; k < lens && fits; ++k) {
            auto* row = reinterpret_cast<PyArrayObject*>(PyList_GET_ITEM(relevant.get(), k));
            const double* x = static_cast<const double*>(PyArray_DATA(row));
            fits = PyArray_DIM(row, 0) >= M && all_finite(x, M);
            if (fits) std::memcpy(w.cargo.get() + k * M, x, sizeof(double) * M);
        }
        if (fits) {
            const double v = w.run(Mode::serial);
            set(self, N_.list, sweep_state(w, relevant.get()).get());
            return py_float(v).release();
        }
    }
    Ref Mint = py_int(M);
    call_method(self, N_.preProcess, {relevant.get(), Mint.get()});
    Ref low = py_float(-1.0e308);
    Ref bounds = repeated(M, low.get());
    Ref top = py_int(static_cast<long>(M) - 1), length = own(PyLong_FromSsize_t(lens));
    return call_method(self, N_.hvRecursive, {top.get(), length.get(), bounds.get()}).release();
}

PyObject* hv_preProcess(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *front, *Mobj;
    static const char* const names[] = {"self", "front", "M", nullptr};
    parse(args, kwargs, "OOO:preProcess", names, &self, &front, &Mobj);
    const int M = i32(Mobj);
    Ref Mint = py_int(M);
    Ref nodeList = call(global(module, N_.MultiList).get(), {Mint.get()});
    Ref nodes = own(PyList_New(0));
    Ref it = own(PyObject_GetIter(front));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref point(item);
        Ref node = call(global(module, N_.Node).get(), {Mint.get(), point.get()});
        check_status(PyList_Append(nodes.get(), node.get()));
    }
    if (PyErr_Occurred()) throw_py();
    for (int m = 0; m < M; ++m) {
        Ref mint = py_int(m);
        call_method(self, N_.sortByDimension, {nodes.get(), mint.get()});
        call_method(nodeList.get(), N_.extend, {nodes.get(), mint.get()});
    }
    set(self, N_.list, nodeList.get());
    Py_RETURN_NONE;
}

PyObject* hv_sortByDimension(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *nodes, *i;
    static const char* const names[] = {"self", "nodes", "i", nullptr};
    parse(args, kwargs, "OOO:sortByDimension", names, &self, &nodes, &i);
    Ref decorated = own(PyList_New(0));
    Ref it = own(PyObject_GetIter(nodes));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref node(item);
        Ref key = own(PyObject_GetItem(get(item, N_.cargo).get(), i));
        Ref pair = own(PyTuple_Pack(2, key.get(), item));
        check_status(PyList_Append(decorated.get(), pair.get()));
    }
    if (PyErr_Occurred()) throw_py();
    check_status(PyList_Sort(decorated.get()));
    const Py_ssize_t n = PyList_GET_SIZE(decorated.get());
    Ref sorted = own(PyList_New(n));
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* node = PyTuple_GET_ITEM(PyList_GET_ITEM(decorated.get(), k), 1);
        Py_INCREF(node);
        PyList_SET_ITEM(sorted.get(), k, node);
    }
    check_status(PySequence_SetSlice(nodes, 0, PY_SSIZE_T_MAX, sorted.get()));
    Py_RETURN_NONE;
}

// q.area[d] = q.prev[d].area[d] when q.ignore is d, else the measure one level down; marks
// q when that measure did not grow. A mark set at a higher level is not honoured here: the
// nodes that covered q there may follow it in list d.
void next_area(PyObject* self, PyObject* q, PyObject* qPrev, int d, PyObject* dobj, int length,
               PyObject* bounds) {
    Ref qArea = get(q, N_.area);
    Ref prevArea = field_at(qPrev, N_.area, d);
    if (less_than(get(q, N_.ignore).get(), dobj, Py_EQ)) {
        set_at(qArea.get(), d, prevArea.get());
        return;
    }
    Ref down = py_int(static_cast<long>(d) - 1), len = py_int(length);
    Ref a = call_method(self, N_.hvRecursive, {down.get(), len.get(), bounds});
    set_at(qArea.get(), d, a.get());
    Ref stored = at(qArea.get(), d);
    Ref prevAgain = field_at(qPrev, N_.area, d);
    if (less_than(stored.get(), prevAgain.get(), Py_LE)) set(q, N_.ignore, dobj);
}

PyObject* hv_hvRecursive(PyObject* module, PyObject* args, PyObject* kwargs) {
    (void)module;
    PyObject *self, *dobj_in, *lobj, *bounds;
    static const char* const names[] = {"self", "dimIndex", "length", "bounds", nullptr};
    parse(args, kwargs, "OOOO:hvRecursive", names, &self, &dobj_in, &lobj, &bounds);
    const int d = i32(dobj_in);
    int length = i32(lobj);
    Ref list = get(self, N_.list);
    Ref sentinel = get(list.get(), N_.sentinel);
    PyObject* S = sentinel.get();
    if (length == 0) return py_float(0.0).release();
    if (d == 0) {
        Ref first = field_at(S, N_.next, 0);
        return own(PyNumber_Negative(field_at(first.get(), N_.cargo, 0).get())).release();
    }
    if (d == 1) {
        Ref q = field_at(S, N_.next, 1);
        float h = single(field_at(q.get(), N_.cargo, 0).get());
        Ref p = field_at(q.get(), N_.next, 1);
        float qCargo_1 = single(field_at(q.get(), N_.cargo, 1).get());
        float hvol = 0.0f;
        while (p.get() != S) {
            Ref pCargo = get(p.get(), N_.cargo);
            const float pCargo_0 = single(at(pCargo.get(), 0).get());
            const float pCargo_1 = single(at(pCargo.get(), 1).get());
            hvol = hvol + h * (qCargo_1 - pCargo_1);
            if (pCargo_0 < h) h = pCargo_0;
            q = p;
            p = field_at(q.get(), N_.next, 1);
            qCargo_1 = single(field_at(q.get(), N_.cargo, 1).get());
        }
        hvol = hvol + h * qCargo_1;
        return py_float(hvol).release();
    }
    Ref dobj = py_int(d);
    // G1, G2: reset the marks below d
    double hvol = 0.0;
    Ref p = sentinel;
    for (Ref n = field_at(S, N_.prev, d);; n = field_at(n.get(), N_.prev, d)) {
        if (get(n.get(), N_.cargo).get() == Py_None) break;
        if (less_than(get(n.get(), N_.ignore).get(), dobj.get(), Py_LT))
            set(n.get(), N_.ignore, py_int(0).get());
    }
    // G3 to G5: take nodes out from the top while they lie above the bound
    Ref q = field_at(S, N_.prev, d);
    Ref bound = py_float(single(at(bounds, d).get()));
    while (length > 1) {
        Ref qc = field_at(q.get(), N_.cargo, d);
        if (!less_than(qc.get(), bound.get(), Py_GT)) {
            // the predecessor's coordinate rounded like the bound: one that rounds up to it
            // may hold stale fields
            Ref below = field_at(q.get(), N_.prev, d);
            Ref bc = py_float(single(field_at(below.get(), N_.cargo, d).get()));
            if (!less_than(bc.get(), bound.get(), Py_GE)) break;
        }
        p = q;
        call_method(list.get(), N_.remove, {p.get(), dobj.get(), bounds});
        q = field_at(p.get(), N_.prev, d);
        --length;
    }
    // G6 to G9
    Ref qArea = get(q.get(), N_.area);
    Ref qCargo = get(q.get(), N_.cargo);
    Ref qPrev = field_at(q.get(), N_.prev, d);
    if (length > 1) {
        Ref diff = sub(at(qCargo.get(), d).get(), field_at(qPrev.get(), N_.cargo, d).get());
        Ref prod = mul(field_at(qPrev.get(), N_.area, d).get(), diff.get());
        Ref sum = add(field_at(qPrev.get(), N_.volume, d).get(), prod.get());
        hvol = single(sum.get());
    } else {
        set_at(qArea.get(), 0, py_int(1).get());
        Ref products = own(PyList_New(d));
        for (int k = 0; k < d; ++k) {
            Ref neg = own(PyNumber_Negative(at(qCargo.get(), k).get()));
            Ref prod = own(PyNumber_Multiply(at(qArea.get(), k).get(), neg.get()));
            PyList_SET_ITEM(products.get(), k, prod.release());
        }
        check_status(PySequence_SetSlice(qArea.get(), 1, static_cast<Py_ssize_t>(d) + 1,
                                         products.get()));
        hvol = 0.0;
    }
    set_field_at(q.get(), N_.volume, d, py_float(hvol).get());
    next_area(self, q.get(), qPrev.get(), d, dobj.get(), length, bounds);
    // G10: sweep upward, putting the nodes back
    while (p.get() != S) {
        const double pc = single(field_at(p.get(), N_.cargo, d).get());
        Ref pcobj = py_float(pc);
        Ref diff = sub(pcobj.get(), field_at(q.get(), N_.cargo, d).get());
        Ref prod = mul(field_at(q.get(), N_.area, d).get(), diff.get());
        Ref hv = py_float(hvol);
        hvol = single(add(hv.get(), prod.get()).get());
        set_at(bounds, d, pcobj.get());
        call_method(list.get(), N_.reinsert, {p.get(), dobj.get(), bounds});
        ++length;
        q = p;
        p = field_at(q.get(), N_.next, d);
        set_field_at(q.get(), N_.volume, d, py_float(hvol).get());
        Ref below = field_at(q.get(), N_.prev, d);
        next_area(self, q.get(), below.get(), d, dobj.get(), length, bounds);
    }
    // G11: the slab from the last node to the reference point
    Ref prod = mul(field_at(q.get(), N_.area, d).get(), field_at(q.get(), N_.cargo, d).get());
    Ref hv = py_float(hvol);
    hvol = single(own(PyNumber_Subtract(hv.get(), prod.get())).get());
    return py_float(hvol).release();
}

// ------------------------------------------------------------------ the classes

#define ORV_METHOD(pyname, front)                                                           \
    {pyname, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(&entry<front>)), \
     METH_VARARGS | METH_KEYWORDS, nullptr}

PyMethodDef hv_methods[] = {ORV_METHOD("__init__", hv_init),
                            ORV_METHOD("compute", hv_compute),
                            ORV_METHOD("preProcess", hv_preProcess),
                            ORV_METHOD("sortByDimension", hv_sortByDimension),
                            ORV_METHOD("hvRecursive", hv_hvRecursive),
                            {nullptr, nullptr, 0, nullptr}};
PyMethodDef node_methods[] = {ORV_METHOD("__init__", node_init), ORV_METHOD("__lt__", node_lt),
                              ORV_METHOD("__str__", node_str), {nullptr, nullptr, 0, nullptr}};
PyMethodDef ml_methods[] = {ORV_METHOD("__init__", ml_init),
                            ORV_METHOD("__str__", ml_str),
                            ORV_METHOD("__len__", ml_len),
                            ORV_METHOD("getLength", ml_getLength),
                            ORV_METHOD("append", ml_append),
                            ORV_METHOD("extend", ml_extend),
                            ORV_METHOD("remove", ml_remove),
                            ORV_METHOD("reinsert", ml_reinsert),
                            {nullptr, nullptr, 0, nullptr}};

// class <name>: a plain class of the module, its methods bound through instancemethod.
PyObject* make_class(PyObject* module, const char* name, PyMethodDef* methods) {
    Ref dict = own(PyDict_New());
    Ref modname = own(PyUnicode_FromString("indicator"));
    Ref qualname = own(PyUnicode_FromString(name));
    check_status(PyDict_SetItemString(dict.get(), "__module__", modname.get()));
    check_status(PyDict_SetItemString(dict.get(), "__qualname__", qualname.get()));
    for (PyMethodDef* m = methods; m->ml_name; ++m) {
        Ref fn = own(PyCFunction_NewEx(m, module, modname.get()));
        Ref method = own(PyInstanceMethod_New(fn.get()));
        check_status(PyDict_SetItemString(dict.get(), m->ml_name, method.get()));
    }
    Ref bases = own(PyTuple_Pack(1, reinterpret_cast<PyObject*>(&PyBaseObject_Type)));
    Ref title = own(PyUnicode_FromString(name));
    Ref cls = own(PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&PyType_Type),
                                               title.get(), bases.get(), dict.get(), nullptr));
    check_status(PyModule_AddObjectRef(module, name, cls.get()));
    return cls.release();
}

}  // namespace

// ------------------------------------------------------------------ GD, IGD

namespace {

struct Pair {
    View<double> ObjV, PF;
};

// Steps 1 to 3 of GD and IGD, then the two matrices as they are read in place.
Pair distance_args(PyObject* ObjV, PyObject* PF, const char* msg_columns, const char* msg_matrix) {
    Ref so = shape_of(ObjV);
    Ref n = own(PySequence_GetItem(so.get(), 0));
    Ref co = own(PySequence_GetItem(so.get(), 1));
    Ref sp = shape_of(PF);
    Ref p = own(PySequence_GetItem(sp.get(), 0));
    Ref cp = own(PySequence_GetItem(sp.get(), 1));
    if (!truth(PyObject_RichCompareBool(co.get(), cp.get(), Py_EQ))) fail(msg_columns);
    View<double> O = quality::in_place(ObjV, "ObjV", msg_matrix);
    View<double> P = quality::in_place(PF, "PF", msg_matrix);
    if (P.dim(1) != O.dim(1)) fail(msg_columns);
    return {std::move(O), std::move(P)};
}

// The nearest distance from every row of X to the rows of Y.
Buffer<double> nearest(const View<double>& X, const View<double>& Y, Mode mode) {
    Buffer<double> d = table<double>(static_cast<size_t>(X.dim(0)), "the nearest distances");
    gapmatrix_k::nearest_eu(X.data(), Y.data(), d.get(), X.dim(0), Y.dim(0), X.dim(1), mode);
    return d;
}

}  // namespace

static PyObject* GD(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:GD", names, &ObjV, &PF, &params2, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_GD_Parallel);
    Pair a = distance_args(ObjV, PF, msg_GD_columns, msg_GD_matrix);
    const npy_intp N = a.ObjV.dim(0);
    if (N > 0 && a.PF.dim(0) == 0) return PyFloat_FromDouble(NAN);  // no point to be near
    Buffer<double> d = nearest(a.ObjV, a.PF, mode);
    Ref norm = py_float(matcore::v_norm(d.get(), N));
    Ref count = own(PyLong_FromSsize_t(N));
    return own(PyNumber_TrueDivide(norm.get(), count.get())).release();
}

static PyObject* IGD(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:IGD", names, &ObjV, &PF, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_IGD_Parallel);
    Pair a = distance_args(ObjV, PF, msg_IGD_columns, msg_IGD_matrix);
    const npy_intp P = a.PF.dim(0);
    if (P > 0 && a.ObjV.dim(0) == 0) return PyFloat_FromDouble(NAN);  // no point to be near
    Buffer<double> e = nearest(a.PF, a.ObjV, mode);
    return PyFloat_FromDouble(matcore::cal_mean(e.get(), P));
}

// ------------------------------------------------------------------ Spacing

static PyObject* Spacing(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *params1 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "params1", "Parallel", nullptr};
    parse(args, kwargs, "O|OO:Spacing", names, &ObjV, &params1, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_Spacing_Parallel);
    Ref Nind = own(PySequence_GetItem(shape_of(ObjV).get(), 0));
    Ref np = numpy();
    Ref shape = own(PyTuple_Pack(2, Nind.get(), Nind.get()));
    Ref empty = own(PyObject_CallMethod(np.get(), "empty", "(O)", shape.get()));
    shape_at(ObjV, 1);
    const View<double> X = quality::in_place(ObjV, "ObjV", msg_Spacing_matrix);
    View<double> Distance = adopt<double>(std::move(empty), {X.dim(0), X.dim(0)},
                                          "array creation failed");
    indicator_k::_gapmatrix_ci_self_and_set_eye_to_inf(X.data(), Distance.data(), X.dim(0),
                                                       X.dim(1), mode);
    Ref axis = py_int(1);
    Ref m = own(PyObject_CallMethod(np.get(), "min", "(OO)", Distance.get(), axis.get()));
    Ref v = own(PyObject_CallMethod(np.get(), "var", "(O)", m.get()));
    Ref scaled = own(PyNumber_Multiply(v.get(), Nind.get()));
    Ref less = own(PyNumber_Subtract(Nind.get(), py_int(1).get()));
    Ref ratio = own(PyNumber_TrueDivide(scaled.get(), less.get()));
    return own(PyObject_CallMethod(np.get(), "sqrt", "(O)", ratio.get())).release();
}

// ------------------------------------------------------------------ HV

namespace {

double monte_carlo(const View<double>& front, uint32_t randDelta, Mode mode) {
    const int64_t K = front.dim(0), M = front.dim(1);
    const size_t S = static_cast<size_t>(kSampleNum);
    Buffer<double> Samples = table<double>(S * static_cast<size_t>(M), "the samples");
    Buffer<double> fmins = table<double>(static_cast<size_t>(M), "the sampling box");
    Buffer<double> points = table<double>(static_cast<size_t>(K * M), "the sorted front");
    Buffer<int64_t> order = table<int64_t>(static_cast<size_t>(K), "the sorted front");
    Buffer<int64_t> counts = table<int64_t>(indicator_k::kBlocks, "the samples left");
    const indicator_k::MonteScratch w{Samples.get(), fmins.get(), points.get(), order.get(),
                                      counts.get()};
    return indicator_k::_cal_hv_monte(front.data(), K, M, kSampleNum, kMaxValue, randDelta, mode,
                                      w);
}

}  // namespace

static PyObject* HV(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "Parallel", nullptr};
    parse(args, kwargs, "O|OO:HV", names, &ObjV, &PF, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_HV_Parallel);
    if (PF == Py_None) PF = ObjV;
    if (shape_len(PF) != 2) fail(msg_HV_PF);
    Ref pcols = own(PySequence_GetItem(shape_of(PF).get(), 1));
    Ref ocols = own(PySequence_GetItem(shape_of(ObjV).get(), 1));
    if (!truth(PyObject_RichCompareBool(pcols.get(), ocols.get(), Py_EQ))) fail(msg_HV_PF);
    Ref zero = py_int(0);
    if (!truth(PyObject_RichCompareBool(pcols.get(), zero.get(), Py_GT))) fail(msg_HV_PF);

    // a private float64 copy of ObjV; PF is read in place
    View<double> X = take_copy<double>(ObjV);
    if (X.ndim() != 2) {
        PyErr_Format(PyExc_ValueError, "Buffer has wrong number of dimensions (expected 2, got %d)",
                     X.ndim());
        throw_py();
    }
    const View<double> P = quality::in_place(PF, "PF", msg_HV_PF_matrix);
    const int64_t N = X.dim(0), M = X.dim(1);
    if (N == 0) return PyFloat_FromDouble(0.0);  // nothing to measure, whatever PF holds
    if (P.dim(0) < 1) fail(msg_HV_PF_rows);
    if (P.dim(1) != M) fail(msg_HV_PF);
    c_int(N);
    c_int(M);

    Buffer<int32_t> flags = table<int32_t>(static_cast<size_t>(N), "the kept rows");
    Buffer<double> fmins = table<double>(static_cast<size_t>(M), "the normalisation bounds");
    Buffer<double> fmaxs = table<double>(static_cast<size_t>(M), "the normalisation bounds");
    for (int64_t i = 0; i < N; ++i) flags[i] = 1;
    indicator_k::_standard_ObjV(X.data(), N, M, P.data(), P.dim(0), flags.get(), fmins.get(),
                                fmaxs.get(), mode);
    int64_t K = 0;
    for (int64_t i = 0; i < N; ++i) K += flags[i] == 1;
    if (K == 0) return PyFloat_FromDouble(0.0);
    View<double> front = result<double>({K, M});
    {
        const double* x = X.data();
        double* f = front.data();
        for (int64_t i = 0; i < N; ++i)
            if (flags[i] == 1) {
                for (int64_t j = 0; j < M; ++j) f[j] = x[i * M + j];
                f += M;
            }
    }
    if (M >= 4) {
        const uint32_t randDelta = draw_randDelta();
        return PyFloat_FromDouble(monte_carlo(front, randDelta, mode));
    }
    if (originals_in_place(module) && all_finite(front.data(), K * M)) {
        NativeSweep w(K, M, false);
        const double* x = front.data();
        for (int64_t k = 0; k < K * M; ++k) w.cargo[k] = x[k] - 1;
        return PyFloat_FromDouble(w.run(mode));
    }
    Ref cls = global(module, N_.HyperVolume);
    Ref hv = call(cls.get(), {front.get()});
    Ref Mint = py_int(static_cast<long>(M));
    Ref r = call_method(hv.get(), N_.compute, {Mint.get()});
    return PyFloat_FromDouble(to_double(r.get()));
}

PyDoc_STRVAR(GD_doc,
             "GD : function - 世代距离评价指标(Generational Distance)\n"
             "\n"
             "语法:\n"
             "    gd = GD(ObjV, PF)\n"
             "    gd = GD(ObjV, PF, params2, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算种群目标函数值ObjV到参考前沿PF的世代距离：ObjV每一行到PF中最近点的欧氏距离\n"
             "    的平方和开方后除以ObjV的行数。它是收敛性指标，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    PF       : array - P行M列的参考前沿(如真实帕累托前沿)，要求同上。\n"
             "\n"
             "    params2  : 无用参数，仅占位。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    gd       : float - 世代距离。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(IGD_doc,
             "IGD : function - 反转世代距离评价指标(Inverted Generational Distance)\n"
             "\n"
             "语法:\n"
             "    igd = IGD(ObjV, PF)\n"
             "    igd = IGD(ObjV, PF, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算参考前沿PF中每个点到ObjV中最近点的欧氏距离的平均值。它是综合性指标，\n"
             "    同时反映收敛性和分布性，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    PF       : array - P行M列的参考前沿(如真实帕累托前沿)，要求同上。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    igd      : float - 反转世代距离。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(HV_doc,
             "HV : function - 超体积评价指标(Hypervolume)\n"
             "\n"
             "描述:\n"
             "    计算种群目标函数值ObjV相对于参考前沿PF的超体积，越大越好。先以\n"
             "    min(0, ObjV各列最小值)为下界、1.1倍PF各列最大值为上界对ObjV归一化，并舍去归一化后\n"
             "    有大于1的值的点，再以各维均为1的点为参考点计算超体积：目标数不超过3时按改进的\n"
             "    维度扫描法(Fonseca等人的HV算法)精确计算(单精度)；目标数达到4及以上时用100000个\n"
             "    均匀样本的蒙特卡洛方法估计。ObjV的各行应互不支配，此处不作检查。\n"
             "\n"
             "语法:\n"
             "    hv = HV(ObjV)\n"
             "    hv = HV(ObjV, PF)\n"
             "    hv = HV(ObjV, PF, Parallel)\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(最小化)，任意数值类型。\n"
             "\n"
             "    PF       : array - 至少一行、M列的参考前沿(C连续的float64类型Numpy ndarray)，\n"
             "                       缺省或为None时取ObjV本身。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    hv       : float - 超体积。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(Spacing_doc,
             "Spacing : function - 分布性评价指标(Spacing)\n"
             "\n"
             "语法:\n"
             "    spacing = Spacing(ObjV)\n"
             "    spacing = Spacing(ObjV, params1, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算ObjV中每个点到其他点的最小曼哈顿距离，返回这些距离以N-1为除数的标准差。\n"
             "    它是分布性指标，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    params1  : 无用参数，仅占位。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    spacing  : numpy.float64 - 分布性指标值。\n"
             "\n"
             "Core version: 2.7");

static PyMethodDef indicator_methods[] = {
    ORV_FUNCTION("GD", GD, GD_doc), ORV_FUNCTION("IGD", IGD, IGD_doc),
    ORV_FUNCTION("HV", HV, HV_doc), ORV_FUNCTION("Spacing", Spacing, Spacing_doc),
    {nullptr, nullptr, 0, nullptr}};

// The module body: sys and np, the four functions, then the three classes.
static int exec_indicator(PyObject* module) {
    if (!intern_names()) return -1;
    if (!import_as(module, "sys", "sys")) return -1;
    if (exec_numpy(module) < 0) return -1;
    if (PyModule_AddFunctions(module, indicator_methods) < 0) return -1;
    PyObject* done = guarded([&]() -> PyObject* {
        Ref np = numpy();
        Ref f64 = own(PyObject_GetAttrString(np.get(), "float64"));
        if (!PyType_Check(f64.get())) fail_as(PyExc_TypeError, "numpy.float64 is not a type");
        float64_type = reinterpret_cast<PyTypeObject*>(f64.release());
        originals.HyperVolume = make_class(module, "HyperVolume", hv_methods);
        originals.Node = make_class(module, "Node", node_methods);
        originals.MultiList = make_class(module, "MultiList", ml_methods);
        for (Watched& w : watched) {
            w.method = own_attribute(*w.cls, w.name);
            Py_XINCREF(w.method);
        }
        return Py_None;
    });
    return done ? 0 : -1;
}

static PyModuleDef_Slot indicator_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_indicator)}, {0, nullptr}};
static PyModuleDef indicator_def = {PyModuleDef_HEAD_INIT, "indicator", nullptr, 0, nullptr,
                                    indicator_slots,       nullptr,     nullptr, nullptr};
PyMODINIT_FUNC PyInit_indicator(void) {
    return PyModuleDef_Init(&indicator_def);
}
