// The front-end steps the rearranging and binary mutations share (flipjolt, shovejolt,
// tradejolt, orderjolt, bitjolt); each module's file calls them in its own check order with
// its own messages.
//
//   ORV_TEXT_*                    the texts of the shared checks, for ORV_MSG(<module>, ...).
//   Enc encoding(obj, msg)        Encoding equal to "RI", "BG" or "P", else msg.
//   field_shape(FieldDR, Lind, m) FieldDR an ndarray (m.array), `rows, cols = FieldDR.shape`
//                                 with the host's unpacking errors, 3 rows (m.rows), Lind
//                                 columns (m.cols).
//   Length length(obj, Lind, ...) a segment-length rule: None the int Lind, an int, or a list
//                                 of one int; its least value and its messages given.
//   probability(obj, none, ...)   a per-chromosome probability: None gives `none`; a float or
//                                 an int (instance tests), below 0 or above 1 (host
//                                 comparisons, NaN passes) failing; then float(obj).
//   Bounds bounds(FieldDR)        the private rows lbs, ubs (float64) and varTypes (int32).
#pragma once
#include "support/orvalin.hpp"
#include "front/mutation.hpp"

#include <cstdint>

#define ORV_TEXT_ENCODING_ANY "Encoding must be RI, BG or P. (染色体编码必须是是RI, BG 或P。)"
#define ORV_TEXT_FIELDDR_ARRAY \
    "FieldDR must be an array. (译码矩阵FieldDR必须是Numpy ndarray类型矩阵。)"
#define ORV_TEXT_FIELDDR_ROWS "FieldDR must be a matrix with 3 rows. (译码矩阵必须有3行。)"
#define ORV_TEXT_FIELDDR_COLS \
    "FieldDR and OldChrom disagree. (译码矩阵的列数必须等于种群的列数。)"
#define ORV_TEXT_PM_NUMBER "The type of Pm must be int or float. (变异概率Pm必须是float或int类型。)"

namespace rearrange {

enum class Enc { RI, BG, P };

inline Enc encoding(PyObject* Encoding, const char* msg) {
    if (orv::equals(Encoding, "RI")) return Enc::RI;
    if (orv::equals(Encoding, "BG")) return Enc::BG;
    if (orv::equals(Encoding, "P")) return Enc::P;
    orv::fail(msg);
}

struct FieldMessages {
    const char* array;
    const char* rows;
    const char* cols;
};

inline void field_shape(PyObject* FieldDR, npy_intp Lind, const FieldMessages& m) {
    if (!PyArray_Check(FieldDR)) orv::fail(m.array);
    const orv::Shape2 s = orv::shape2(FieldDR);
    if (s.rows != 3) orv::fail(m.rows);
    if (s.cols != Lind) orv::fail(m.cols);
}

// A segment-length rule: `fixed` for the one-element list form, else the largest length;
// `value` the int given (INT64_MAX beyond 64 bits), Lind for None.
struct Length {
    bool fixed;
    int64_t value;
};

struct LengthMessages {
    const char* scalar;
    const char* list;
    const char* illegal;
};

// obj: None, an int (instance test) of at least `least`, or a list holding exactly one int of
// at least `least` (an instance test, or exactly int when `exact_element`: then a bool fails).
inline Length length(PyObject* obj, npy_intp Lind, int64_t least, bool exact_element,
                     const LengthMessages& m) {
    if (obj == Py_None) return {false, static_cast<int64_t>(Lind)};
    if (PyLong_Check(obj)) {
        const int64_t v = orv::saturated_int(obj);
        if (v < least) orv::fail(m.scalar);
        return {false, v};
    }
    if (PyList_Check(obj)) {
        const orv::Ref items = orv::snapshot(obj);
        if (PyTuple_GET_SIZE(items.get()) != 1) orv::fail(m.list);
        PyObject* e = PyTuple_GET_ITEM(items.get(), 0);
        if (exact_element ? !PyLong_CheckExact(e) : !PyLong_Check(e)) orv::fail(m.list);
        const int64_t v = orv::saturated_int(e);
        if (v < least) orv::fail(m.list);
        return {true, v};
    }
    orv::fail(m.illegal);
}

inline double probability(PyObject* obj, double none, const char* msg_type,
                          const char* msg_range) {
    if (obj == Py_None) return none;
    if (!PyFloat_Check(obj) && !PyLong_Check(obj)) orv::fail(msg_type);
    if (orv::below(obj, 0) || orv::above(obj, 1)) orv::fail(msg_range);
    orv::Ref f = orv::own(PyNumber_Float(obj));
    return orv::as_double(f.get());
}

// The private copies an "RI" kernel reads: rows 0 and 1 of FieldDR as float64, row 2 as
// int32 (kinds truncated toward zero).
struct Bounds {
    orv::View<double> lbs, ubs;
    orv::View<int32_t> varTypes;
};

inline Bounds bounds(PyObject* FieldDR) {
    Bounds b;
    b.lbs = orv::row_copy<double>(FieldDR, 0);
    b.ubs = orv::row_copy<double>(FieldDR, 1);
    b.varTypes = orv::row_copy<int32_t>(FieldDR, 2);
    return b;
}

// The bounds agree with a population of Lind columns.
inline bool agree(const Bounds& b, npy_intp Lind) {
    return b.lbs.size() == Lind && b.ubs.size() == Lind && b.varTypes.size() == Lind;
}

}  // namespace rearrange
