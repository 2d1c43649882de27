// ranking: fitness by rank from one objective column, with a linear, a geometric or a
// caller-given fitness table.
#include "support/orvalin.hpp"
#include "front/fitness.hpp"
#include "_ranking.hpp"

#include <cmath>

using namespace orv;

static const char* const msg_ObjV =
    ORV_MSG(ranking, "ObjV must be a n*1 Numpy ndarray. (目标函数矩阵ObjV必须是n行1列的Numpy "
        "ndarray类型矩阵。)");
static const char* const msg_maxormins = ORV_MSG(ranking, ORV_TEXT_MAXORMINS);
static const char* const msg_Mask =
    ORV_MSG(ranking, "Mask must be a vector and its length must be the same as the number of "
        "individuals. (Mask必须是一个Numpy "
        "ndarray一维数组，且其长度必须等于种群规模，详见ranking帮助文档。)");
static const char* const msg_SP_linear =
    ORV_MSG(ranking, "SP must be in [1,2] when PM = 0. "
        "(当PM为0时，SP必须在[1,2]范围内，详见ranking帮助文档。)");
static const char* const msg_SP_nonlinear =
    ORV_MSG(ranking, "SP must be in [1,Nind] when PM = 1, Nind is the number of individuals. "
        "(当PM为1时，SP必须在[1,Nind]范围内，Nind为种群规模，详见ranking帮助文档。)");
static const char* const msg_RM = ORV_MSG(ranking, "PM must be in 0 or 1. (PM必须是0或1。)");
static const char* const msg_CV_dim = ORV_MSG(ranking, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(ranking, ORV_TEXT_CV_ROWS);

namespace {

// len(Mask.shape) == 1 and Mask.shape[0] == Nind
bool mask_fits(PyObject* Mask, npy_intp Nind) {
    return shape_len(Mask) == 1 && shape_at(Mask, 0) == Nind;
}

// An SP of NaN passes the range tests and makes every coefficient of the polynomial whose
// root gives the geometric table NaN. NumPy's root finder refuses such a polynomial as soon
// as it has a companion matrix (two or more coefficients: LinAlgError, raised here as NumPy
// words it, without building the Nind x Nind matrix); with fewer it finds no root at all, and
// taking the first one fails as NumPy fails it.
[[noreturn]] void no_root(npy_intp Nind) {
    if (Nind >= 2) {
        Ref linalg = module_named("numpy.linalg");
        Ref error = own(PyObject_GetAttrString(linalg.get(), "LinAlgError"));
        fail_as(error.get(), "Array must not contain infs or NaNs");
    }
    Ref np = numpy();
    Ref c = own(PyObject_CallMethod(np.get(), "full", "(nd)", Nind, std::nan("")));
    Ref X = own(PyObject_CallMethod(np.get(), "roots", "(O)", c.get()));
    // X is empty: taking its first root raises the host's IndexError
    own(PySequence_GetItem(X.get(), 0));
    throw_py();
}

}  // namespace

static PyObject* ranking(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None, *RM = nullptr, *SP = nullptr,
                    *Mask = Py_None;
    static const char* const names[] = {"ObjV", "CV", "maxormins", "RM", "SP", "Mask", nullptr};
    parse(args, kwargs, "O|OOOOO:ranking", names, &ObjV, &CV, &maxormins, &RM, &SP, &Mask);
    Ref rmDefault, spDefault;
    if (!RM) {
        rmDefault = py_int(0);
        RM = rmDefault.get();
    }
    if (!SP) {
        spDefault = py_int(2);
        SP = spDefault.get();
    }

    // the working column: a private float64 copy of ObjV, or the direction product; its own
    // rows are the number of individuals from here on
    if (!fitness::is_column(ObjV)) fail(msg_ObjV);
    Ref work = fitness::float_copy(ObjV);
    if (maxormins != Py_None) {
        if (!fitness::is_single(maxormins)) fail(msg_maxormins);
        work = fitness::direction_product(maxormins, work, msg_maxormins);
    }
    const npy_intp Nind = fitness::rows(work);

    // the fitness table: Mask itself, or a linear or geometric table of Nind doubles
    Buffer<double> RFun;
    if (Mask != Py_None) {
        if (!mask_fits(Mask, Nind)) fail(msg_Mask);
    } else if (compare_int(RM, 0, Py_EQ)) {
        if (compare_int(SP, 1, Py_LT) || compare_int(SP, 2, Py_GT)) fail(msg_SP_linear);
        RFun = table<double>(Nind, "the fitness table");
        ranking_k::linear_table(RFun.get(), Nind, as_double(SP));
    } else if (compare_int(RM, 1, Py_EQ)) {
        if (compare_int(SP, 1, Py_LT) || compare_int(SP, Nind - 2, Py_GT)) fail(msg_SP_nonlinear);
        const double sp = as_double(SP);
        if (std::isnan(sp)) no_root(Nind);
        RFun = table<double>(Nind, "the fitness table");
        ranking_k::nonlinear_table(RFun.get(), Nind, sp);
    } else {
        fail(msg_RM);
    }

    View<double> cv;
    if (CV != Py_None) {
        fitness::check_CV(CV, Nind, msg_CV_dim, msg_CV_rows);
        cv = take<double>(CV, {kAny, kAny}, msg_CV_dim);
    }
    // still the Nind x 1 column the table was made for
    View<double> column = take<double>(work.get(), {Nind, 1}, msg_maxormins);
    if (cv) fitness::penalize(column, cv, msg_CV_rows);

    const npy_intp n = column.dim(0);
    Buffer<uint64_t> order = table<uint64_t>(ranking_k::sort_scratch(n), "the ranking order");
    Buffer<int64_t> first = table<int64_t>(n, "the group positions");
    ranking_k::group_positions(column.data(), n, first.get(), order.get());

    if (Mask == Py_None) {
        View<double> FitnV = result<double>({n, 1});
        double* f = FitnV.data();
        for (npy_intp i = 0; i < n; ++i) f[i] = RFun[first[i]];
        return FitnV.release();
    }
    // Mask[first], in Mask's own type, as one column
    View<int64_t> idx = result<int64_t>({n});
    int64_t* p = idx.data();
    for (npy_intp i = 0; i < n; ++i) p[i] = first[i];
    Ref taken = own(PyObject_GetItem(Mask, idx.get()));
    return own(PyObject_CallMethod(taken.get(), "reshape", "nn", n, npy_intp{1})).release();
}

PyDoc_STRVAR(
    ranking_doc,
    "ranking : function - 基于等级划分的适应度分配函数\n"
    "\n"
    "描述:\n"
    "    该函数根据目标函数值对个体进行排序，并按所处的位置分配适应度。\n"
    "    支持两种排序方式: 线性排序(RM = 0)和非线性排序(RM = 1)。\n"
    "    线性排序时，适应度从最差个体的2-SP均匀地上升到最优个体的SP；\n"
    "    非线性排序时，适应度按几何级数上升，最优个体得到SP，全部适应度之和等于种群规模。\n"
    "    也可以通过Mask直接给出各位置的适应度。\n"
    "    本函数遵循\"最小化目标\"的约定，即目标函数值越大，得到的适应度越小；\n"
    "    线性排序且SP为2时，最差个体的适应度为0。\n"
    "    目标函数值相等的个体得到相同的适应度，即它们所占位置中最差位置的适应度。\n"
    "    当给出CV时，违反约束的个体的目标函数值先被修改为该列的最大值加上其违反约束程度之和，\n"
    "    使得所有可行个体都排在不可行个体之前。\n"
    "\n"
    "语法:\n"
    "    FitnV = ranking(ObjV)\n"
    "    FitnV = ranking(ObjV, CV)\n"
    "    FitnV = ranking(ObjV, CV, maxormins)\n"
    "    FitnV = ranking(ObjV, CV, maxormins, RM)\n"
    "    FitnV = ranking(ObjV, CV, maxormins, RM, SP)\n"
    "    FitnV = ranking(ObjV, CV, maxormins, RM, SP, Mask)\n"
    "\n"
    "输入参数:\n" ORV_DOC_OBJV_CV_MAXORMINS
    "\n"
    "    RM        : int - (可选参数)排序方式，0为线性排序，1为非线性排序，缺省为0。\n"
    "\n"
    "    SP        : float - (可选参数)选择压力，缺省为2。\n"
    "                线性排序时SP必须在[1,2]范围内；非线性排序时SP必须在[1,Nind-2]范围内。\n"
    "\n"
    "    Mask      : array - (可选参数)长度等于种群规模的一维数组，从最差位置到最优位置\n"
    "                依次给出各位置的适应度。给出Mask时忽略RM和SP。\n"
    "\n"
    "输出参数:\n"
    "    FitnV     : array - 种群个体的适应度列向量(n行1列)，适应度越大越好。\n"
    "                给出Mask时其元素类型与Mask相同，否则为float64。\n"
    "\n"
    "例如:\n"
    "    ObjV = np.array([[1], [2], [3], [4], [5]])\n"
    "    Mask = np.array([1, 3, 5, 7, 9])\n"
    "    ranking(ObjV, None, None, 0, 2, Mask)得到[[9], [7], [5], [3], [1]]。\n"
    "\n"
    "参考文献:\n"
    "    [1] Baker J E. Adaptive selection methods for genetic algorithms[C]. Proceedings of the\n"
    "        First International Conference on Genetic Algorithms and their Applications, 1985: "
    "101-111.\n"
    "    [2] Michalewicz Z. Genetic Algorithms + Data Structures = Evolution Programs[M].\n"
    "        Springer, 1992.\n"
    "\n"
    "Core version: 2.7");

PUNISH_EXPORT_MODIFYOBJV

ORV_SINGLE_MODULE(ranking, ranking_doc, exec_numpy)
