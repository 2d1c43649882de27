// indicator's own front-end header: the classes of its exact hypervolume, `Node`, `MultiList`
// and `HyperVolume`, plain host classes whose methods are native, and the native sweep that
// stands for `compute` while the classes are as the module made them.
//
// What the classes need on every call (interned attribute names, numpy.float64, the classes
// and methods as made) is the module's state, one per module object: a second indicator
// (a re-import, a sub-interpreter) leaves the first one's native path alone. Every method is
// bound to its module, which reaches the state through `state(module)`.
#pragma once
#include "support/orvalin.hpp"
#include "_indicator.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace hypervolume {

using orv::attribute;
using orv::Buffer;
using orv::call;
using orv::call_method;
using orv::check_status;
using orv::fail_as;
using orv::item_at;
using orv::list_of;
using orv::Mode;
using orv::own;
using orv::parse;
using orv::py_float;
using orv::py_int;
using orv::raise_if_failed;
using orv::Ref;
using orv::rich_compare;
using orv::set_attribute;
using orv::set_item_at;
using orv::Status;
using orv::table;
using orv::throw_py;
using orv::truth;

// ------------------------------------------------------------------ the module's state

// Attribute names, interned once per module object.
struct Names {
    PyObject *cargo, *next, *prev, *ignore, *area, *volume, *numberLists, *sentinel, *ObjV, *list,
        *Node, *MultiList, *HyperVolume, *preProcess, *sortByDimension, *hvRecursive, *extend,
        *remove, *reinsert, *compute;
};

constexpr size_t kWatchedCount = 11;

// Zeroed by the host, filled by `install`, emptied by `clear` (the module's clear and free).
struct State {
    Names N;
    PyTypeObject* float64_type;  // numpy.float64, whose arithmetic is the double one
    // the classes as the module made them, and the methods the native sweep stands for
    PyObject* HyperVolume;
    PyObject* Node;
    PyObject* MultiList;
    PyObject* methods[kWatchedCount];

    int traverse(visitproc visit, void* arg) {
        Py_VISIT(float64_type);
        Py_VISIT(HyperVolume);
        Py_VISIT(Node);
        Py_VISIT(MultiList);
        for (PyObject* m : methods) Py_VISIT(m);
        return 0;
    }
    void clear() {
        for (PyObject** name : names()) Py_CLEAR(*name);
        Py_CLEAR(float64_type);
        Py_CLEAR(HyperVolume);
        Py_CLEAR(Node);
        Py_CLEAR(MultiList);
        for (PyObject*& m : methods) Py_CLEAR(m);
    }

    static constexpr const char* kNames[] = {
        "cargo",       "next",        "prev",      "ignore",      "area",
        "volume",      "numberLists", "sentinel",  "ObjV",        "list",
        "Node",        "MultiList",   "HyperVolume", "preProcess", "sortByDimension",
        "hvRecursive", "extend",      "remove",    "reinsert",    "compute"};
    std::array<PyObject**, std::size(kNames)> names() {
        return {&N.cargo,       &N.next,       &N.prev,        &N.ignore,     &N.area,
                &N.volume,      &N.numberLists, &N.sentinel,   &N.ObjV,       &N.list,
                &N.Node,        &N.MultiList,  &N.HyperVolume, &N.preProcess, &N.sortByDimension,
                &N.hvRecursive, &N.extend,     &N.remove,      &N.reinsert,   &N.compute};
    }
};
static_assert(std::size(State::kNames) * sizeof(PyObject*) == sizeof(Names));

// The watched methods, in the order of State::methods.
struct Watched {
    PyObject* State::*cls;
    const char* name;
};
inline constexpr Watched kWatched[] = {
    {&State::HyperVolume, "__init__"},   {&State::HyperVolume, "compute"},
    {&State::HyperVolume, "preProcess"}, {&State::HyperVolume, "sortByDimension"},
    {&State::HyperVolume, "hvRecursive"}, {&State::MultiList, "__init__"},
    {&State::MultiList, "extend"},       {&State::MultiList, "remove"},
    {&State::MultiList, "reinsert"},     {&State::Node, "__init__"},
    {&State::Node, "__lt__"},
};
static_assert(std::size(kWatched) == kWatchedCount);

// The state of the module a method or function is bound to, filled.
inline State& state(PyObject* module) {
    State& s = orv::module_state<State>(module);
    if (!s.HyperVolume) fail_as(PyExc_SystemError, "indicator: the module's state is cleared");
    return s;
}

// A method's arguments bound by the host's parser (see orv::parse), then its module's state.
template <class... P>
const State& bind(PyObject* module, PyObject* args, PyObject* kwargs, const char* fmt,
                  const char* const* names, P**... out) {
    parse(args, kwargs, fmt, names, out...);
    return state(module);
}

// ------------------------------------------------------------------ node fields, numbers

// o.<field>[i] and o.<field>[i] = v
inline Ref field_at(PyObject* o, PyObject* field, Py_ssize_t i) {
    return item_at(attribute(o, field).get(), i);
}
inline void set_field_at(PyObject* o, PyObject* field, Py_ssize_t i, PyObject* v) {
    set_item_at(attribute(o, field).get(), i, v);
}

// A number through a double, rounded to single precision.
inline float single(PyObject* o) {
    return orv::to_single(orv::as_double(o));
}

// Host arithmetic with a shortcut for plain doubles (Python floats and NumPy float64 scalars,
// whose arithmetic is the double one): only the value of these intermediates is used.
inline bool plain(const State& s, PyObject* o) {
    return PyFloat_CheckExact(o) || Py_TYPE(o) == s.float64_type;
}
inline Ref add(const State& s, PyObject* a, PyObject* b) {
    if (plain(s, a) && plain(s, b)) return py_float(PyFloat_AS_DOUBLE(a) + PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Add(a, b));
}
inline Ref sub(const State& s, PyObject* a, PyObject* b) {
    if (plain(s, a) && plain(s, b)) return py_float(PyFloat_AS_DOUBLE(a) - PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Subtract(a, b));
}
inline Ref mul(const State& s, PyObject* a, PyObject* b) {
    if (plain(s, a) && plain(s, b)) return py_float(PyFloat_AS_DOUBLE(a) * PyFloat_AS_DOUBLE(b));
    return own(PyNumber_Multiply(a, b));
}

// The module's global `name` now.
inline Ref global(PyObject* module, PyObject* name) {
    return attribute(module, name);
}

// ------------------------------------------------------------------ Node

inline PyObject* node_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *listLen, *cargo = Py_None;
    static const char* const names[] = {"self", "listLen", "cargo", nullptr};
    const Names& N = bind(module, args, kwargs, "OO|O:__init__", names, &self, &listLen, &cargo).N;
    const int n = orv::native_int(listLen);
    set_attribute(self, N.cargo, cargo);
    set_attribute(self, N.next, list_of(n, Py_None).get());
    set_attribute(self, N.prev, list_of(n, Py_None).get());
    set_attribute(self, N.ignore, py_int(0).get());
    Ref zero = py_float(0.0);
    set_attribute(self, N.area, list_of(n, zero.get()).get());
    set_attribute(self, N.volume, list_of(n, zero.get()).get());
    Py_RETURN_NONE;
}

// all(self.cargo < other.cargo)
inline PyObject* node_lt(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *other;
    static const char* const names[] = {"self", "other", nullptr};
    const Names& N = bind(module, args, kwargs, "OO:__lt__", names, &self, &other).N;
    Ref a = attribute(self, N.cargo), b = attribute(other, N.cargo);
    Ref r = own(PyObject_RichCompare(a.get(), b.get(), Py_LT));
    Ref it = own(PyObject_GetIter(r.get()));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref held(item);
        if (!truth(PyObject_IsTrue(item))) Py_RETURN_FALSE;
    }
    if (PyErr_Occurred()) throw_py();
    Py_RETURN_TRUE;
}

inline PyObject* node_str(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    const Names& N = bind(module, args, kwargs, "O:__str__", names, &self).N;
    return own(PyObject_Str(attribute(self, N.cargo).get())).release();
}

// ------------------------------------------------------------------ MultiList

inline PyObject* ml_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *numberLists;
    static const char* const names[] = {"self", "numberLists", nullptr};
    const Names& N = bind(module, args, kwargs, "OO:__init__", names, &self, &numberLists).N;
    const int n = orv::native_int(numberLists);
    Ref count = py_int(n);
    set_attribute(self, N.numberLists, count.get());
    Ref Node = global(module, N.Node);
    Ref sentinel = call(Node.get(), {count.get()});
    set_attribute(sentinel.get(), N.next, list_of(n, sentinel.get()).get());
    set_attribute(sentinel.get(), N.prev, list_of(n, sentinel.get()).get());
    set_attribute(self, N.sentinel, sentinel.get());
    Py_RETURN_NONE;
}

inline PyObject* ml_str(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    const Names& N = bind(module, args, kwargs, "O:__str__", names, &self).N;
    const int n = orv::native_int(attribute(self, N.numberLists).get());
    Ref text = own(PyUnicode_FromString(""));
    Ref newline = own(PyUnicode_FromString("\n"));
    for (int i = 0; i < n; ++i) {
        Ref items = own(PyList_New(0));
        Ref sentinel = attribute(self, N.sentinel);
        Ref node = field_at(sentinel.get(), N.next, i);
        while (node.get() != sentinel.get()) {
            Ref s = own(PyObject_Str(node.get()));
            check_status(PyList_Append(items.get(), s.get()));
            node = field_at(node.get(), N.next, i);
        }
        Ref line = own(PyObject_Str(items.get()));
        text = own(PyUnicode_Concat(text.get(), line.get()));
        text = own(PyUnicode_Concat(text.get(), newline.get()));
    }
    return text.release();
}

inline PyObject* ml_len(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject* self;
    static const char* const names[] = {"self", nullptr};
    const Names& N = bind(module, args, kwargs, "O:__len__", names, &self).N;
    return attribute(self, N.numberLists).release();
}

inline PyObject* ml_getLength(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *iobj;
    static const char* const names[] = {"self", "i", nullptr};
    const Names& N = bind(module, args, kwargs, "OO:getLength", names, &self, &iobj).N;
    const int i = orv::native_int(iobj);
    Ref sentinel = attribute(self, N.sentinel);
    Ref node = field_at(sentinel.get(), N.next, i);
    long length = 0;
    while (node.get() != sentinel.get()) {
        ++length;
        node = field_at(node.get(), N.next, i);
    }
    return py_int(length).release();
}

inline void link_last(const Names& N, PyObject* sentinel, PyObject* node, int index) {
    Ref last = field_at(sentinel, N.prev, index);
    set_field_at(node, N.next, index, sentinel);
    set_field_at(node, N.prev, index, last.get());
    set_field_at(sentinel, N.prev, index, node);
    set_field_at(last.get(), N.next, index, node);
}

inline PyObject* ml_append(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *node, *iobj;
    static const char* const names[] = {"self", "node", "index", nullptr};
    const Names& N = bind(module, args, kwargs, "OOO:append", names, &self, &node, &iobj).N;
    const int index = orv::native_int(iobj);
    link_last(N, attribute(self, N.sentinel).get(), node, index);
    Py_RETURN_NONE;
}

inline PyObject* ml_extend(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *nodes, *iobj;
    static const char* const names[] = {"self", "nodes", "index", nullptr};
    const Names& N = bind(module, args, kwargs, "OOO:extend", names, &self, &nodes, &iobj).N;
    const int index = orv::native_int(iobj);
    Ref sentinel = attribute(self, N.sentinel);
    Ref it = own(PyObject_GetIter(nodes));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref node(item);
        link_last(N, sentinel.get(), node.get(), index);
    }
    if (PyErr_Occurred()) throw_py();
    Py_RETURN_NONE;
}

// bounds[i] = min(bounds[i], node's coordinate i in single precision)
inline void lower_bound(const Names& N, PyObject* node, int i, PyObject* bounds) {
    Ref c = py_float(single(field_at(node, N.cargo, i).get()));
    Ref b = item_at(bounds, i);
    if (rich_compare(b.get(), c.get(), Py_GT)) set_item_at(bounds, i, c.get());
}

inline PyObject* ml_remove(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *node, *iobj, *bounds;
    static const char* const names[] = {"self", "node", "index", "bounds", nullptr};
    const Names& N =
        bind(module, args, kwargs, "OOOO:remove", names, &self, &node, &iobj, &bounds).N;
    const int index = orv::native_int(iobj);
    for (int i = 0; i < index; ++i) {
        Ref predecessor = field_at(node, N.prev, i);
        Ref successor = field_at(node, N.next, i);
        set_field_at(predecessor.get(), N.next, i, successor.get());
        set_field_at(successor.get(), N.prev, i, predecessor.get());
        lower_bound(N, node, i, bounds);
    }
    return Ref::borrow(node).release();
}

inline PyObject* ml_reinsert(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *node, *iobj, *bounds;
    static const char* const names[] = {"self", "node", "index", "bounds", nullptr};
    const Names& N =
        bind(module, args, kwargs, "OOOO:reinsert", names, &self, &node, &iobj, &bounds).N;
    const int index = orv::native_int(iobj);
    for (int i = 0; i < index; ++i) {
        set_field_at(field_at(node, N.prev, i).get(), N.next, i, node);
        set_field_at(field_at(node, N.next, i).get(), N.prev, i, node);
        lower_bound(N, node, i, bounds);
    }
    Py_RETURN_NONE;
}

// ------------------------------------------------------------------ the native sweep

inline bool all_finite(const double* x, int64_t n) {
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

// The attribute `name` of class `cls` as its own dictionary holds it (no inherited lookup).
inline PyObject* own_attribute(PyObject* cls, const char* name) {
    return PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(cls)->tp_dict, name);
}

// The fast paths of HV and compute run only while the module's globals name the classes it
// made and the watched methods in their dictionaries are still the ones it made.
inline bool originals_in_place(const State& s, PyObject* module) {
    PyObject* const classes[] = {s.HyperVolume, s.Node, s.MultiList};
    PyObject* const names[] = {s.N.HyperVolume, s.N.Node, s.N.MultiList};
    for (int k = 0; k < 3; ++k) {
        Ref now = global(module, names[k]);
        if (now.get() != classes[k]) return false;
    }
    for (size_t k = 0; k < kWatchedCount; ++k)
        if (own_attribute(s.*kWatched[k].cls, kWatched[k].name) != s.methods[k]) return false;
    return true;
}

// ------------------------------------------------------------------ HyperVolume

inline PyObject* hv_init(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *ObjV;
    static const char* const names[] = {"self", "ObjV", nullptr};
    const Names& N = bind(module, args, kwargs, "OO:__init__", names, &self, &ObjV).N;
    set_attribute(self, N.ObjV, ObjV);
    set_attribute(self, N.list, own(PyList_New(0)).get());
    Py_RETURN_NONE;
}

// A row of ObjV as a 1-D float64 array (any strides), or the host's TypeError / ValueError.
inline PyArrayObject* row_array(PyObject* point) {
    if (!PyArray_Check(point)) {
        PyErr_Format(PyExc_TypeError, "Cannot convert %.200s to numpy.ndarray",
                     Py_TYPE(point)->tp_name);
        throw_py();
    }
    auto* a = reinterpret_cast<PyArrayObject*>(point);
    if (PyArray_NDIM(a) != 1) orv::ndim_error(1, PyArray_NDIM(a));
    if (PyArray_TYPE(a) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(a) || !PyArray_ISALIGNED(a)) {
        Ref dtype = own(PyObject_Str(reinterpret_cast<PyObject*>(PyArray_DESCR(a))));
        const char* got = PyUnicode_AsUTF8(dtype.get());
        if (!got) throw_py();
        orv::dtype_mismatch(got);
    }
    return a;
}

// The new array row - 1 (one entry per coordinate of the row), as NumPy's subtraction gives
// it for a plain 1-D float64 row.
inline Ref shifted(PyArrayObject* row) {
    npy_intp n = PyArray_DIM(row, 0);
    const npy_intp step = PyArray_STRIDE(row, 0);
    Ref out = own(PyArray_SimpleNew(1, &n, NPY_DOUBLE));
    const char* from = static_cast<const char*>(PyArray_DATA(row));
    double* to = static_cast<double*>(PyArray_DATA(reinterpret_cast<PyArrayObject*>(out.get())));
    for (npy_intp k = 0; k < n; ++k) to[k] = *reinterpret_cast<const double*>(from + k * step) - 1;
    return out;
}

// The length every row of `rows` (a list of 1-D arrays) has, or -1 when they differ.
inline npy_intp common_length(PyObject* rows) {
    const Py_ssize_t n = PyList_GET_SIZE(rows);
    npy_intp L = -1;
    for (Py_ssize_t k = 0; k < n; ++k) {
        auto* row = reinterpret_cast<PyArrayObject*>(PyList_GET_ITEM(rows, k));
        const npy_intp len = PyArray_DIM(row, 0);
        if (k > 0 && len != L) return -1;
        L = len;
    }
    return L;
}

// The native sweep stands for `compute` of an instance of the module's own HyperVolume whose
// methods are neither replaced in the class nor shadowed by the instance.
inline bool native_compute(const State& s, PyObject* module, PyObject* self) {
    const Names& N = s.N;
    if (Py_TYPE(self) != reinterpret_cast<PyTypeObject*>(s.HyperVolume)) return false;
    if (!originals_in_place(s, module)) return false;
    Ref dict = own(PyObject_GenericGetDict(self, nullptr));
    for (PyObject* name : {N.preProcess, N.sortByDimension, N.hvRecursive}) {
        const int has = PyDict_Contains(dict.get(), name);
        if (has < 0) throw_py();
        if (has) return false;
    }
    return true;
}

// The multi-list the classes' sweep leaves, built from the native one: a node per kept row
// (its cargo the row's shifted array in `relevant`) and the sentinel, linked in every list
// and holding its working fields.
inline Ref sweep_state(const State& s, const NativeSweep& w, PyObject* relevant) {
    const Names& N = s.N;
    const int64_t K = w.K, M = w.M;
    auto* node_type = reinterpret_cast<PyTypeObject*>(s.Node);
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
        set_attribute(o, N.cargo, n < K ? PyList_GET_ITEM(relevant, n) : Py_None);
        set_attribute(o, N.next, links(w.next.get(), n).get());
        set_attribute(o, N.prev, links(w.prev.get(), n).get());
        set_attribute(o, N.ignore, py_int(w.ignore[n]).get());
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
        set_attribute(o, N.area, area.get());
        set_attribute(o, N.volume, volume.get());
    }
    auto* list_type = reinterpret_cast<PyTypeObject*>(s.MultiList);
    Ref ml = own(list_type->tp_alloc(list_type, 0));
    set_attribute(ml.get(), N.numberLists, py_int(static_cast<long>(M)).get());
    set_attribute(ml.get(), N.sentinel, node(K));
    return ml;
}

inline PyObject* hv_compute(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *Mobj;
    static const char* const names[] = {"self", "M", nullptr};
    const State& s = bind(module, args, kwargs, "OO:compute", names, &self, &Mobj);
    const Names& N = s.N;
    const int M = orv::native_int(Mobj);
    Ref relevant = own(PyList_New(0));
    Ref one = py_int(1);
    bool plain_rows = true;  // every kept row a plain ndarray
    Ref it = own(PyObject_GetIter(attribute(self, N.ObjV).get()));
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
                                   (plain_row ? shifted(a) : sub(s, item, one.get())).get()));
    }
    if (PyErr_Occurred()) throw_py();
    const Py_ssize_t lens = PyList_GET_SIZE(relevant.get());
    if (lens == 0) return py_int(0).release();
    if (plain_rows && M >= 1 && native_compute(s, module, self)) {
        // rows of one length L below M: the classes' sort by coordinate L fails with NumPy's
        // IndexError; raise it before nodes of M entries are made
        const npy_intp L = common_length(relevant.get());
        if (L >= 0 && L < M) orv::index_out_of_bounds(L, L);
        // the shifted rows, when each has M >= 2 finite coordinates (else the classes raise
        // or compare NaNs)
        bool fits = M >= 2;
        for (Py_ssize_t k = 0; k < lens && fits; ++k) {
            auto* row = reinterpret_cast<PyArrayObject*>(PyList_GET_ITEM(relevant.get(), k));
            fits = PyArray_DIM(row, 0) >= M &&
                   all_finite(static_cast<const double*>(PyArray_DATA(row)), M);
        }
        if (fits) {
            NativeSweep w(lens, M, true);
            for (Py_ssize_t k = 0; k < lens; ++k) {
                auto* row = reinterpret_cast<PyArrayObject*>(PyList_GET_ITEM(relevant.get(), k));
                std::memcpy(w.cargo.get() + k * M, PyArray_DATA(row), sizeof(double) * M);
            }
            const double v = w.run(Mode::serial);
            set_attribute(self, N.list, sweep_state(s, w, relevant.get()).get());
            return py_float(v).release();
        }
    }
    Ref Mint = py_int(M);
    call_method(self, N.preProcess, {relevant.get(), Mint.get()});
    Ref low = py_float(-1.0e308);
    Ref bounds = list_of(M, low.get());
    Ref top = py_int(static_cast<long>(M) - 1), length = py_int(lens);
    return call_method(self, N.hvRecursive, {top.get(), length.get(), bounds.get()}).release();
}

inline PyObject* hv_preProcess(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *front, *Mobj;
    static const char* const names[] = {"self", "front", "M", nullptr};
    const Names& N = bind(module, args, kwargs, "OOO:preProcess", names, &self, &front, &Mobj).N;
    const int M = orv::native_int(Mobj);
    Ref Mint = py_int(M);
    Ref nodeList = call(global(module, N.MultiList).get(), {Mint.get()});
    Ref nodes = own(PyList_New(0));
    Ref it = own(PyObject_GetIter(front));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref point(item);
        Ref node = call(global(module, N.Node).get(), {Mint.get(), point.get()});
        check_status(PyList_Append(nodes.get(), node.get()));
    }
    if (PyErr_Occurred()) throw_py();
    for (int m = 0; m < M; ++m) {
        Ref mint = py_int(m);
        call_method(self, N.sortByDimension, {nodes.get(), mint.get()});
        call_method(nodeList.get(), N.extend, {nodes.get(), mint.get()});
    }
    set_attribute(self, N.list, nodeList.get());
    Py_RETURN_NONE;
}

inline PyObject* hv_sortByDimension(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *nodes, *i;
    static const char* const names[] = {"self", "nodes", "i", nullptr};
    const Names& N = bind(module, args, kwargs, "OOO:sortByDimension", names, &self, &nodes, &i).N;
    Ref decorated = own(PyList_New(0));
    Ref it = own(PyObject_GetIter(nodes));
    while (PyObject* item = PyIter_Next(it.get())) {
        Ref node(item);
        Ref key = own(PyObject_GetItem(attribute(item, N.cargo).get(), i));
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
inline void next_area(const Names& N, PyObject* self, PyObject* q, PyObject* qPrev, int d,
                      PyObject* dobj, int length, PyObject* bounds) {
    Ref qArea = attribute(q, N.area);
    Ref prevArea = field_at(qPrev, N.area, d);
    if (rich_compare(attribute(q, N.ignore).get(), dobj, Py_EQ)) {
        set_item_at(qArea.get(), d, prevArea.get());
        return;
    }
    Ref down = py_int(static_cast<long>(d) - 1), len = py_int(length);
    Ref a = call_method(self, N.hvRecursive, {down.get(), len.get(), bounds});
    set_item_at(qArea.get(), d, a.get());
    Ref stored = item_at(qArea.get(), d);
    Ref prevAgain = field_at(qPrev, N.area, d);
    if (rich_compare(stored.get(), prevAgain.get(), Py_LE)) set_attribute(q, N.ignore, dobj);
}

inline PyObject* hv_hvRecursive(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *self, *dobj_in, *lobj, *bounds;
    static const char* const names[] = {"self", "dimIndex", "length", "bounds", nullptr};
    const State& s = bind(module, args, kwargs, "OOOO:hvRecursive", names, &self, &dobj_in,
                          &lobj, &bounds);
    const Names& N = s.N;
    const int d = orv::native_int(dobj_in);
    int length = orv::native_int(lobj);
    Ref list = attribute(self, N.list);
    Ref sentinel = attribute(list.get(), N.sentinel);
    PyObject* S = sentinel.get();
    if (length == 0) return py_float(0.0).release();
    if (d == 0) {
        Ref first = field_at(S, N.next, 0);
        return own(PyNumber_Negative(field_at(first.get(), N.cargo, 0).get())).release();
    }
    if (d == 1) {
        Ref q = field_at(S, N.next, 1);
        float h = single(field_at(q.get(), N.cargo, 0).get());
        Ref p = field_at(q.get(), N.next, 1);
        float qCargo_1 = single(field_at(q.get(), N.cargo, 1).get());
        float hvol = 0.0f;
        while (p.get() != S) {
            Ref pCargo = attribute(p.get(), N.cargo);
            const float pCargo_0 = single(item_at(pCargo.get(), 0).get());
            const float pCargo_1 = single(item_at(pCargo.get(), 1).get());
            hvol = hvol + h * (qCargo_1 - pCargo_1);
            if (pCargo_0 < h) h = pCargo_0;
            q = p;
            p = field_at(q.get(), N.next, 1);
            qCargo_1 = single(field_at(q.get(), N.cargo, 1).get());
        }
        hvol = hvol + h * qCargo_1;
        return py_float(hvol).release();
    }
    Ref dobj = py_int(d);
    // reset the marks below d
    double hvol = 0.0;
    Ref p = sentinel;
    for (Ref n = field_at(S, N.prev, d);; n = field_at(n.get(), N.prev, d)) {
        if (attribute(n.get(), N.cargo).get() == Py_None) break;
        if (rich_compare(attribute(n.get(), N.ignore).get(), dobj.get(), Py_LT))
            set_attribute(n.get(), N.ignore, py_int(0).get());
    }
    // take nodes out from the top of list d while they lie above the bound
    Ref q = field_at(S, N.prev, d);
    Ref bound = py_float(single(item_at(bounds, d).get()));
    while (length > 1) {
        Ref qc = field_at(q.get(), N.cargo, d);
        if (!rich_compare(qc.get(), bound.get(), Py_GT)) {
            // the predecessor's coordinate rounded like the bound: one that rounds up to it
            // may hold stale fields
            Ref below = field_at(q.get(), N.prev, d);
            Ref bc = py_float(single(field_at(below.get(), N.cargo, d).get()));
            if (!rich_compare(bc.get(), bound.get(), Py_GE)) break;
        }
        p = q;
        call_method(list.get(), N.remove, {p.get(), dobj.get(), bounds});
        q = field_at(p.get(), N.prev, d);
        --length;
    }
    // the volume up to q: from its predecessor's cached volume and area, or 0 for a lone node,
    // whose area entries become the measures of its own box; then q's area at level d
    Ref qArea = attribute(q.get(), N.area);
    Ref qCargo = attribute(q.get(), N.cargo);
    Ref qPrev = field_at(q.get(), N.prev, d);
    if (length > 1) {
        Ref diff = sub(s, item_at(qCargo.get(), d).get(), field_at(qPrev.get(), N.cargo, d).get());
        Ref prod = mul(s, field_at(qPrev.get(), N.area, d).get(), diff.get());
        Ref sum = add(s, field_at(qPrev.get(), N.volume, d).get(), prod.get());
        hvol = single(sum.get());
    } else {
        set_item_at(qArea.get(), 0, py_int(1).get());
        Ref products = own(PyList_New(d));
        for (int k = 0; k < d; ++k) {
            Ref neg = own(PyNumber_Negative(item_at(qCargo.get(), k).get()));
            Ref prod = own(PyNumber_Multiply(item_at(qArea.get(), k).get(), neg.get()));
            PyList_SET_ITEM(products.get(), k, prod.release());
        }
        check_status(PySequence_SetSlice(qArea.get(), 1, static_cast<Py_ssize_t>(d) + 1,
                                         products.get()));
        hvol = 0.0;
    }
    set_field_at(q.get(), N.volume, d, py_float(hvol).get());
    next_area(N, self, q.get(), qPrev.get(), d, dobj.get(), length, bounds);
    // sweep upward, putting the nodes back
    while (p.get() != S) {
        const double pc = single(field_at(p.get(), N.cargo, d).get());
        Ref pcobj = py_float(pc);
        Ref diff = sub(s, pcobj.get(), field_at(q.get(), N.cargo, d).get());
        Ref prod = mul(s, field_at(q.get(), N.area, d).get(), diff.get());
        Ref hv = py_float(hvol);
        hvol = single(add(s, hv.get(), prod.get()).get());
        set_item_at(bounds, d, pcobj.get());
        call_method(list.get(), N.reinsert, {p.get(), dobj.get(), bounds});
        ++length;
        q = p;
        p = field_at(q.get(), N.next, d);
        set_field_at(q.get(), N.volume, d, py_float(hvol).get());
        Ref below = field_at(q.get(), N.prev, d);
        next_area(N, self, q.get(), below.get(), d, dobj.get(), length, bounds);
    }
    // the slab from the last node to the reference point
    Ref prod = mul(s, field_at(q.get(), N.area, d).get(), field_at(q.get(), N.cargo, d).get());
    Ref hv = py_float(hvol);
    hvol = single(own(PyNumber_Subtract(hv.get(), prod.get())).get());
    return py_float(hvol).release();
}


// ------------------------------------------------------------------ the classes

inline PyMethodDef hv_methods[] = {ORV_FUNCTION("__init__", hv_init, nullptr),
                                   ORV_FUNCTION("compute", hv_compute, nullptr),
                                   ORV_FUNCTION("preProcess", hv_preProcess, nullptr),
                                   ORV_FUNCTION("sortByDimension", hv_sortByDimension, nullptr),
                                   ORV_FUNCTION("hvRecursive", hv_hvRecursive, nullptr),
                                   {nullptr, nullptr, 0, nullptr}};
inline PyMethodDef node_methods[] = {ORV_FUNCTION("__init__", node_init, nullptr),
                                     ORV_FUNCTION("__lt__", node_lt, nullptr),
                                     ORV_FUNCTION("__str__", node_str, nullptr),
                                     {nullptr, nullptr, 0, nullptr}};
inline PyMethodDef ml_methods[] = {ORV_FUNCTION("__init__", ml_init, nullptr),
                                   ORV_FUNCTION("__str__", ml_str, nullptr),
                                   ORV_FUNCTION("__len__", ml_len, nullptr),
                                   ORV_FUNCTION("getLength", ml_getLength, nullptr),
                                   ORV_FUNCTION("append", ml_append, nullptr),
                                   ORV_FUNCTION("extend", ml_extend, nullptr),
                                   ORV_FUNCTION("remove", ml_remove, nullptr),
                                   ORV_FUNCTION("reinsert", ml_reinsert, nullptr),
                                   {nullptr, nullptr, 0, nullptr}};

// class <name>: a plain class of the module, its methods bound to the module through
// instancemethod. Returns a new reference.
inline PyObject* make_class(PyObject* module, const char* name, PyMethodDef* methods) {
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

// The module body's last step: the classes HyperVolume, Node and MultiList made and bound in
// this order, and the module's state filled.
inline void install(PyObject* module) {
    State& s = orv::module_state<State>(module);
    const auto slots = s.names();
    for (size_t k = 0; k < slots.size(); ++k) {
        *slots[k] = PyUnicode_InternFromString(State::kNames[k]);
        if (!*slots[k]) throw_py();
    }
    Ref np = orv::numpy();
    Ref f64 = own(PyObject_GetAttrString(np.get(), "float64"));
    if (!PyType_Check(f64.get())) fail_as(PyExc_TypeError, "numpy.float64 is not a type");
    s.float64_type = reinterpret_cast<PyTypeObject*>(f64.release());
    s.HyperVolume = make_class(module, "HyperVolume", hv_methods);
    s.Node = make_class(module, "Node", node_methods);
    s.MultiList = make_class(module, "MultiList", ml_methods);
    for (size_t k = 0; k < kWatchedCount; ++k) {
        s.methods[k] = own_attribute(s.*kWatched[k].cls, kWatched[k].name);
        Py_XINCREF(s.methods[k]);
    }
}

// HV's exact volume of a normalised front (K >= 1 rows of M <= 3 columns, a result of its
// own): the native sweep while the classes are as the module made them and the front is
// finite, else HyperVolume(front).compute(M) through the classes the module names now.
inline double exact(PyObject* module, const orv::View<double>& front, Mode mode) {
    const State& s = state(module);
    if (originals_in_place(s, module) && all_finite(front.data(), front.dim(0) * front.dim(1))) {
        const int64_t K = front.dim(0), M = front.dim(1);
        NativeSweep w(K, M, false);
        const double* x = front.data();
        for (int64_t k = 0; k < K * M; ++k) w.cargo[k] = x[k] - 1;
        return w.run(mode);
    }
    Ref cls = global(module, s.N.HyperVolume);
    Ref hv = call(cls.get(), {front.get()});
    Ref M = py_int(static_cast<long>(front.dim(1)));
    Ref r = call_method(hv.get(), s.N.compute, {M.get()});
    return orv::as_double(r.get());
}

}  // namespace hypervolume
