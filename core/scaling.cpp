// scaling: fitness by linear scaling of one objective column with the scaling multiple Smul.
#include "support/orvalin.hpp"
#include "_fitframe.hpp"
#include "_scaling.hpp"

using namespace orv;

static const char* const msg_ObjV =
    "error in scaling: ObjV must be a n*1 Numpy ndarray. (种群的目标函数值矩阵必须是n行1列的Numpy "
    "ndarray类型矩阵。)";
static const char* const msg_maxormins = FITFRAME_MSG_MAXORMINS("scaling");
static const char* const msg_Smul_type =
    "error in scaling: Smul must be a sclar. (传入本函数的参数Smul必须为一个标量。)";
static const char* const msg_Smul_range =
    "error in scaling: Smul must be or more than 2. (传入本函数的参数Smul必须不小于2。)";
static const char* const msg_CV_dim = FITFRAME_MSG_CV_DIM("scaling");
static const char* const msg_CV_rows = FITFRAME_MSG_CV_ROWS("scaling");

static PyObject* scaling(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None, *Smul = Py_None;
    static const char* const names[] = {"ObjV", "CV", "maxormins", "Smul", nullptr};
    parse(args, kwargs, "O|OOO:scaling", names, &ObjV, &CV, &maxormins, &Smul);

    if (!fitframe::is_column(ObjV)) fail(msg_ObjV);
    Array obj = f64(ObjV);
    const npy_intp Nind = obj.dim(0);

    // the working column: the product when there is a direction, a private copy when only
    // the penalty writes, otherwise the converted ObjV itself (only read)
    Array work;
    if (maxormins != Py_None) {
        if (!fitframe::is_single(maxormins)) fail(msg_maxormins);
        Ref first = own(PySequence_GetItem(maxormins, 0));
        Ref as_float = own(PyNumber_Float(first.get()));
        const double direction = PyFloat_AS_DOUBLE(as_float.get());
        work = empty({Nind, 1}, NPY_DOUBLE);
        m_mul_int(obj.f64(), direction, work.f64(), Nind);
    }

    double smul = 2.0;
    if (Smul != Py_None) {
        if (!is_number(Smul)) fail(msg_Smul_type);
        smul = as_double(Smul);
        if (smul < 2.0) fail(msg_Smul_range);
    }

    if (CV != Py_None) {
        fitframe::check_CV(CV, Nind, msg_CV_dim, msg_CV_rows);
        if (!work) work = f64_copy(obj.get());
        fitframe::penalize(work.f64(), Nind, CV, msg_CV_dim, msg_CV_rows);
    }
    if (!work) work = obj;

    if (fitframe::all_equal(work)) return fitframe::ones_column(Nind);

    Array FitnV = empty({Nind, 1}, NPY_DOUBLE);
    _scaling(work.f64(), Nind, FitnV.f64(), smul);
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
    "输入参数:\n" FITFRAME_DOC_OBJV_CV_MAXORMINS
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
    if (!import_as(module, "sys", "sys")) return -1;
    return exec_numpy(module);
}

ORV_SINGLE_MODULE(scaling, scaling_doc, scaling_exec)
