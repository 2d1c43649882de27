// joinbreach: merges a constraint-violation matrix into one total violation per individual,
// optionally counting the feasible ones.
#include "support/orvalin.hpp"
#include "front/fitness.hpp"
#include "_joinbreach.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(joinbreach, ORV_TEXT_PARALLEL);
static const char* const msg_CV_none =
    ORV_MSG(joinbreach, "CV cannot be None. (传入参数CV必须不为None。)");
static const char* const msg_Threshold_elem =
    ORV_MSG(joinbreach, "The elementtype of Threshold must be int or float when Threshold is a "
        "Numpy ndarray. (当传入参数Threshold是个Numpy "
        "ndarray一维数组时，其元素的类型必须是int或float。)");
static const char* const msg_Threshold_dim =
    ORV_MSG(joinbreach, "The dimension of Threshold must be 1 when Threshold is a Numpy ndarray. "
        "(当传入参数Threshold是个Numpy ndarray类型数组时，它必须是个一维数组。)");
static const char* const msg_Threshold_len =
    ORV_MSG(joinbreach, "The length of Threshold must be equal to the column number of CV. "
        "(当传入参数Threshold是个Numpy ndarray类型一维数组时，它的长度必须等于CV的列数。)");
static const char* const msg_Threshold_type =
    ORV_MSG(joinbreach, "Type of Threshold error. "
        "(当传入参数Threshold的类型不合法，详见API文档。)");
static const char* const msg_return_count =
    ORV_MSG(joinbreach, "Type of return_count error. "
        "(当传入参数return_count的类型不合法，详见API文档。)");
static const char* const msg_CV_dim = ORV_MSG(joinbreach, ORV_TEXT_CV_DIM);

namespace {

// int32, int64, float32 or float64 in native byte order
bool threshold_elem_ok(PyArrayObject* a) {
    // Items must be in native byte order, even when kind and size fit, so a big-endian float64
    // array on a little-endian host fails with msg_Threshold_elem.
    const PyArray_Descr* d = PyArray_DESCR(a);
    if (!PyArray_ISNBO(d->byteorder)) return false;
    const int size = static_cast<int>(PyArray_ITEMSIZE(a));
    // Only signed integer ('i') and floating ('f') kinds of 4 or 8 bytes pass, so unsigned, bool
    // and float16 arrays are all rejected.
    if (d->kind == 'i' || d->kind == 'f') return size == 4 || size == 8;
    return false;
}

}  // namespace

static PyObject* joinbreach(PyObject* args, PyObject* kwargs) {
    // Defaults: a missing Threshold acts as scalar 0.0, and return_count and Parallel start as
    // Python False.
    PyObject *CV, *Threshold = Py_None, *return_count = Py_False, *Parallel = Py_False;
    static const char* const names[] = {"CV", "Threshold", "return_count", "Parallel", nullptr};
    // CV is the only required argument; the other three may be given by position or keyword.
    parse(args, kwargs, "O|OOO:joinbreach", names, &CV, &Threshold, &return_count, &Parallel);

    // Parallel is checked before anything about CV, so a bad Parallel value is reported even when
    // CV is also invalid.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    if (CV == Py_None) fail(msg_CV_none);
    // Both dimensions are read before CV is converted, so the Threshold length check below can
    // compare against CV's column count early.
    const npy_intp Nind = shape_at(CV, 0);
    const npy_intp col = shape_at(CV, 1);

    // merge type 1 with a scalar threshold, type 2 with one threshold per column
    double threshold = 0.0;
    bool per_column = false;
    if (Threshold == Py_None) {
        threshold = 0.0;
    } else if (is_number(Threshold)) {
        threshold = as_double(Threshold);
    } else if (PyArray_Check(Threshold)) {
        // The array's element type, rank and length are validated here, but its values are read as
        // float64 only later, after CV is taken.
        per_column = true;
        PyArrayObject* t = reinterpret_cast<PyArrayObject*>(Threshold);
        if (!threshold_elem_ok(t)) fail(msg_Threshold_elem);
        if (PyArray_NDIM(t) != 1) fail(msg_Threshold_dim);
        // For example, a 5x3 CV needs a Threshold of length 3, and a length-4 array fails here.
        if (PyArray_DIM(t, 0) != col) fail(msg_Threshold_len);
    } else {
        fail(msg_Threshold_type);
    }

    bool count = false;
    // These are identity tests, so only the True, False and None objects pass, and 1 or a NumPy
    // bool fails with msg_return_count.
    if (return_count == Py_True)
        count = true;
    else if (return_count != Py_None && return_count != Py_False)
        fail(msg_return_count);

    // The result is always an Nind x 1 column, allocated before CV's data is taken.
    View<double> violation = result<double>({Nind, 1});

    // the kernels count rows and columns in 32 bits
    c_int(Nind);
    c_int(col);

    // CV as a C-contiguous Nind x col float64 matrix (a subclass whose shape misreports
    // fails), then the thresholds, whose length must still be CV's column count
    if (!PyArray_Check(CV)) not_an_ndarray("CV", CV);
    if (PyArray_NDIM(reinterpret_cast<PyArrayObject*>(CV)) != 2) fail(msg_CV_dim);
    // CV is taken as an Nind x col float64 view, and a shape mismatch reports msg_CV_dim.
    View<double> cv = take<double>(CV, {Nind, col}, msg_CV_dim);
    View<double> thresholds;
    if (per_column) thresholds = take<double>(Threshold, {kAny}, msg_Threshold_dim);
    // After conversion, CV's row count must still match the output's rows, so the kernels never
    // write past violation.
    if (!cv.has({violation.dim(0), kAny})) fail(msg_CV_dim);
    // The converted thresholds must still match CV's column count, because the type 2 kernel reads
    // one threshold per column.
    if (per_column && !thresholds.has({cv.dim(1)})) fail(msg_Threshold_len);

    // The kernel's return value is used only when count is set.
    int64_t feasible;
    if (per_column)
        feasible = joinbreach_k::_joinbreach_type2(cv.data(), cv.dim(0), cv.dim(1),
                                                   violation.data(), thresholds.data(), count,
                                                   mode);
    else
        feasible = joinbreach_k::_joinbreach_type1(cv.data(), cv.dim(0), cv.dim(1),
                                                   violation.data(), threshold, count, mode);

    // Without count only the array is returned; with count, the result is the 2-tuple (violation,
    // count).
    if (!count) return violation.release();
    Ref n = py_int(feasible);
    // PyTuple_Pack takes its own reference to each item, so the tuple holds both the array and the
    // integer.
    return own(PyTuple_Pack(2, violation.get(), n.get())).release();
}

// The docstring gives the two merge rules: in type 1, positive entries are summed and compared
// with the scalar threshold; in type 2, entries above their column threshold are summed and
// compared with 0.
PyDoc_STRVAR(joinbreach_doc,
             "joinbreach : function - 违反约束程度矩阵合并函数\n"
             "\n"
             "描述:\n"
             "    该函数把违反约束程度矩阵CV的每一行合并为一个总的违反约束程度，\n"
             "    并可统计可行个体的数目。\n"
             "    当Threshold为标量时(合并方式1)，每行中大于0的元素之和为该个体的总违反约束程度，\n"
             "    总违反约束程度不大于Threshold的个体被视为可行个体；\n"
             "    当Threshold为一维数组时(合并方式2)，每行中大于对应列阈值的元素之和为该个体的\n"
             "    总违反约束程度，总违反约束程度不大于0的个体被视为可行个体。\n"
             "\n"
             "语法:\n"
             "    violation = joinbreach(CV)\n"
             "    violation = joinbreach(CV, Threshold)\n"
             "    violation, count = joinbreach(CV, Threshold, True)\n"
             "    violation, count = joinbreach(CV, Threshold, True, Parallel)\n"
             "\n"
             "输入参数:\n"
             "    CV           : array - 违反约束程度矩阵(Numpy ndarray)，每行对应一个个体，\n"
             "                   每列对应一个约束，元素大于0表示违反了该约束。\n"
             "\n"
             "    Threshold    : int / float / array - (可选参数)阈值，可以是标量，\n"
             "                   "
             "也可以是长度等于CV列数的一维数组(元素类型为int32、int64、float32或float64)。\n"
             "                   缺省或为None时为0.0。\n"
             "\n"
             "    return_count : bool - (可选参数)是否返回可行个体的数目，缺省为False。\n"
             "\n"
             "    Parallel     : bool - (可选参数)是否采用并行计算，缺省或为None时为False。\n"
             "\n"
             "输出参数:\n"
             "    violation    : array - 各个体的总违反约束程度(n行1列的Numpy ndarray)。\n"
             "\n"
             "    count        : int - 可行个体的数目，仅当return_count为True时返回。\n"
             "\n"
             "Core version: 2.7");

// This registers joinbreach as a single-function module with this docstring and exec_numpy as its
// exec step.
ORV_SINGLE_MODULE(joinbreach, joinbreach_doc, exec_numpy)
