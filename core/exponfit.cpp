// exponfit: fitness by power scaling of one objective column: the values mapped onto [0, 1]
// (smallest at 1, largest at 0) and raised to the power k.
#include "support/orvalin.hpp"
#include "front/fitness.hpp"

using namespace orv;

// ObjV must be a single column; the k texts distinguish a non-number from a number that is not
// above 0.
static const char* const msg_ObjV =
    ORV_MSG(exponfit, "ObjV must be an n*1 array.  (目标函数矩阵ObjV必须是n行1列的Numpy "
        "ndarray类型矩阵。)");
static const char* const msg_maxormins = ORV_MSG(exponfit, ORV_TEXT_MAXORMINS);
static const char* const msg_k_type =
    ORV_MSG(exponfit, "k must be a sclar. (传入本函数的参数k必须为一个标量。)");
static const char* const msg_k_range =
    ORV_MSG(exponfit, "The k must be more than 0. (传入本函数的参数k必须大于0。)");
static const char* const msg_CV_dim = ORV_MSG(exponfit, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(exponfit, ORV_TEXT_CV_ROWS);

// Order matters: ObjV is copied and oriented first, k is checked, CV penalizes the column, and
// only then is the spread measured, so the penalty takes part in both the all-equal test and the
// maximum.
static PyObject* exponfit(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None, *k = nullptr;
    static const char* const names[] = {"ObjV", "CV", "maxormins", "k", nullptr};
    parse(args, kwargs, "O|OOO:exponfit", names, &ObjV, &CV, &maxormins, &k);

    // the working column: a private float64 copy of ObjV, or the direction product with its
    // own rows
    if (!fitness::is_column(ObjV)) fail(msg_ObjV);
    // Working on a float64 copy keeps the caller's ObjV unchanged by the direction product and the
    // penalty below.
    Ref work = fitness::float_copy(ObjV);
    // Nind is read before maxormins can replace `work`, and it sizes the all-ones result.
    const npy_intp Nind = fitness::rows(work);
    if (maxormins != Py_None) {
        if (!fitness::is_single(maxormins)) fail(msg_maxormins);
        // From here `work` is the product of maxormins and the copy, so a maximized objective is
        // negated before the min/max scaling.
        work = fitness::direction_product(maxormins, work, msg_maxormins);
    }

    // Without k, or with k None, the power stays 1 and the fitness is the plain linear map.
    double power = 1.0;
    if (k && k != Py_None) {
        if (!is_number(k)) fail(msg_k_type);
        power = as_double(k);
        // Zero is rejected along with negatives, so k = 0 fails.
        if (power <= 0) fail(msg_k_range);
    }

    View<double> cv;
    if (CV != Py_None) {
        fitness::check_CV(CV, fitness::rows(work), msg_CV_dim, msg_CV_rows);
        cv = take<double>(CV, {kAny, kAny}, msg_CV_dim);
    }
    // The column view is taken from `work` after the direction product, so the penalty and the
    // equality test see the oriented values.
    View<double> column = take<double>(work.get(), {kAny, 1}, msg_maxormins);
    if (cv) fitness::penalize_int_sizes(column, cv, msg_CV_rows);

    // With no spread, m - min v would be 0, so this early return avoids a division by zero and
    // gives every individual 1.
    if (fitness::all_equal(column, work.get())) return fitness::ones_column(Nind);

    // ((m - v) / (m - min v)) ** k, as whole-array operations in this order
    Ref m = own(PyObject_CallMethod(work.get(), "max", nullptr));
    Ref shifted = own(PyNumber_Subtract(work.get(), m.get()));
    Ref d = own(PyObject_CallMethod(shifted.get(), "min", nullptr));
    // Since m is the maximum, every shifted value is at most 0 and d is the most negative one, so
    // the span is positive once the all-equal case has been excluded.
    Ref span = own(PyNumber_Negative(d.get()));
    Ref scaled = own(PyNumber_TrueDivide(shifted.get(), span.get()));
    Ref flipped = own(PyNumber_Negative(scaled.get()));
    Ref exponent = py_float(power);
    return own(PyNumber_Power(flipped.get(), exponent.get(), Py_None)).release();
}

PyDoc_STRVAR(
    exponfit_doc,
    "exponfit : function - 幂律尺度变换适应度分配函数\n"
    "\n"
    "描述:\n"
    "    该函数先把目标函数值线性地映射到[0, 1]区间，目标函数值最小的个体对应1，\n"
    "    最大的个体对应0，再求其k次幂，得到种群个体的适应度。\n"
    "    k小于1时优秀个体的适应度差距缩小，有利于保持种群多样性；\n"
    "    k大于1时优秀个体的适应度差距扩大，是一种精英策略。\n"
    "    本函数遵循\"最小化目标\"的约定，即目标函数值越小，适应度越大。\n"
    "    当给出CV时，违反约束的个体的目标函数值先被修改为该列的最大值加上其违反约束程度之和。\n"
    "    当所有个体的目标函数值都相等时，所有个体的适应度均为1。\n"
    "\n"
    "语法:\n"
    "    FitnV = exponfit(ObjV)\n"
    "    FitnV = exponfit(ObjV, CV)\n"
    "    FitnV = exponfit(ObjV, CV, maxormins)\n"
    "    FitnV = exponfit(ObjV, CV, maxormins, k)\n"
    "\n"
    "输入参数:\n" ORV_DOC_OBJV_CV_MAXORMINS
    "\n"
    "    k         : float - (可选参数)幂指数，必须大于0，缺省为1。\n"
    "\n"
    "输出参数:\n"
    "    FitnV     : array - 种群个体的适应度列向量(n行1列)，取值在[0, 1]内，适应度越大越好。\n"
    "\n"
    "算法描述:\n"
    "    记m为目标函数值的最大值，vmin为最小值，则第i个个体的适应度为\n"
    "    ((m - ObjV[i]) / (m - vmin)) ** k。\n"
    "\n"
    "Core version: 2.7");

PUNISH_EXPORT_MODIFYOBJV

ORV_SINGLE_MODULE(exponfit, exponfit_doc, exec_numpy)
