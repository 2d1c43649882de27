// Front-end steps the aggregation modules share. Each module's file calls them in its own check
// order with its own messages.
//
// peakweigh and penaltyweigh (arrays checked by their real extents, then taken as views):
//   objectives(ObjV, msg)          ObjV: an ndarray with ndim 2, as a float64 view.
//   weight_rows(weights, X, ...)   weights: an ndarray with ndim 2, M columns and N rows unless
//                                  ObjV has one row.
//   directions(maxormins, X, msg)  None, or a 1-D ndarray of M entries, as int32 (NumPy's cast).
//   constraints(CV, X, msg)        None, or an object whose ndim and shape[0] (read by the
//                                  host) are 2 and N, as a float64 view.
//   given_ideal(idealPoint, X, ...) None, or a 1-D ndarray of M entries, as a float64 view.
//   agree(...)                     the same agreements on the views once all are taken.
//   working(X, mm, cv)             the working matrix: the product by maxormins, a copy when only
//                                  CV is given, else X; CV's rule applied; both serial.
//   ideal_point(work, given)       the given point, or the column minima of the working matrix.
//
// adaptweigh and randweigh (NumPy's own arithmetic on the arrays as passed):
//   extent(ObjV, i)                ObjV.shape[i] (IndexError beyond its dimensions).
//   signed_product(mm, ObjV, msg)  maxormins * ObjV, after its checks.
//   penalised(CV, ObjV, work, ...) the CV checks, the working matrix as a private float64 copy
//                                  and the feasibility rule applied to it.
//   sum_rows(x)                    numpy.sum as the module body would call it.
#pragma once
#include "support/orvalin.hpp"
#include "front/fitness.hpp"
#include "_punish.hpp"
#include "_family_weighcore.hpp"

#include <algorithm>
#include <initializer_list>

// Texts the aggregation modules share, for ORV_MSG(<module>, <text>) (the maxormins and CV
// texts are the fitness modules' ORV_TEXT_MAXORMINS and ORV_TEXT_CV_ROWS).
#define ORV_TEXT_WEIGH_OBJV "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)"
#define ORV_TEXT_WEIGH_OBJV_ANY "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)"
#define ORV_TEXT_WEIGHTS "weights must be a Numpy ndarray. (weights必须是numpy的array类型矩阵。)"
#define ORV_TEXT_WEIGHTS_DISAGREE \
    "weights and ObjV disagree. (weights和ObjV不匹配，详见help()帮助文档。)"
#define ORV_TEXT_IDEAL_DIM                       \
    "idealPoint must be a 1-D Numpy ndarray. " \
    "(输入参数idealPoint必须是一个numpy ndarray类型的一维数组。)"
#define ORV_TEXT_IDEAL_LEN                                                 \
    "The length of idealPoint must be equal to the column number of ObjV. " \
    "(输入参数idealPoint的长度必须等于ObjV的列数。)"

// Usage-text paragraphs.
#define ORV_DOC_WEIGH_OBJV \
    "    ObjV       : array - 种群的目标函数值矩阵，每一行对应一个个体，每一列对应一个目标。\n"
#define ORV_DOC_WEIGH_WEIGHTS                                                                   \
    "    weights    : array - 权重矩阵，每一行是一个权重向量，对应一个个体；\n"              \
    "                 当ObjV只有一行时，weights可以有任意多行，此时返回的结果与weights的行数相同，\n" \
    "                 否则weights的行数必须等于ObjV的行数。\n"
#define ORV_DOC_WEIGH_IDEAL                                                             \
    "    idealPoint : array - (可选参数)理想点，一维数组，长度等于目标个数；\n"         \
    "                 缺省或为None时取ObjV(经maxormins和约束处理之后)各列的最小值。\n" \
    "                 给定的理想点不会乘以maxormins，最大化目标对应的坐标需要取相反数。\n"
#define ORV_DOC_WEIGH_CV                                                                   \
    "    CV         : array - (可选参数)违反约束程度矩阵，行数等于ObjV的行数，\n"          \
    "                 每一列对应一个约束，元素大于0表示违反了该约束。\n"                   \
    "                 缺省或为None时表示所有个体都是可行解；给定时按可行性法则处理约束:\n" \
    "                 违反约束的个体的各个目标值变为该列的最大值加上其违反约束程度之和。\n"
#define ORV_DOC_WEIGH_MAXORMINS                                                      \
    "    maxormins  : array - (可选参数)一维数组，元素为1表示对应的目标是最小化目标，\n" \
    "                 为-1表示是最大化目标，例如array([1,1,-1,-1])；\n"                  \
    "                 缺省或为None时表示所有目标都是最小化目标。\n"
#define ORV_DOC_WEIGH_PARALLEL \
    "    Parallel   : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
#define ORV_DOC_WEIGH_RESULT                                                                \
    "    CombinObjV : array - 聚合后的单目标值列向量(float64)，行数等于ObjV的行数，\n"         \
    "                 ObjV只有一行时等于weights的行数。遵循\"最小化目标\"的约定，越小越好。\n"

namespace weigh {

using orv::fail;
using orv::kAny;
using orv::Ref;
using orv::View;

using orv::as_array;
using orv::is_array;

// ---------------------------------------------------------------- peakweigh, penaltyweigh

inline View<double> objectives(PyObject* ObjV, const char* msg) {
    if (!is_array(ObjV, 2)) fail(msg);
    return orv::take<double>(ObjV, {kAny, kAny}, msg);
}

// X: ObjV's view (its extents as they are now).
inline View<double> weight_rows(PyObject* weights, const View<double>& X, const char* msg_type,
                                const char* msg_disagree) {
    if (!is_array(weights, 2)) fail(msg_type);
    if (PyArray_DIM(as_array(weights), 1) != X.dim(1)) fail(msg_disagree);
    if (PyArray_DIM(as_array(weights), 0) != X.dim(0) && X.dim(0) != 1) fail(msg_disagree);
    return orv::take<double>(weights, {kAny, kAny}, msg_type);
}

inline View<int32_t> directions(PyObject* maxormins, const View<double>& X, const char* msg) {
    if (maxormins == Py_None) return {};
    if (!is_array(maxormins, 1) || PyArray_DIM(as_array(maxormins), 0) != X.dim(1)) fail(msg);
    View<int32_t> mm = orv::take<int32_t>(maxormins, {kAny}, msg);
    // the product runs with 32-bit sizes
    orv::c_int(X.dim(0));
    orv::c_int(X.dim(1));
    return mm;
}

// CV gets no type test: an object without ndim or shape fails with the host's own error.
inline View<double> constraints(PyObject* CV, const View<double>& X, const char* msg) {
    if (CV == Py_None) return {};
    Ref nd = orv::own(PyObject_GetAttrString(CV, "ndim"));
    Ref two = orv::py_int(2);
    if (orv::rich_compare(nd.get(), two.get(), Py_NE)) fail(msg);
    if (orv::shape_at(CV, 0) != X.dim(0)) fail(msg);
    View<double> cv = orv::take<double>(CV, {kAny, kAny}, msg);
    // the rule runs with 32-bit sizes
    orv::c_int(X.dim(0));
    orv::c_int(X.dim(1));
    orv::c_int(cv.dim(1));
    return cv;
}

inline View<double> given_ideal(PyObject* idealPoint, const View<double>& X, const char* msg_dim,
                                const char* msg_len) {
    if (idealPoint == Py_None) return {};
    if (!is_array(idealPoint, 1)) fail(msg_dim);
    if (PyArray_DIM(as_array(idealPoint), 0) != X.dim(1)) fail(msg_len);
    return orv::take<double>(idealPoint, {kAny}, msg_dim);
}

// The messages of the agreements between the arrays.
struct Agreements {
    const char* weights;    // weights and ObjV disagree
    const char* maxormins;  // maxormins and ObjV disagree
    const char* CV;         // CV and ObjV disagree
    const char* ideal;      // the length of idealPoint
};

// The checks between arguments again, on the views: a conversion taken after ObjV's may have
// run code (an object array's elements) that resized an argument already taken.
inline void agree(const View<double>& X, const View<double>& W, const View<int32_t>& mm,
                  const View<double>& cv, const View<double>& z, const Agreements& msgs) {
    const npy_intp N = X.dim(0), M = X.dim(1);
    if (W.dim(1) != M || (W.dim(0) != N && N != 1)) fail(msgs.weights);
    if (mm && mm.dim(0) != M) fail(msgs.maxormins);
    if (cv && cv.dim(0) != N) fail(msgs.CV);
    if (z && z.dim(0) != M) fail(msgs.ideal);
}

// The working matrix: X * maxormins (a new array), else a copy of X when CV is given (the rule
// never writes into the caller's array), else X itself; then CV's rule. Both run serially.
inline View<double> working(const View<double>& X, const View<int32_t>& mm,
                            const View<double>& cv) {
    if (!mm && !cv) return X;
    const npy_intp N = X.dim(0), M = X.dim(1);
    View<double> work = orv::result<double>({N, M});
    if (mm)
        weighcore::m_mul_row_int(X.data(), mm.data(), work.data(), N, M, orv::Mode::serial);
    else
        std::copy_n(X.data(), X.size(), work.data());
    if (cv) {
        orv::Status status;
        punish::modifyObjV(work.data(), cv.data(), N, M, cv.dim(1), status);
        orv::raise_if_failed(status);
    }
    return work;
}

// The given ideal point, or NumPy's minimum of the working matrix along axis 0. With no rows
// NumPy's own reduction is asked, for its error (or, with no columns either, its empty result).
inline View<double> ideal_point(const View<double>& work, const View<double>& given) {
    if (given) return given;
    const npy_intp N = work.dim(0), M = work.dim(1);
    if (N == 0) {
        View<double> none = orv::result<double>({0, M});
        Ref reduced = orv::own(PyArray_Min(none.arr(), 0, nullptr));
    }
    View<double> z = orv::result<double>({M});
    if (N > 0) weighcore::column_minima(work.data(), N, M, z.data());
    return z;
}

// ---------------------------------------------------------------- adaptweigh, randweigh

// ObjV.shape[i] of an ndarray; the host's IndexError when it has no such dimension.
inline npy_intp extent(PyObject* ObjV, int i) {
    if (PyArray_NDIM(as_array(ObjV)) <= i)
        orv::tuple_index_error();
    return PyArray_DIM(as_array(ObjV), i);
}

// maxormins * ObjV (in this order) by NumPy's multiplication, once maxormins is a 1-D ndarray
// of ObjV.shape[1] entries (else msg). ObjV is held (an object array as a private copy).
inline Ref signed_product(PyObject* maxormins, const Ref& ObjV, const char* msg) {
    if (!is_array(maxormins, 1)) fail(msg);
    if (PyArray_DIM(as_array(maxormins), 0) != extent(ObjV.get(), 1)) fail(msg);
    const Ref held = orv::hold_objects(Ref::borrow(maxormins));
    return orv::own(PyNumber_Multiply(held.get(), ObjV.get()));
}

// An array no one else holds: a plain ndarray owning its data with one reference.
inline bool is_private(PyObject* obj) {
    return PyArray_CheckExact(obj) && Py_REFCNT(obj) == 1 &&
           PyArray_CHKFLAGS(as_array(obj), NPY_ARRAY_OWNDATA);
}

// The messages of the CV block.
struct PenaltyMessages {
    const char* maxormins;  // the product is not a matrix
    const char* CV;         // CV and ObjV disagree
};

// The CV block: CV.ndim == 2 and CV.shape[0] == ObjV.shape[0] as the host reads CV (else
// msgs.CV); the working matrix (the product `work`, or ObjV when there is none) as a private
// C-contiguous float64 array; CV as float64; then the feasibility rule on the working matrix,
// with the sizes of the arrays as they are.
inline Ref penalised(PyObject* CV, const Ref& ObjV, Ref work, const PenaltyMessages& msgs) {
    Ref nd = orv::own(PyObject_GetAttrString(CV, "ndim"));
    Ref two = orv::py_int(2);
    if (orv::rich_compare(nd.get(), two.get(), Py_NE)) fail(msgs.CV);
    if (orv::shape_at(CV, 0) != extent(ObjV.get(), 0)) fail(msgs.CV);

    const bool product = bool(work);
    View<double> w = product && is_private(work.get())
                         ? orv::take<double>(work.get())
                         : orv::take_copy<double>((product ? work : ObjV).get());
    work = Ref();
    View<double> cv = orv::take<double>(CV);
    // ObjV's two extents, as the host reads them for the rule (IndexError for a vector)
    extent(ObjV.get(), 0);
    extent(ObjV.get(), 1);

    // sizes from the arrays themselves: the product of a subclass may not be ObjV's shape,
    // and a conversion may have resized ObjV
    if (w.ndim() < 2) fail(msgs.maxormins);
    const npy_intp N = w.dim(0), M = w.dim(1);
    if (cv.ndim() != 2 || cv.dim(0) != N) fail(msgs.CV);
    orv::c_int(N);
    orv::c_int(M);
    orv::c_int(cv.dim(1));
    if (w.size() >= N * M) {
        orv::Status status;
        punish::modifyObjV(w.data(), cv.data(), N, M, cv.dim(1), status);
        orv::raise_if_failed(status);
    }
    return Ref::borrow(w.get());
}

// numpy.sum(x, axis=1, keepdims=True): one value per row, as a column.
inline Ref sum_rows(const Ref& np, const Ref& x) {
    Ref fn = orv::own(PyObject_GetAttrString(np.get(), "sum"));
    Ref args = orv::own(PyTuple_Pack(1, x.get()));
    Ref kwargs = orv::own(Py_BuildValue("{s:i,s:O}", "axis", 1, "keepdims", Py_True));
    return orv::own(PyObject_Call(fn.get(), args.get(), kwargs.get()));
}

}  // namespace weigh
