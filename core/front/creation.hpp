// Front-end steps of the population creators, and the texts they share. The RI creators
// (spawnmixed, spawnints, spawnreals) take the same steps in the same order (parallel mode,
// FieldDR's shape, Nind, the row count, randDelta, the bound rows, the result, the kernel) and
// differ only in a table: one front end, `spawn`, serves the three.
#pragma once
#include "support/orvalin.hpp"

#include <cstdint>
#include <type_traits>
#include <utility>

#define ORV_TEXT_NIND "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)"
#define ORV_TEXT_FIELDDR \
    "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)"

#define ORV_DOC_NIND "    Nind     : int - 种群规模，即要创建的个体数，必须大于0。\n"
#define ORV_DOC_FIELDDR                             \
    "    FieldDR  : array - 实值译码矩阵，共3行:\n" \
    "               第1行: lb，各变量的下界；\n"    \
    "               第2行: ub，各变量的上界；\n"    \
    "               第3行: varTypes，变量类型(0:continued | 1:discrete)。\n"
#define ORV_DOC_PARALLEL \
    "    Parallel : bool - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"

namespace creation {

// `mF, Lind = FieldDR.shape`: an ndarray's two extents as they are, else the object's shape
// attribute unpacked by the host (with its errors).
inline orv::Shape2 shape(PyObject* FieldDR) {
    if (PyArray_CheckExact(FieldDR)) {
        auto* a = reinterpret_cast<PyArrayObject*>(FieldDR);
        if (PyArray_NDIM(a) == 2) return {PyArray_DIM(a, 0), PyArray_DIM(a, 1)};
    }
    return orv::shape2(FieldDR);
}

// FieldDR itself when its flags say it is C-contiguous, else numpy.ascontiguousarray(FieldDR).
// An ndarray is used as it is: its rows are cast from views of it below, which reads the same
// values as a contiguous copy would hold. An object matrix is read from a private copy: its
// elements' conversions cannot free it.
inline orv::Ref c_contiguous(PyObject* FieldDR) {
    if (PyArray_CheckExact(FieldDR)) return orv::hold_objects(orv::Ref::borrow(FieldDR));
    orv::Ref flags = orv::own(PyObject_GetAttrString(FieldDR, "flags"));
    orv::Ref key = orv::own(PyUnicode_FromString("C_CONTIGUOUS"));
    orv::Ref c = orv::own(PyObject_GetItem(flags.get(), key.get()));
    if (orv::truth(PyObject_IsTrue(c.get()))) return orv::hold_objects(orv::Ref::borrow(FieldDR));
    orv::Ref np = orv::numpy();
    return orv::own(PyObject_CallMethod(np.get(), "ascontiguousarray", "O", FieldDR));
}

// The dtypes the rows are cast to by their astype method: the host's float for the bounds,
// numpy.int32 for the kinds.
template <class T>
orv::Ref row_type();
template <>
inline orv::Ref row_type<double>() {
    return orv::Ref::borrow(reinterpret_cast<PyObject*>(&PyFloat_Type));
}
template <>
inline orv::Ref row_type<int32_t>() {
    orv::Ref np = orv::numpy();
    return orv::own(PyObject_GetAttrString(np.get(), "int32"));
}

// field[i].astype(<row_type<T>>) as a view of T (any shape: the caller checks how many entries
// it holds). An ndarray row is cast by NumPy's C API, as its astype does (a new array, an
// unsafe cast with NumPy's conversions, warnings and errors); any other row's own astype is
// called.
template <class T>
orv::View<T> row(PyObject* field, Py_ssize_t i) {
    orv::Ref r = orv::own(PySequence_GetItem(field, i));
    if (PyArray_CheckExact(r.get())) {
        orv::Ref a = orv::own(PyArray_CastToType(reinterpret_cast<PyArrayObject*>(r.get()),
                                                 PyArray_DescrFromType(orv::dtype_of<T>::value),
                                                 0));
        return orv::take<T>(a.get());
    }
    orv::Ref a = orv::own(PyObject_CallMethod(r.get(), "astype", "O", row_type<T>().get()));
    return orv::take<T>(a.get());
}

// numpy.empty((Nind, cols), T) for the kernel to fill, `msg` when it is not such an array. Nind
// goes to NumPy as the caller gave it, so NumPy answers for it (a TypeError for True, which it
// refuses in shapes; its own error for sizes it cannot hold).
template <class T>
orv::View<T> new_chrom(PyObject* Nind, npy_intp cols, const char* msg) {
    orv::Ref dims = orv::own(Py_BuildValue("(On)", Nind, static_cast<Py_ssize_t>(cols)));
    return orv::adopt<T>(orv::empty(dims.get(), orv::dtype_of<T>::value), {orv::kAny, cols},
                         msg);
}

// The creators count rows and columns as C ints: the host's OverflowError ("value too large to
// convert to int") for an Nind or a column count beyond that.
inline void check_int_sizes(PyObject* Nind, npy_intp cols) {
    orv::as_int(Nind);
    orv::c_int(cols);
}

// An RI creator: the parser's format ("OO|O:<name>"), its messages in check order, and its
// kernel; `kinds` when it reads FieldDR's varTypes row (spawnmixed: the kernel gets the kinds,
// and an all-integer result comes back as int32).
template <class T>
struct Member {
    const char* format;
    const char* msg_Parallel;
    const char* msg_Nind;
    const char* msg_FieldDR;
    bool kinds;
    // Chrom, Nind, Lind, lbs, ubs, varTypes (null without kinds), randDelta, mode, status
    void (*kernel)(T*, int64_t, int64_t, const double*, const double*, const int32_t*, uint32_t,
                   orv::Mode, orv::Status&);
};

// A kernel that reads no kinds, as a Member's kernel.
template <class T, void (*K)(T*, int64_t, int64_t, const double*, const double*, uint32_t,
                             orv::Mode, orv::Status&) noexcept>
void without_kinds(T* Chrom, int64_t Nind, int64_t Lind, const double* lbs, const double* ubs,
                   const int32_t*, uint32_t randDelta, orv::Mode mode, orv::Status& status) {
    K(Chrom, Nind, Lind, lbs, ubs, randDelta, mode, status);
}

template <class T>
PyObject* spawn(const Member<T>& m, PyObject* args, PyObject* kwargs) {
    PyObject *Nind, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    orv::parse(args, kwargs, m.format, names, &Nind, &FieldDR, &Parallel);

    const orv::Mode mode = orv::parallel_mode(Parallel, m.msg_Parallel);
    const orv::Shape2 dims = shape(FieldDR);
    if (!orv::is_positive_int(Nind)) orv::fail(m.msg_Nind);
    if (dims.rows != 3) orv::fail(m.msg_FieldDR);

    const uint32_t randDelta = orv::draw_randDelta();

    orv::Ref field = c_contiguous(FieldDR);
    orv::View<double> lbs = row<double>(field.get(), 0);
    orv::View<double> ubs = row<double>(field.get(), 1);
    orv::View<int32_t> varTypes;
    if (m.kinds) varTypes = row<int32_t>(field.get(), 2);
    // the rows hold an entry per column (an array-like's shape may misreport; the result is
    // checked again)
    auto fits = [&](npy_intp n) {
        return lbs.size() == n && ubs.size() == n && (!m.kinds || varTypes.size() == n);
    };
    if (!fits(dims.cols)) orv::fail(m.msg_FieldDR);

    orv::View<T> Chrom = new_chrom<T>(Nind, dims.cols, m.msg_FieldDR);
    check_int_sizes(Nind, dims.cols);
    if (!fits(Chrom.dim(1))) orv::fail(m.msg_FieldDR);

    orv::Status status;
    m.kernel(Chrom.data(), Chrom.dim(0), Chrom.dim(1), lbs.data(), ubs.data(),
             m.kinds ? varTypes.data() : nullptr, randDelta, mode, status);
    orv::raise_if_failed(status);
    if constexpr (std::is_same_v<T, double>)
        if (m.kinds) return orv::integer_switch(std::move(Chrom), varTypes);
    return Chrom.release();
}

}  // namespace creation
