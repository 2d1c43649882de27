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

// A tuple holding the items of a list or tuple as they are now: later Python code that
// mutates the sequence cannot free an item the caller still reads. Items are borrowed from
// the tuple, which the returned Ref keeps alive.
inline Ref snapshot(PyObject* seq) {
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
