// The front end shared by spawnmixed, spawnints and spawnreals: the same checks in the same
// order, one seed, private bound rows, the result array and the kernel call.
#pragma once
#include "support/orvalin.hpp"
#include "_spawnmixed.hpp"
#include "_spawnints.hpp"
#include "_spawnreals.hpp"

#include <climits>

namespace spawn_ri {

struct Messages {
    const char* parallel;
    const char* nind;
    const char* field;
};

// The creators' messages, in check order, for module `mod`.
#define SPAWN_RI_MESSAGES(mod)                                                                \
    {"error in " #mod                                                                         \
     ": Parallel must be None, True or False. "                                               \
     "(传入参数Parallel必须是None,True或者False。)",                                          \
     "error in " #mod ": Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)", \
     "error in " #mod                                                                         \
     ": FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy "              \
     "ndarray类型矩阵。)"}

// Row i of the (contiguous) FieldDR as a new array of `dtype` (x[i].astype(dtype)).
inline orv::Array row_as(PyObject* FieldDR, Py_ssize_t i, PyObject* dtype) {
    orv::Ref r = orv::own(PySequence_GetItem(FieldDR, i));
    orv::Ref a = orv::own(PyObject_CallMethod(r.get(), "astype", "O", dtype));
    PyObject* c = PyArray_FromAny(a.get(), nullptr, 0, 0,
                                  NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_ALIGNED, nullptr);
    if (!c) orv::throw_py();
    return orv::Array(c);
}

template <Kind K>
PyObject* front(PyObject* args, PyObject* kwargs, const char* fmt, const Messages& m) {
    PyObject *Nind, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    orv::parse(args, kwargs, fmt, names, &Nind, &FieldDR, &Parallel);

    const int par = orv::parallel_flag(Parallel, m.parallel);
    const orv::Shape2 shape = orv::shape2(FieldDR);
    if (!orv::is_positive_int(Nind)) orv::fail(m.nind);
    if (shape.rows != 3) orv::fail(m.field);

    const uint32_t randDelta = orv::draw_randDelta();

    PyObject* np = PyImport_AddModule("numpy");  // borrowed; imported by the module body
    if (!np) orv::throw_py();
    orv::Ref field = orv::Ref::borrow(FieldDR);
    {
        orv::Ref flags = orv::own(PyObject_GetAttrString(FieldDR, "flags"));
        orv::Ref key = orv::own(PyUnicode_FromString("C_CONTIGUOUS"));
        orv::Ref c = orv::own(PyObject_GetItem(flags.get(), key.get()));
        if (!orv::ok(PyObject_IsTrue(c.get())))
            field = orv::own(PyObject_CallMethod(np, "ascontiguousarray", "O", FieldDR));
    }
    PyObject* float_type = reinterpret_cast<PyObject*>(&PyFloat_Type);
    orv::Array lbs = row_as(field.get(), 0, float_type);
    orv::Array ubs = row_as(field.get(), 1, float_type);
    orv::Array varTypes;
    if constexpr (K == Kind::mixed) {
        orv::Ref int32 = orv::own(PyObject_GetAttrString(np, "int32"));
        varTypes = row_as(field.get(), 2, int32.get());
    }

    // rows that do not hold Lind entries (an array-like whose shape misreports) are refused
    if (lbs.size() != shape.cols || ubs.size() != shape.cols ||
        (K == Kind::mixed && varTypes.size() != shape.cols))
        orv::fail(m.field);

    const int type = K == Kind::ints ? NPY_INT32 : NPY_DOUBLE;
    // the shape takes Nind as an index, so True counts as 1 row (NumPy rejects bools in shapes)
    orv::Ref rows = orv::own(PyNumber_Index(Nind));
    orv::Ref dims =
        orv::own(Py_BuildValue("(On)", rows.get(), static_cast<Py_ssize_t>(shape.cols)));
    orv::Ref dtype = orv::own(reinterpret_cast<PyObject*>(PyArray_DescrFromType(type)));
    orv::Array Chrom(
        orv::own(PyObject_CallMethod(np, "empty", "OO", dims.get(), dtype.get())).release());

    const int nind = orv::as_int(Nind);
    if (shape.cols > INT_MAX)
        orv::fail_as(PyExc_OverflowError, "value too large to convert to int");
    const int Lind = static_cast<int>(shape.cols);

    bool done;
    if constexpr (K == Kind::mixed)
        done = _spawnmixed(Chrom.f64(), nind, Lind, lbs.f64(), ubs.f64(), varTypes.i32(), randDelta,
                           par);
    else if constexpr (K == Kind::ints)
        done = _spawnints(Chrom.i32(), nind, Lind, lbs.f64(), ubs.f64(), randDelta, par);
    else
        done = _spawnreals(Chrom.f64(), nind, Lind, lbs.f64(), ubs.f64(), randDelta, par);
    if (!done) {
        PyErr_NoMemory();
        orv::throw_py();
    }
    if constexpr (K == Kind::mixed)
        return orv::integer_switch(std::move(Chrom), varTypes.i32(), Lind);
    else
        return Chrom.release();
}

}  // namespace spawn_ri
