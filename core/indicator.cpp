// indicator: quality indicators of an obtained front (GD, IGD, Spacing, HV) and the classes of
// the exact hypervolume (HyperVolume, Node, MultiList).
#include "support/orvalin.hpp"
#include "indicator_hypervolume.hpp"
#include "front/quality.hpp"
#include "_gapmatrix.hpp"
#include "_matcore.hpp"
#include "_indicator.hpp"

#include <cmath>
#include <cstdint>

using namespace orv;

// the texts GD and IGD share
#define ORV_TEXT_DISTANCE_COLUMNS "ObjV and PF disagree. (ObjV和PF的列数必须相同。)"
#define ORV_TEXT_DISTANCE_MATRIX                                                                   \
    "ObjV and PF must be C-contiguous float64 matrices with 2 dimensions. "                        \
    "(ObjV和PF必须是C连续存储的二维float64类型Numpy ndarray矩阵。)"

static const char* const msg_GD_Parallel = ORV_MSG(indicator.GD, ORV_TEXT_PARALLEL);
static const char* const msg_GD_columns = ORV_MSG(indicator.GD, ORV_TEXT_DISTANCE_COLUMNS);
static const char* const msg_GD_matrix = ORV_MSG(indicator.GD, ORV_TEXT_DISTANCE_MATRIX);
static const char* const msg_IGD_Parallel = ORV_MSG(indicator.IGD, ORV_TEXT_PARALLEL);
static const char* const msg_IGD_columns = ORV_MSG(indicator.IGD, ORV_TEXT_DISTANCE_COLUMNS);
static const char* const msg_IGD_matrix = ORV_MSG(indicator.IGD, ORV_TEXT_DISTANCE_MATRIX);
static const char* const msg_HV_Parallel = ORV_MSG(indicator.HV, ORV_TEXT_PARALLEL);
static const char* const msg_HV_PF =
    ORV_MSG(indicator.HV, "PF must be a matrix and has the same number of columns as ObjV which "
        "is more than 0. (PF必须是一个列数至少为1的矩阵且拥有和ObjV一样的列数。)");
static const char* const msg_HV_PF_matrix =
    ORV_MSG(indicator.HV, "PF must be a C-contiguous float64 matrix. "
        "(PF必须是C连续存储的float64类型Numpy ndarray矩阵。)");
static const char* const msg_HV_PF_rows =
    ORV_MSG(indicator.HV, "PF must have at least one row. (PF至少要有一行。)");
static const char* const msg_Spacing_Parallel = ORV_MSG(indicator.Spacing, ORV_TEXT_PARALLEL);
static const char* const msg_Spacing_matrix =
    ORV_MSG(indicator.Spacing, "ObjV must be a C-contiguous float64 matrix with 2 dimensions. "
        "(ObjV必须是C连续存储的二维float64类型Numpy ndarray矩阵。)");

// ------------------------------------------------------------------ GD, IGD

namespace {

struct Pair {
    View<double> ObjV, PF;
};

// The checks GD and IGD share, in order: the column counts of the two shapes equal as the host
// compares them, each array a C-contiguous float64 matrix read in place, and the matrices'
// columns equal once taken. Returns the two matrices.
Pair distance_args(PyObject* ObjV, PyObject* PF, const char* msg_columns, const char* msg_matrix) {
    // The column counts are compared on the raw shapes before either array is converted, so a
    // column mismatch is reported with msg_columns even when an array would also fail the float64
    // matrix check.
    Ref so = shape_of(ObjV);
    Ref n = own(PySequence_GetItem(so.get(), 0));
    Ref co = own(PySequence_GetItem(so.get(), 1));
    Ref sp = shape_of(PF);
    Ref p = own(PySequence_GetItem(sp.get(), 0));
    Ref cp = own(PySequence_GetItem(sp.get(), 1));
    // rich_compare uses the host's == on the shape entries, so the check works whatever integer
    // type the shape holds.
    if (!rich_compare(co.get(), cp.get(), Py_EQ)) fail(msg_columns);
    View<double> O = quality::in_place(ObjV, "ObjV", msg_matrix);
    View<double> P = quality::in_place(PF, "PF", msg_matrix);
    // The views are compared again after conversion, so the column check also holds for the
    // dimensions the views actually report.
    if (P.dim(1) != O.dim(1)) fail(msg_columns);
    return {std::move(O), std::move(P)};
}

// The nearest distance from every row of X to the rows of Y.
Buffer<double> nearest(const View<double>& X, const View<double>& Y, Mode mode) {
    // Holds one distance per row of X; row i of X pairs with entry i of d.
    Buffer<double> d = table<double>(static_cast<size_t>(X.dim(0)), "the nearest distances");
    // The column count of X is passed as the shared width of both matrices, which distance_args
    // has checked against Y.
    gapmatrix_k::nearest_eu(X.data(), Y.data(), d.get(), X.dim(0), Y.dim(0), X.dim(1), mode);
    return d;
}

}  // namespace

static PyObject* GD(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:GD", names, &ObjV, &PF, &params2, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_GD_Parallel);
    Pair a = distance_args(ObjV, PF, msg_GD_columns, msg_GD_matrix);
    const npy_intp N = a.ObjV.dim(0);
    // With rows in ObjV but none in PF, no nearest distance exists, so the result is NaN. With N
    // == 0 the code goes on, and the final division by the Python int 0 raises the host's
    // ZeroDivisionError.
    if (N > 0 && a.PF.dim(0) == 0) return PyFloat_FromDouble(NAN);  // no point to be near
    Buffer<double> d = nearest(a.ObjV, a.PF, mode);
    // Per GD_doc, the norm of the nearest distances divided by N. For example, distances 3 and 4
    // give norm 5, and 5 / 2 = 2.5.
    Ref norm = py_float(matcore::v_norm(d.get(), N));
    Ref count = py_int(N);
    // The division is done with host number objects, so the quotient has the type the host gives a
    // float divided by an int.
    return own(PyNumber_TrueDivide(norm.get(), count.get())).release();
}

static PyObject* IGD(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:IGD", names, &ObjV, &PF, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_IGD_Parallel);
    Pair a = distance_args(ObjV, PF, msg_IGD_columns, msg_IGD_matrix);
    const npy_intp P = a.PF.dim(0);
    // This mirrors GD: PF rows with no ObjV row to reach give NaN.
    if (P > 0 && a.ObjV.dim(0) == 0) return PyFloat_FromDouble(NAN);  // no point to be near
    // The roles are swapped relative to GD: each PF row looks for its nearest ObjV row.
    Buffer<double> e = nearest(a.PF, a.ObjV, mode);
    // Mean of the P distances. For example, distances 1, 2 and 3 give 2.
    return PyFloat_FromDouble(matcore::cal_mean(e.get(), P));
}

// ------------------------------------------------------------------ Spacing

static PyObject* Spacing(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *params1 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "params1", "Parallel", nullptr};
    parse(args, kwargs, "O|OO:Spacing", names, &ObjV, &params1, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_Spacing_Parallel);
    // The row count is read from the shape before ObjV is validated. The same host object is
    // reused below as the divisor and as the N×N shape.
    Ref Nind = own(PySequence_GetItem(shape_of(ObjV).get(), 0));
    Ref np = numpy();
    Ref shape = own(PyTuple_Pack(2, Nind.get(), Nind.get()));
    // numpy.empty creates the N×N distance matrix. Every entry is written by the kernel before it
    // is read.
    Ref empty = own(PyObject_CallMethod(np.get(), "empty", "(O)", shape.get()));
    shape_at(ObjV, 1);
    const View<double> X = quality::in_place(ObjV, "ObjV", msg_Spacing_matrix);
    // The new array is taken as a writable view of dimensions X.dim(0) by X.dim(0), which matches
    // the Nind used for its shape.
    View<double> Distance = adopt<double>(std::move(empty), {X.dim(0), X.dim(0)},
                                          "array creation failed");
    // Fills the pairwise distances among X's rows and sets the diagonal to infinity, so a point's
    // distance to itself never becomes its row minimum.
    indicator_k::_gapmatrix_ci_self_and_set_eye_to_inf(X.data(), Distance.data(), X.dim(0),
                                                       X.dim(1), mode);
    Ref one = py_int(1);
    // numpy.min along axis 1 gives, for each point, its distance to the nearest other point.
    Ref m = own(PyObject_CallMethod(np.get(), "min", "(OO)", Distance.get(), one.get()));
    Ref v = own(PyObject_CallMethod(np.get(), "var", "(O)", m.get()));
    Ref scaled = own(PyNumber_Multiply(v.get(), Nind.get()));
    Ref less = own(PyNumber_Subtract(Nind.get(), one.get()));
    // numpy.var divides by N, and multiplying by N / (N - 1) turns this into the variance with
    // divisor N - 1. For example, minima 1 and 3 give var 1, then 1 * 2 / 1 = 2, and the result is
    // sqrt(2) ≈ 1.414.
    Ref ratio = own(PyNumber_TrueDivide(scaled.get(), less.get()));
    return own(PyObject_CallMethod(np.get(), "sqrt", "(O)", ratio.get())).release();
}

// ------------------------------------------------------------------ HV

namespace {

// The number of uniform samples the estimator draws for fronts of four or more objectives.
constexpr int64_t kSampleNum = 100000;
constexpr double kMaxValue = 1.0;

double monte_carlo(const View<double>& front, uint32_t randDelta, Mode mode) {
    const int64_t K = front.dim(0), M = front.dim(1);
    const size_t S = static_cast<size_t>(kSampleNum);
    // The scratch space _cal_hv_monte works in: S×M samples, a per-column box bound, a copy of the
    // front with its sort order, and a counter for each of the kernel's blocks. All of it is
    // handed over as one MonteScratch.
    Buffer<double> Samples = table<double>(S * static_cast<size_t>(M), "the samples");
    Buffer<double> fmins = table<double>(static_cast<size_t>(M), "the sampling box");
    Buffer<double> points = table<double>(static_cast<size_t>(K * M), "the sorted front");
    Buffer<int64_t> order = table<int64_t>(static_cast<size_t>(K), "the sorted front");
    Buffer<int64_t> counts = table<int64_t>(indicator_k::kBlocks, "the samples left");
    const indicator_k::MonteScratch w{Samples.get(), fmins.get(), points.get(), order.get(),
                                      counts.get()};
    return indicator_k::_cal_hv_monte(front.data(), K, M, kSampleNum, kMaxValue, randDelta, mode,
                                      w);
}

}  // namespace

// Takes the module as its first argument because hypervolume::exact reaches the module's state and
// classes through it.
static PyObject* HV(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *PF = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "PF", "Parallel", nullptr};
    parse(args, kwargs, "O|OO:HV", names, &ObjV, &PF, &Parallel);
    const Mode mode = parallel_mode(Parallel, msg_HV_Parallel);
    // Without PF, ObjV is its own reference front.
    if (PF == Py_None) PF = ObjV;
    // The shape checks come before any conversion: PF must be 2-D with the same number of columns
    // as ObjV, and that number must be positive.
    if (shape_len(PF) != 2) fail(msg_HV_PF);
    Ref pcols = own(PySequence_GetItem(shape_of(PF).get(), 1));
    Ref ocols = own(PySequence_GetItem(shape_of(ObjV).get(), 1));
    if (!rich_compare(pcols.get(), ocols.get(), Py_EQ)) fail(msg_HV_PF);
    Ref zero = py_int(0);
    if (!rich_compare(pcols.get(), zero.get(), Py_GT)) fail(msg_HV_PF);

    // a private float64 copy of ObjV; PF is read in place
    View<double> X = take_copy<double>(ObjV);
    if (X.ndim() != 2) ndim_error(2, X.ndim());
    const View<double> P = quality::in_place(PF, "PF", msg_HV_PF_matrix);
    const int64_t N = X.dim(0), M = X.dim(1);
    // An empty ObjV gives 0 before PF's row count is checked, so an empty PF is only rejected when
    // there are points to measure.
    if (N == 0) return PyFloat_FromDouble(0.0);  // nothing to measure, whatever PF holds
    if (P.dim(0) < 1) fail(msg_HV_PF_rows);
    if (P.dim(1) != M) fail(msg_HV_PF);
    c_int(N);
    c_int(M);

    // Each flag starts at 1, meaning the row is kept. _standard_ObjV clears the flag of any row it
    // drops, which per HV_doc are the rows with a normalised value above 1.
    Buffer<int32_t> flags = table<int32_t>(static_cast<size_t>(N), "the kept rows");
    Buffer<double> fmins = table<double>(static_cast<size_t>(M), "the normalisation bounds");
    Buffer<double> fmaxs = table<double>(static_cast<size_t>(M), "the normalisation bounds");
    for (int64_t i = 0; i < N; ++i) flags[i] = 1;
    indicator_k::_standard_ObjV(X.data(), N, M, P.data(), P.dim(0), flags.get(), fmins.get(),
                                fmaxs.get(), mode);
    int64_t K = 0;
    for (int64_t i = 0; i < N; ++i) K += flags[i] == 1;
    // When every row is dropped, nothing remains inside the reference box and the volume is 0.
    if (K == 0) return PyFloat_FromDouble(0.0);
    View<double> front = result<double>({K, M});
    {
        const double* x = X.data();
        double* f = front.data();
        // Copies the kept rows into front, packed in their original order.
        for (int64_t i = 0; i < N; ++i)
            if (flags[i] == 1) {
                for (int64_t j = 0; j < M; ++j) f[j] = x[i * M + j];
                f += M;
            }
    }
    // Four or more objectives use the Monte Carlo estimate with a fresh randDelta. One to three
    // objectives use the exact sweep.
    if (M >= 4) {
        const uint32_t randDelta = draw_randDelta();
        return PyFloat_FromDouble(monte_carlo(front, randDelta, mode));
    }
    return PyFloat_FromDouble(hypervolume::exact(module, front, mode));
}

PyDoc_STRVAR(GD_doc,
             "GD : function - 世代距离评价指标(Generational Distance)\n"
             "\n"
             "语法:\n"
             "    gd = GD(ObjV, PF)\n"
             "    gd = GD(ObjV, PF, params2, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算种群目标函数值ObjV到参考前沿PF的世代距离：ObjV每一行到PF中最近点的欧氏距离\n"
             "    的平方和开方后除以ObjV的行数。它是收敛性指标，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    PF       : array - P行M列的参考前沿(如真实帕累托前沿)，要求同上。\n"
             "\n"
             "    params2  : 无用参数，仅占位。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    gd       : float - 世代距离。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(IGD_doc,
             "IGD : function - 反转世代距离评价指标(Inverted Generational Distance)\n"
             "\n"
             "语法:\n"
             "    igd = IGD(ObjV, PF)\n"
             "    igd = IGD(ObjV, PF, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算参考前沿PF中每个点到ObjV中最近点的欧氏距离的平均值。它是综合性指标，\n"
             "    同时反映收敛性和分布性，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    PF       : array - P行M列的参考前沿(如真实帕累托前沿)，要求同上。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    igd      : float - 反转世代距离。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(HV_doc,
             "HV : function - 超体积评价指标(Hypervolume)\n"
             "\n"
             "描述:\n"
             "    计算种群目标函数值ObjV相对于参考前沿PF的超体积，越大越好。先以\n"
             "    min(0, ObjV各列最小值)为下界、1.1倍PF各列最大值为上界对ObjV归一化，并舍去归一化后\n"
             "    有大于1的值的点，再以各维均为1的点为参考点计算超体积：目标数不超过3时按改进的\n"
             "    维度扫描法(Fonseca等人的HV算法)精确计算(单精度)；目标数达到4及以上时用100000个\n"
             "    均匀样本的蒙特卡洛方法估计。ObjV的各行应互不支配，此处不作检查。\n"
             "\n"
             "语法:\n"
             "    hv = HV(ObjV)\n"
             "    hv = HV(ObjV, PF)\n"
             "    hv = HV(ObjV, PF, Parallel)\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(最小化)，任意数值类型。\n"
             "\n"
             "    PF       : array - 至少一行、M列的参考前沿(C连续的float64类型Numpy ndarray)，\n"
             "                       缺省或为None时取ObjV本身。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    hv       : float - 超体积。\n"
             "\n"
             "Core version: 2.7");

PyDoc_STRVAR(Spacing_doc,
             "Spacing : function - 分布性评价指标(Spacing)\n"
             "\n"
             "语法:\n"
             "    spacing = Spacing(ObjV)\n"
             "    spacing = Spacing(ObjV, params1, Parallel)\n"
             "\n"
             "描述:\n"
             "    计算ObjV中每个点到其他点的最小曼哈顿距离，返回这些距离以N-1为除数的标准差。\n"
             "    它是分布性指标，越小越好。\n"
             "\n"
             "输入参数:\n"
             "    ObjV     : array - N行M列的目标函数值矩阵(C连续的float64类型Numpy ndarray)。\n"
             "\n"
             "    params1  : 无用参数，仅占位。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    spacing  : numpy.float64 - 分布性指标值。\n"
             "\n"
             "Core version: 2.7");

// The four module-level functions, bound by exec_indicator; the sentinel entry ends the table.
static PyMethodDef indicator_methods[] = {
    ORV_FUNCTION("GD", GD, GD_doc), ORV_FUNCTION("IGD", IGD, IGD_doc),
    ORV_FUNCTION("HV", HV, HV_doc), ORV_FUNCTION("Spacing", Spacing, Spacing_doc),
    {nullptr, nullptr, 0, nullptr}};

// The module body: sys and np, the four functions, then the three classes. The functions are
// bound here, after sys and np, as the module body binds them.
static int exec_indicator(PyObject* module) {
    // sys and numpy are bound before the functions and classes, and each failure stops the module
    // body with -1.
    if (!import_as(module, "sys", "sys")) return -1;
    if (exec_numpy(module) < 0) return -1;
    if (PyModule_AddFunctions(module, indicator_methods) < 0) return -1;
    // A null result from guarded marks a failure of install, which creates the HyperVolume, Node
    // and MultiList classes and fills the module state.
    PyObject* done = guarded([&]() -> PyObject* {
        hypervolume::install(module);
        return Py_None;
    });
    return done ? 0 : -1;
}

// Declares the indicator module with exec_indicator as its body and hypervolume::State as its
// per-module state.
ORV_STATE_MODULE(indicator, nullptr, exec_indicator, hypervolume::State)
