// Front-end steps the three front sorts share: the host's conversions of ObjV, maxormins and
// CV, the working matrix (maxormins applied by the row scaling, the feasibility rule applied
// when CV is given) and the result pair. Each sort's file calls them in its own order,
// converting needNum and needLevel by orv::native_int.
//
// The working matrix is a private array the steps fill (and the rule rewrites) as soon as it
// is made; only when neither maxormins nor CV is given is it the caller's converted ObjV
// itself, whose view is taken last, after every step that can run Python code.
#pragma once
#include "support/orvalin.hpp"
#include "front/fitness.hpp"
#include "_family_rowsign.hpp"
#include "_family_frontrank.hpp"

#include <algorithm>
#include <cstdint>

// The parameter and output paragraphs of the three sorts' usage texts.
#define ORV_DOC_FRONTSORT_PARAMS                                                                 \
    "    ObjV      : array - 目标函数值矩阵(Nind行M列的Numpy ndarray)，每行对应一个个体，\n"      \
    "                每列对应一个目标。\n"                                                        \
    "\n"                                                                                         \
    "    needNum   : int   - (可选参数)需要划分层级的个体数目，缺省或为None时为种群规模，\n"      \
    "                大于种群规模时按种群规模处理。达到该数目的那一层仍完整划分。\n"            \
    "\n"                                                                                         \
    "    needLevel : int   - (可选参数)需要划分的最大层级，缺省或为None时为种群规模，\n"          \
    "                即划分所有层级。\n"                                                          \
    "\n"                                                                                         \
    "    CV        : array - (可选参数)违反约束程度矩阵(Nind行C列的Numpy ndarray)，\n"            \
    "                元素大于0表示违反了该约束。给出CV时按约束支配原则排序，即违反约束的个体\n"  \
    "                排在所有可行个体之后，违反约束程度之和越小越靠前。缺省或为None时不处理约束。\n" \
    "\n"                                                                                         \
    "    maxormins : array - (可选参数)一维Numpy ndarray，元素个数等于目标数，1表示最小化该目标，\n" \
    "                -1表示最大化该目标(元素先被转换为int32)。缺省或为None时表示全部最小化。\n"

#define ORV_DOC_FRONTSORT_OUTPUTS                                                                \
    "    levels    : array - 一维Numpy ndarray(float64)，每个个体所在的层级，\n"                  \
    "                未被划分层级的个体的层级为Inf。\n"                                          \
    "\n"                                                                                         \
    "    criLevel  : int   - 临界层级，即已划分的个体数首次达到needNum的那一层，从1开始计数。\n"

namespace sorting {

using orv::Ref;
using orv::View;

// obj made C-contiguous as the host would (`numpy.ascontiguousarray` when its flags say it is
// not) and then of `type` (`obj.astype(type)` when its dtype differs). An object array is
// read from a private copy, so that an element's conversion cannot free what NumPy reads.
inline Ref contiguous_as(Ref obj, PyObject* type) {
    obj = orv::hold_objects(std::move(obj));
    Ref flags = orv::own(PyObject_GetAttrString(obj.get(), "flags"));
    const Ref key = orv::own(PyUnicode_FromString("C_CONTIGUOUS"));
    const Ref c = orv::own(PyObject_GetItem(flags.get(), key.get()));
    if (!orv::truth(PyObject_IsTrue(c.get()))) {
        Ref np = orv::numpy();
        obj = orv::own(PyObject_CallMethod(np.get(), "ascontiguousarray", "O", obj.get()));
    }
    Ref dtype = orv::own(PyObject_GetAttrString(obj.get(), "dtype"));
    if (orv::rich_compare(dtype.get(), type, Py_NE))
        obj = orv::own(PyObject_CallMethod(obj.get(), "astype", "O", type));
    return obj;
}

inline Ref contiguous_float(PyObject* obj) {
    return contiguous_as(Ref::borrow(obj), reinterpret_cast<PyObject*>(&PyFloat_Type));
}

// The buffer of a matrix the sort reads: a C-contiguous float64 view of exactly two
// dimensions, else the host's buffer error.
inline View<double> matrix(PyObject* obj) {
    View<double> v = orv::take<double>(obj);
    if (v.ndim() != 2) orv::ndim_error(2, v.ndim());
    return v;
}

// maxormins must be a NumPy array of one dimension with one entry per column of ObjV (`msg`
// otherwise); it is made C-contiguous int32 (NumPy's cast truncates toward zero) and the
// working matrix is a new array of ObjV's values times the entries of their columns.
inline View<double> scaled(PyObject* maxormins, const Ref& ObjV, const char* msg) {
    if (!PyArray_Check(maxormins)) orv::fail(msg);
    Ref nd = orv::own(PyObject_GetAttrString(maxormins, "ndim"));
    Ref one = orv::py_int(1);
    if (orv::rich_compare(nd.get(), one.get(), Py_NE)) orv::fail(msg);
    const Py_ssize_t len = PyObject_Length(maxormins);
    if (len < 0) orv::throw_py();
    if (len != orv::shape_at(ObjV.get(), 1)) orv::fail(msg);
    Ref np = orv::numpy();
    Ref int32 = orv::own(PyObject_GetAttrString(np.get(), "int32"));
    Ref mm = contiguous_as(Ref::borrow(maxormins), int32.get());
    // no Python code from here on
    const View<double> X = matrix(ObjV.get());
    const View<int32_t> b = orv::take<int32_t>(mm.get(), {X.dim(1)}, msg);
    View<double> work = orv::result<double>({X.dim(0), X.dim(1)});
    rowsign::m_mul_row_int(X.data(), b.data(), work.data(), X.dim(0), X.dim(1),
                           orv::Mode::serial);
    return work;
}

// The CV step: CV.ndim must be 2 and its rows those of ObjV; the working matrix (a private
// copy of ObjV when there is none yet) then takes the feasibility rule with CV made
// C-contiguous float64.
inline void penalized(PyObject* CV, const Ref& ObjV, View<double>& work, const char* msg_dim,
                      const char* msg_rows) {
    fitness::check_CV(CV, orv::shape_at(ObjV.get(), 0), msg_dim, msg_rows);
    if (!work) {
        orv::shape_at(ObjV.get(), 1);  // a one-dimensional ObjV fails where its columns are read
        work = orv::take_copy<double>(ObjV.get());
        if (work.ndim() != 2) matrix(work.get());
    }
    Ref cv = contiguous_float(CV);
    const View<double> C = orv::take<double>(cv.get(), {orv::kAny, orv::kAny}, msg_dim);
    if (!C.has({work.dim(0), orv::kAny})) orv::fail(msg_rows);
    orv::Status status;
    punish::modifyObjV(work.data(), C.data(), work.dim(0), work.dim(1), C.dim(1), status);
    orv::raise_if_failed(status);
}

// The pair (levels, criLevel).
inline PyObject* pair(View<double> levels, int64_t criLevel) {
    Ref level = orv::py_int(criLevel);
    return orv::own(PyTuple_Pack(2, levels.get(), level.get())).release();
}

// The sort's kernel: ObjV N x M row-major, the fronts into levels, the level reached.
using Kernel = void (*)(const double* ObjV, int64_t N, int64_t M, int64_t needNum,
                        int64_t needLevel, double* levels, int64_t* criLevel,
                        orv::Status& status) noexcept;

// The same over distinct rows already made: uni K x M, loc N, count K.
using UniqueKernel = void (*)(const double* uni, int64_t K, int64_t M, const int64_t* loc,
                              int64_t N, const int64_t* count, int64_t needNum,
                              int64_t needLevel, double* levels, int64_t* criLevel,
                              orv::Status& status) noexcept;

// The messages of a sort, in check order.
struct Messages {
    const char* maxormins;
    const char* CV_dim;
    const char* CV_rows;
};

// The sort of X's distinct rows as NumPy's `unique` over axis 0 makes them (its order among
// rows holding NaN, which it never merges, is its own sort's).
inline PyObject* sort_unique(PyObject* X, int64_t nums, int64_t level, UniqueKernel kernel) {
    Ref np = orv::numpy();
    Ref unique = orv::own(PyObject_GetAttrString(np.get(), "unique"));
    Ref args = orv::own(PyTuple_Pack(1, X));
    Ref kw = orv::own(Py_BuildValue("{s:O,s:O,s:O,s:i}", "return_index", Py_False,
                                    "return_inverse", Py_True, "return_counts", Py_True, "axis",
                                    0));
    Ref made = orv::snapshot(orv::own(PyObject_Call(unique.get(), args.get(), kw.get())).get());
    if (PyTuple_GET_SIZE(made.get()) != 3) {
        PyErr_Format(PyExc_ValueError, "%s values to unpack (expected 3, got %zd)",
                     PyTuple_GET_SIZE(made.get()) > 3 ? "too many" : "not enough",
                     PyTuple_GET_SIZE(made.get()));
        orv::throw_py();
    }
    // the inverse, one entry per row whatever shape this NumPy gives it
    PyObject* inv = PyTuple_GET_ITEM(made.get(), 1);
    Ref inverse = orv::own(PyObject_CallMethod(inv, "ravel", nullptr));
    // no Python code from here on
    const View<double> uni = orv::take<double>(PyTuple_GET_ITEM(made.get(), 0));
    const View<int64_t> loc = orv::take<int64_t>(inverse.get());
    const View<int64_t> count = orv::take<int64_t>(PyTuple_GET_ITEM(made.get(), 2));
    if (uni.ndim() != 2 || loc.ndim() != 1 || !count.has({uni.dim(0)}))
        orv::fail_as(PyExc_ValueError, "unique gave rows that do not fit");
    const int64_t K = uni.dim(0), N = loc.dim(0);
    for (int64_t i = 0; i < N; ++i)
        if (loc.data()[i] < 0 || loc.data()[i] >= K)
            orv::fail_as(PyExc_ValueError, "unique gave rows that do not fit");
    View<double> levels = orv::result<double>({N});
    int64_t criLevel = 0;
    orv::Status status;
    kernel(uni.data(), K, uni.dim(1), loc.data(), N, count.data(), nums, level, levels.data(),
           &criLevel, status);
    orv::raise_if_failed(status);
    return pair(std::move(levels), criLevel);
}

// The front end of the sorts over distinct rows (frontsortseq, frontsorttree): ObjV, the
// scaling by maxormins, needNum capped by the row count, the feasibility rule, needLevel, the
// kernel (NumPy's distinct rows where a value is NaN), the pair. `format` is the parser's
// ("O|OOOO:<name>").
inline PyObject* distinct_rows(PyObject* args, PyObject* kwargs, const char* format,
                               const Messages& msg, Kernel kernel, UniqueKernel unique) {
    PyObject *ObjV, *needNum = Py_None, *needLevel = Py_None, *CV = Py_None,
                       *maxormins = Py_None;
    static const char* const names[] = {"ObjV", "needNum", "needLevel", "CV", "maxormins",
                                        nullptr};
    orv::parse(args, kwargs, format, names, &ObjV, &needNum, &needLevel, &CV,
               &maxormins);

    const Ref objv = contiguous_float(ObjV);
    View<double> work;  // the private working matrix, once there is one
    if (maxormins != Py_None) work = scaled(maxormins, objv, msg.maxormins);

    const Ref sizes = orv::py_int(orv::shape_at(objv.get(), 0));
    PyObject* num_limit = needNum == Py_None ? sizes.get() : needNum;
    PyObject* level_limit = needLevel == Py_None ? sizes.get() : needLevel;
    const int64_t nums = orv::native_int(num_limit);
    const int64_t n = std::min<int64_t>(nums, orv::native_int(sizes.get()));

    if (CV != Py_None) penalized(CV, objv, work, msg.CV_dim, msg.CV_rows);
    const int64_t level = orv::native_int(level_limit);

    const View<double> X = work ? work : matrix(objv.get());
    if (frontrank::any_nan(X.data(), X.dim(0) * X.dim(1)))
        return sort_unique(X.get(), n, level, unique);
    View<double> levels = orv::result<double>({X.dim(0)});
    int64_t criLevel = 0;
    orv::Status status;
    kernel(X.data(), X.dim(0), X.dim(1), n, level, levels.data(), &criLevel, status);
    orv::raise_if_failed(status);
    return pair(std::move(levels), criLevel);
}

}  // namespace sorting
