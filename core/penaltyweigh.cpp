// penaltyweigh: penalty-based boundary intersection aggregation of several objectives into one
// value per row.
#include "support/orvalin.hpp"
#include "front/weigh.hpp"
#include "_penaltyweigh.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(penaltyweigh, ORV_TEXT_PARALLEL);
static const char* const msg_Theta_type =
    ORV_MSG(penaltyweigh, "Theta must be a scalar. (Theta必须是一个标量。)");
static const char* const msg_Theta_value =
    ORV_MSG(penaltyweigh, "Theta must be bigger than 0. (Theta必须是大于0。)");
static const char* const msg_ObjV = ORV_MSG(penaltyweigh, ORV_TEXT_WEIGH_OBJV);
static const char* const msg_weights = ORV_MSG(penaltyweigh, ORV_TEXT_WEIGHTS);
static const char* const msg_disagree = ORV_MSG(penaltyweigh, ORV_TEXT_WEIGHTS_DISAGREE);
static const char* const msg_maxormins = ORV_MSG(penaltyweigh, ORV_TEXT_MAXORMINS);
static const char* const msg_CV = ORV_MSG(penaltyweigh, ORV_TEXT_CV_ROWS);
static const char* const msg_ideal_dim = ORV_MSG(penaltyweigh, ORV_TEXT_IDEAL_DIM);
static const char* const msg_ideal_len = ORV_MSG(penaltyweigh, ORV_TEXT_IDEAL_LEN);

// The messages weigh::agree reports when ObjV, weights, maxormins, CV and idealPoint disagree in
// size.
static const weigh::Agreements agreements = {msg_disagree, msg_maxormins, msg_CV, msg_ideal_len};

namespace {

// Theta: None stands for 5.0; otherwise a host int or float (bools too, NumPy's float64
// scalars as floats) that is not <= 0 by the host's comparison with the int 0 (NaN passes),
// then float() of it.
double theta(PyObject* Theta) {
    // None skips the type and sign checks and gives the default directly.
    if (Theta == Py_None) return 5.0;
    if (!is_number(Theta)) fail(msg_Theta_type);
    Ref zero = py_int(0);
    // The sign test uses the host's comparison: -1 and 0 fail, 0.5 passes.
    if (rich_compare(Theta, zero.get(), Py_LE)) fail(msg_Theta_value);
    return as_double(Theta);
}

}  // namespace

// Resolves Theta first, then reads and agrees the objective inputs, builds the working matrix and
// ideal point serially, and runs one of two PBI kernels into a rows x 1 column.
static PyObject* penaltyweigh(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *weights, *idealPoint = Py_None, *CV = Py_None, *maxormins = Py_None,
                              *Theta = nullptr, *Parallel = Py_False;
    static const char* const names[] = {"ObjV",      "weights",  "idealPoint", "CV",
                                        "maxormins", "Theta",    "Parallel",   nullptr};
    parse(args, kwargs, "OO|OOOOO:penaltyweigh", names, &ObjV, &weights, &idealPoint, &CV,
          &maxormins, &Theta, &Parallel);
    // Holds the default int for as long as Theta points at it.
    Ref thetaDefault;
    if (!Theta) {  // the omitted argument is the int 5
        thetaDefault = py_int(5);
        Theta = thetaDefault.get();
    }

    // Parallel and Theta are checked before any array input, so their errors come first.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // the kernels take Theta in single precision
    const float theta_single = to_single(theta(Theta));
    const View<double> X = weigh::objectives(ObjV, msg_ObjV);
    const View<double> W = weigh::weight_rows(weights, X, msg_weights, msg_disagree);
    const View<int32_t> mm = weigh::directions(maxormins, X, msg_maxormins);
    const View<double> cv = weigh::constraints(CV, X, msg_CV);
    const View<double> given = weigh::given_ideal(idealPoint, X, msg_ideal_dim, msg_ideal_len);
    // Sizes are cross-checked only after every input has passed its own check.
    weigh::agree(X, W, mm, cv, given, agreements);

    // the product and the rule run serially whatever Parallel says
    const View<double> work = weigh::working(X, mm, cv);
    // The ideal point comes from the working matrix, after maxormins and CV have been applied,
    // with the caller's idealPoint passed along.
    const View<double> z = weigh::ideal_point(work, given);

    // one weight row per individual, or one individual against every weight row
    const bool single = work.dim(0) == 1;
    // One row in work means one individual against every weight row: work 1 x 2 with W 5 x 2 gives
    // 5 values; otherwise rows follows work, e.g. 8 x 2 gives 8.
    const npy_intp rows = single ? W.dim(0) : work.dim(0);
    // Range checks for the kernels' int parameters; the values are dropped.
    c_int(rows);
    c_int(work.dim(1));
    View<double> CombinObjV = result<double>({rows, 1});
    // Both kernels take the same arguments; only the pairing of weight rows with individuals
    // differs.
    if (single)
        penaltyweigh_k::_penaltyweigh_1D(work.data(), rows, work.dim(1), theta_single, W.data(),
                                         z.data(), CombinObjV.data(), mode);
    else
        penaltyweigh_k::_penaltyweigh(work.data(), rows, work.dim(1), theta_single, W.data(), z.data(),
                                      CombinObjV.data(), mode);
    return CombinObjV.release();
}

PUNISH_EXPORT_MODIFYOBJV

PyDoc_STRVAR(
    penaltyweigh_doc,
    "penaltyweigh : function - 基于惩罚的边界交叉法多目标聚合函数(Penalty-based boundary "
    "intersection approach)\n"
    "\n"
    "描述:\n"
    "    该函数用基于惩罚的边界交叉法(PBI)把多个目标聚合为一个目标，返回单目标值组成的列向量。\n"
    "    设个体的目标向量为f，其权重向量为w，理想点为z: d1是f - z在w方向上投影的有向长度，\n"
    "    d2是f到过z、沿w方向的直线的距离，聚合值为 d1 + Theta * d2，越小越好。\n"
    "    权重向量无需归一化，只有其方向影响结果；全为0的权重向量得到NaN。\n"
    "\n"
    "语法:\n"
    "    CombinObjV = penaltyweigh(ObjV, weights)\n"
    "    CombinObjV = penaltyweigh(ObjV, weights, idealPoint)\n"
    "    CombinObjV = penaltyweigh(ObjV, weights, idealPoint, CV)\n"
    "    CombinObjV = penaltyweigh(ObjV, weights, idealPoint, CV, maxormins)\n"
    "    CombinObjV = penaltyweigh(ObjV, weights, idealPoint, CV, maxormins, Theta)\n"
    "    CombinObjV = penaltyweigh(ObjV, weights, idealPoint, CV, maxormins, Theta, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_WEIGH_OBJV "\n" ORV_DOC_WEIGH_WEIGHTS "\n" ORV_DOC_WEIGH_IDEAL
    "\n" ORV_DOC_WEIGH_CV "\n" ORV_DOC_WEIGH_MAXORMINS
    "\n"
    "    Theta      : float - (可选参数)PBI方法的惩罚参数theta，必须大于0，缺省或为None时为5；\n"
    "                 计算时按单精度浮点数取值。\n"
    "\n" ORV_DOC_WEIGH_PARALLEL
    "\n"
    "输出参数:\n" ORV_DOC_WEIGH_RESULT
    "\n"
    "参考文献:\n"
    "    [1] Zhang Q, Li H. MOEA/D: A Multiobjective Evolutionary Algorithm Based on "
    "Decomposition[J].\n"
    "    IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.\n"
    "\n"
    "Core version: 2.7");

// Registers the function with its docstring, with exec_numpy run when the module loads.
ORV_SINGLE_MODULE(penaltyweigh, penaltyweigh_doc, exec_numpy)
