// spawnideal: the ideal point of a population, merged with an earlier one when given.
#include "support/orvalin.hpp"
#include "front/weigh.hpp"
#include "_spawnideal.hpp"

#include <algorithm>

using namespace orv;

static const char* const msg_reverse =
    ORV_MSG(spawnideal, "reverse must be None, True or False. "
        "(传入参数reverse必须是None,True或者False。)");
static const char* const msg_ObjV = ORV_MSG(spawnideal, ORV_TEXT_WEIGH_OBJV);
static const char* const msg_maxormins = ORV_MSG(spawnideal, ORV_TEXT_MAXORMINS);
static const char* const msg_CV = ORV_MSG(spawnideal, ORV_TEXT_CV_ROWS);
static const char* const msg_old_dim =
    ORV_MSG(spawnideal, "old_idealPoint must be a 1-D Numpy ndarray. "
        "(输入参数old_idealPoint必须是一个Numpy ndarray类型的一维数组。)");
static const char* const msg_old_len =
    ORV_MSG(spawnideal, "old_idealPoint must have as many elements as ObjV has columns. "
        "(old_idealPoint的元素个数必须等于ObjV的列数。)");

namespace {

npy_intp length(PyObject* vector) {
    return PyArray_DIM(reinterpret_cast<PyArrayObject*>(vector), 0);
}

// The column extremes of `work` into z (M entries), as NumPy's min or max along axis 0 gives
// them. With two or more columns NumPy folds the rows in order, as the native scan does. A
// single column is one contiguous reduction, whose lanes break ties between zeros of opposite
// sign (and pick among NaNs) in their own way, so NumPy is asked; with no rows it gives its
// error (a zero-size reduction has no identity). It reads a base-class view of the buffer, so
// that no subclass's code runs.
void extremes(const View<double>& work, bool reverse, double* z) {
    const npy_intp N = work.dim(0), M = work.dim(1);
    if (N == 0 || M == 1) {
        Ref plain = own(PyArray_View(work.arr(), nullptr, &PyArray_Type));
        auto* a = reinterpret_cast<PyArrayObject*>(plain.get());
        const View<double> reduced = adopt<double>(
            own(reverse ? PyArray_Max(a, 0, nullptr) : PyArray_Min(a, 0, nullptr)), {M},
            "array creation failed");
        std::copy_n(reduced.data(), M, z);
        return;
    }
    spawnideal_k::column_extremes(work.data(), N, M, reverse, z);
}

}  // namespace

static PyObject* spawnideal(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None, *old_idealPoint = Py_None,
                    *reverse = Py_False;
    static const char* const names[] = {"ObjV", "CV", "maxormins", "old_idealPoint", "reverse",
                                        nullptr};
    parse(args, kwargs, "O|OOOO:spawnideal", names, &ObjV, &CV, &maxormins, &old_idealPoint,
          &reverse);

    if (reverse == Py_None) reverse = Py_False;
    if (!PyBool_Check(reverse)) fail(msg_reverse);
    const bool rev = reverse == Py_True;

    if (!is_array(ObjV, 2)) fail(msg_ObjV);
    const View<double> X = take<double>(ObjV, {kAny, kAny}, msg_ObjV);

    // the working matrix: ObjV scaled by maxormins, or a copy of it when only CV is given (the
    // rule never writes into the caller's array), or ObjV itself, only read
    View<double> work;
    if (maxormins != Py_None) {
        if (!is_array(maxormins, 1) || length(maxormins) != X.dim(1)) fail(msg_maxormins);
        const View<int32_t> mm = take<int32_t>(maxormins, {kAny}, msg_maxormins);
        // the conversion may have run code that resized ObjV
        if (mm.dim(0) != X.dim(1)) fail(msg_maxormins);
        work = result<double>({X.dim(0), X.dim(1)});
        weighcore::m_mul_row_int(X.data(), mm.data(), work.data(), X.dim(0), X.dim(1),
                                 Mode::serial);
    }

    if (CV != Py_None) {
        // no type test: an object without ndim or shape fails with the host's own error
        Ref nd = own(PyObject_GetAttrString(CV, "ndim"));
        Ref two = py_int(2);
        if (rich_compare(nd.get(), two.get(), Py_NE)) fail(msg_CV);
        const npy_intp rows = shape_at(CV, 0);
        const npy_intp N = work ? work.dim(0) : X.dim(0);
        if (rows != N) fail(msg_CV);
        if (!work) {
            work = result<double>({X.dim(0), X.dim(1)});
            std::copy_n(X.data(), X.size(), work.data());
        }
        const View<double> cv = take<double>(CV, {kAny, kAny}, msg_CV);
        if (cv.dim(0) != work.dim(0)) fail(msg_CV);
        Status status;
        punish::modifyObjV(work.data(), cv.data(), work.dim(0), work.dim(1), cv.dim(1), status);
        raise_if_failed(status);
    }
    if (!work) work = X;

    if (old_idealPoint == Py_None) {
        View<double> idealPoint = result<double>({work.dim(1)});
        extremes(work, rev, idealPoint.data());
        return idealPoint.release();
    }

    if (!is_array(old_idealPoint, 1)) fail(msg_old_dim);
    // the merge reads M values of the earlier point
    if (length(old_idealPoint) < work.dim(1)) fail(msg_old_len);

    View<double> idealPoint = result<double>({work.dim(1)});
    double* zm = idealPoint.data();
    if (work.dim(0) == 1)
        std::copy_n(work.data(), work.dim(1), zm);  // a single row is its own candidate
    else
        extremes(work, rev, zm);

    const View<double> old = take<double>(old_idealPoint, {kAny}, msg_old_dim);
    const npy_intp M = idealPoint.dim(0);
    if (old.dim(0) < M) fail(msg_old_len);  // resized by its own conversion
    if (rev)
        spawnideal_k::_spawnideal_reverse(zm, M, old.data(), zm, Mode::serial);
    else
        spawnideal_k::_spawnideal(zm, M, old.data(), zm, Mode::serial);
    return idealPoint.release();
}

PUNISH_EXPORT_MODIFYOBJV

PyDoc_STRVAR(
    spawnideal_doc,
    "spawnideal : function - 理想点计算函数\n"
    "\n"
    "描述:\n"
    "    该函数计算种群的理想点，即每个目标上所有个体的最优值。遵循\"最小化目标\"的约定:\n"
    "    先把ObjV乘以maxormins，再按可行性法则处理违反约束的个体，然后取各列的最小值；\n"
    "    reverse为True时取各列的最大值。\n"
    "    给定旧的理想点old_idealPoint时，把新得到的点与它逐个目标地合并:\n"
    "    旧值不差于新值时保留旧值(相等时保留旧值)，否则取新值；任何一方为NaN时取新值。\n"
    "    这样在进化过程中多次调用即可维护整个运行过程中的理想点，\n"
    "    供peakweigh、penaltyweigh等分解类聚合函数作为idealPoint使用。\n"
    "\n"
    "语法:\n"
    "    idealPoint = spawnideal(ObjV)\n"
    "    idealPoint = spawnideal(ObjV, CV)\n"
    "    idealPoint = spawnideal(ObjV, CV, maxormins)\n"
    "    idealPoint = spawnideal(ObjV, CV, maxormins, old_idealPoint)\n"
    "    idealPoint = spawnideal(ObjV, CV, maxormins, old_idealPoint, reverse)\n"
    "\n"
    "输入参数:\n"
    "    ObjV           : array - 种群的目标函数值矩阵，每一行对应一个个体，每一列对应一个目标。\n"
    "\n"
    "    CV             : array - (可选参数)违反约束程度矩阵，行数等于ObjV的行数，\n"
    "                     每一列对应一个约束，元素大于0表示违反了该约束。\n"
    "                     缺省或为None时表示所有个体都是可行解；给定时按可行性法则处理约束:\n"
    "                     违反约束的个体的各个目标值变为该列的最大值加上其违反约束程度之和。\n"
    "\n"
    "    maxormins      : array - (可选参数)一维数组，元素为1表示对应的目标是最小化目标，\n"
    "                     为-1表示是最大化目标，例如array([1,1,-1,-1])；按int32使用，\n"
    "                     小数向零取整。缺省或为None时表示所有目标都是最小化目标。\n"
    "\n"
    "    old_idealPoint : array - (可选参数)旧的理想点，一维数组，元素个数不少于目标个数，\n"
    "                     只使用其前M个元素(M为目标个数)。缺省或为None时直接返回新的理想点。\n"
    "\n"
    "    reverse        : bool  - (可选参数)为True时取各列的最大值而不是最小值，\n"
    "                     缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    idealPoint     : array - 理想点，长度等于ObjV列数的一维数组(float64)，\n"
    "                     是一个新的数组；不会修改任何输入参数。\n"
    "\n"
    "注意:\n"
    "    1.理想点是乘以maxormins之后的值，最大化目标对应的坐标是原目标值的相反数。\n"
    "    2.没有给定old_idealPoint时，某列含有NaN则该列的结果为NaN。\n"
    "    3.ObjV只有一行且给定了old_idealPoint时，直接用这一行与旧的理想点合并。\n"
    "    4.ObjV没有行时无法计算理想点，会抛出Numpy的ValueError异常。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnideal, spawnideal_doc, exec_numpy)
