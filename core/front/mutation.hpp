// The front-end steps the real/integer mutations share; each module's file calls them in its
// own check order with its own messages.
//
//   ORV_TEXT_*                 the texts of the shared checks, for ORV_MSG(<module>, ...).
//   differs(obj, s)            obj != s as the host compares (an Encoding string).
//   fix_type(obj, msg)         FixType: None gives 1, else a host int from 1 to 4 (True is 1),
//                              anything else msg.
//   Shape2 population(obj, msg) OldChrom.shape[0] and [1] as C ints: more than two entries
//                              fail with msg, fewer with the host's IndexError.
//   field_row<T>(FieldDR, r)   FieldDR[r, :] as a private C-contiguous array of T (the row is
//                              held before it is converted).
#pragma once
#include "support/orvalin.hpp"

#include <cstdint>

#define ORV_TEXT_ENCODING_RI "Encoding must be RI. (染色体编码必须是实整数值编码。)"
#define ORV_TEXT_FIXTYPE \
    "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)"

namespace mutation {

inline bool differs(PyObject* obj, const char* s) {
    orv::Ref str = orv::own(PyUnicode_FromString(s));
    return orv::truth(PyObject_RichCompareBool(obj, str.get(), Py_NE));
}

inline int32_t fix_type(PyObject* o, const char* msg) {
    if (o == Py_None) return 1;
    if (!orv::is_int(o)) orv::fail(msg);
    int overflow = 0;
    const long v = PyLong_AsLongAndOverflow(o, &overflow);
    if (v == -1 && PyErr_Occurred()) orv::throw_py();
    if (overflow != 0 || v < 1 || v > 4) orv::fail(msg);
    return static_cast<int32_t>(v);
}

inline orv::Shape2 population(PyObject* OldChrom, const char* msg) {
    orv::Ref shape = orv::shape_of(OldChrom);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) orv::throw_py();
    if (n > 2) orv::fail(msg);
    npy_intp v[2];
    for (Py_ssize_t i = 0; i < 2; ++i) {
        orv::Ref item = orv::own(PySequence_GetItem(shape.get(), i));
        v[i] = PyNumber_AsSsize_t(item.get(), PyExc_OverflowError);
        if (v[i] == -1 && PyErr_Occurred()) orv::throw_py();
        orv::c_int(v[i]);
    }
    return {v[0], v[1]};
}

template <class T>
orv::View<T> field_row(PyObject* FieldDR, long r) {
    orv::Ref key = orv::own(Py_BuildValue("(lN)", r, PySlice_New(nullptr, nullptr, nullptr)));
    orv::Ref row = orv::hold(orv::own(PyObject_GetItem(FieldDR, key.get())));
    return orv::take_copy<T>(row.get());
}

}  // namespace mutation
