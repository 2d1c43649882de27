// scaling: fitness by linear scaling of one objective column with the scaling multiple Smul.
#include "support/orvalin.hpp"
#include "front/fitness.hpp"
#include "_scaling.hpp"

using namespace orv;

static const char* const msg_ObjV =
    ORV_MSG(scaling, "ObjV must be a n*1 Numpy ndarray. (种群的目标函数值矩阵必须是n行1列的Numpy "
        "ndarray类型矩阵。)");
static const char* const msg_maxormins = ORV_MSG(scaling, ORV_TEXT_MAXORMINS);
static const char* const msg_Smul_type =
    ORV_MSG(scaling, "Smul must be a sclar. (传入本函数的参数Smul必须为一个标量。)");
static const char* const msg_Smul_range =
    ORV_MSG(scaling, "Smul must be or more than 2. (传入本函数的参数Smul必须不小于2。)");
static const char* const msg_CV_dim = ORV_MSG(scaling, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(scaling, ORV_TEXT_CV_ROWS);

namespace {

// float(maxormins[0]), as the host indexes and converts it
double direction_of(PyObject* maxormins) {
    // Only the first item of maxormins is read: it is fetched through the sequence protocol and
    // passed to float(), so an item that cannot be converted raises the host's own error.
    Ref first = own(PySequence_GetItem(maxormins, 0));
    Ref as_float = own(PyNumber_Float(first.get()));
    return PyFloat_AS_DOUBLE(as_float.get());
}

}  // namespace

// The arguments are checked in turn (ObjV, maxormins, Smul, then CV), the working column is built
// with the direction and the penalty, and the kernel maps it to fitness; a column whose values are
// all equal never reaches the kernel.
static PyObject* scaling(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None, *Smul = Py_None;
    static const char* const names[] = {"ObjV", "CV", "maxormins", "Smul", nullptr};
    parse(args, kwargs, "O|OOO:scaling", names, &ObjV, &CV, &maxormins, &Smul);

    if (!fitness::is_column(ObjV)) fail(msg_ObjV);
    Ref obj = fitness::float_column(ObjV);
    const npy_intp Nind = fitness::rows(obj);

    const bool directed = maxormins != Py_None;
    // Without maxormins the direction stays 1.0 and no product column is made below.
    double direction = 1.0;
    if (directed) {
        if (!fitness::is_single(maxormins)) fail(msg_maxormins);
        direction = direction_of(maxormins);
    }

    // Smul omitted or None keeps 2.0; a given number below 2 is refused.
    double smul = 2.0;
    if (Smul != Py_None) {
        if (!is_number(Smul)) fail(msg_Smul_type);
        smul = as_double(Smul);
        if (smul < 2.0) fail(msg_Smul_range);
    }

    View<double> cv;
    if (CV != Py_None) {
        // CV is checked against the rows of the float column before it is taken as a 2-D float64
        // view.
        fitness::check_CV(CV, Nind, msg_CV_dim, msg_CV_rows);
        cv = take<double>(CV, {kAny, kAny}, msg_CV_dim);
    }

    // ObjV as it is now; the working column: the product when there is a direction, a
    // private copy when only the penalty writes, otherwise ObjV itself (only read)
    View<double> objv = take<double>(obj.get(), {kAny, 1}, msg_ObjV);
    // n comes from the view taken here and sizes every array from this point on.
    const npy_intp n = objv.dim(0);
    View<double> work = objv;
    if (directed) {
        work = result<double>({n, 1});
        scaling_k::m_mul_int(objv.data(), direction, work.data(), n);
    } else if (cv) {
        work = take_copy<double>(objv.get(), {n, 1}, msg_ObjV);
    }
    // The penalty runs after the direction product, so it is added to the directed values, and it
    // writes only into a column this call made.
    if (cv) fitness::penalize_int_sizes(work, cv, msg_CV_rows);

    // The test sees the penalized values: [3, 3, 3], say, gives a raw fitness max - value of 0 in
    // every row, and the answer is a column of n ones.
    if (fitness::all_equal(work)) return fitness::ones_column(n);

    View<double> FitnV = result<double>({n, 1});
    // The row count reaches the kernel through c_int, as the kernel's int count.
    scaling_k::_scaling(work.data(), c_int(n), FitnV.data(), smul);
    return FitnV.release();
}

PyDoc_STRVAR(
    scaling_doc,
    "scaling : function - 线性尺度变换适应度分配函数\n"
    "\n"
    "描述:\n"
    "    该函数对目标函数值进行线性尺度变换，得到种群个体的适应度。\n"
    "    先计算原始适应度F = 最大目标函数值 - 目标函数值，使目标函数值最大的个体的F为0；\n"
    "    再把F映射为a*F + b。\n"
    "    本函数遵循\"最小化目标\"的约定，即目标函数值越小，适应度越大。\n"
    "    当给出CV时，违反约束的个体的目标函数值先被修改为该列的最大值加上其违反约束程度之和。\n"
    "    当所有个体的目标函数值都相等时，所有个体的适应度均为1。\n"
    "\n"
    "语法:\n"
    "    FitnV = scaling(ObjV)\n"
    "    FitnV = scaling(ObjV, CV)\n"
    "    FitnV = scaling(ObjV, CV, maxormins)\n"
    "    FitnV = scaling(ObjV, CV, maxormins, Smul)\n"
    "\n"
    "输入参数:\n" ORV_DOC_OBJV_CV_MAXORMINS
    "\n"
    "    Smul      : float - (可选参数)尺度变换的倍数，必须不小于2，缺省为2。\n"
    "\n"
    "输出参数:\n"
    "    FitnV     : array - 种群个体的适应度列向量(n行1列)，适应度越大越好。\n"
    "\n"
    "算法描述:\n"
    "    系数a和b满足两个条件:\n"
    "    1. 变换后的适应度的平均值等于原始适应度F的平均值；\n"
    "    2. 变换后的最大适应度等于Smul乘以平均值。\n"
    "    若按此变换会使某些适应度小于0，则改为令最小的原始适应度变换为0，并保持平均值不变。\n"
    "\n"
    "参考文献:\n"
    "    [1] Goldberg D E. Genetic Algorithms in Search, Optimization and Machine Learning[M].\n"
    "        Addison-Wesley, 1989.\n"
    "\n"
    "Core version: 2.7");

static int scaling_exec(PyObject* module) {
    // sys is imported into the module under that name before the NumPy setup; a failed import
    // returns -1, which fails the module's creation.
    if (!import_as(module, "sys", "sys")) return -1;
    return exec_numpy(module);
}

PUNISH_EXPORT_MODIFYOBJV

ORV_SINGLE_MODULE(scaling, scaling_doc, scaling_exec)
