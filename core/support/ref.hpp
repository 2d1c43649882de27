// Owning references and the C++-to-Python error bridge.
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace orv {

// Thrown when a Python error is already set; the boundary returns NULL.
struct PyError {};

[[noreturn]] inline void throw_py() {
    throw PyError{};
}

// Raise `type` with `msg` and unwind to the boundary.
[[noreturn]] inline void fail_as(PyObject* type, const char* msg) {
    PyErr_SetString(type, msg);
    throw PyError{};
}

// Raise RuntimeError with a module's prepared message.
[[noreturn]] inline void fail(const char* msg) {
    fail_as(PyExc_RuntimeError, msg);
}

// Owning PyObject* (steals the reference it is given).
class Ref {
  public:
    Ref() = default;
    explicit Ref(PyObject* p) : p_(p) {}
    Ref(const Ref& o) : p_(o.p_) { Py_XINCREF(p_); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { Py_XDECREF(p_); }

    static Ref borrow(PyObject* p) {
        Py_XINCREF(p);
        return Ref(p);
    }
    PyObject* get() const { return p_; }
    PyObject* release() {
        PyObject* p = p_;
        p_ = nullptr;
        return p;
    }
    explicit operator bool() const { return p_ != nullptr; }

  protected:
    PyObject* p_ = nullptr;
};

// Take ownership of a new reference; NULL means a Python error is set.
inline Ref own(PyObject* p) {
    if (!p) throw_py();
    return Ref(p);
}

// A C API status (0 or more; -1 with a Python error set): raises on -1.
inline void check_status(int rc) {
    if (rc < 0) throw_py();
}

// The answer of a C API predicate (PyObject_IsTrue, PyObject_RichCompareBool, ...): 1 is true,
// 0 false, -1 raises.
inline bool truth(int rc) {
    if (rc < 0) throw_py();
    return rc == 1;
}

// A tuple of the items a list holds now, read from its storage. The tuple is allocated
// first and the size and items are read after it with nothing in between that can run Python
// code: an allocation may run a collection, whose callbacks or finalizers can resize the list
// (the host's own copy reads the storage it saw before allocating, on some versions). A list
// that keeps changing size across a few tries is refused.
inline Ref list_items(PyObject* list) {
    constexpr int kTries = 4;
    for (int t = 0; t < kTries; ++t) {
        const Py_ssize_t n = PyList_GET_SIZE(list);
        Ref items = own(PyTuple_New(n));
        if (PyList_GET_SIZE(list) != n) continue;
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = PyList_GET_ITEM(list, i);
            Py_INCREF(item);
            PyTuple_SET_ITEM(items.get(), i, item);
        }
        return items;
    }
    fail_as(PyExc_RuntimeError, "list changed size during copy");
}

// A tuple holding the items of a list or tuple as they are now: later Python code that
// mutates the sequence cannot free an item the caller still reads. Items are borrowed from
// the tuple, which the returned Ref keeps alive. A tuple is itself; another sequence (a
// subclass of list included) is iterated as tuple() does.
inline Ref snapshot(PyObject* seq) {
    if (PyList_CheckExact(seq)) return list_items(seq);
    return own(PySequence_Tuple(seq));
}

// Run a front end and turn C++ exceptions into Python errors: nothing crosses the boundary.
template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const PyError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        // tables of known size are allocated through orv::table, which names them and their
        // size; this is what a container of the standard library could not get
        PyErr_SetString(PyExc_MemoryError, "Unable to allocate a working table");
        return nullptr;
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown native error");
        return nullptr;
    }
}

}  // namespace orv
