// belljolt: Gaussian mutation of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_belljolt.hpp"

#include <cstdint>

using namespace orv;

// One text per broken rule; Pm's texts come as a set, so pm_rule can report each of its own
// checks.
static const char* const msg_Encoding = ORV_MSG(belljolt, ORV_TEXT_ENCODING_RI);
static const char* const msg_Parallel = ORV_MSG(belljolt, ORV_TEXT_PARALLEL);
static const char* const msg_FixType = ORV_MSG(belljolt, ORV_TEXT_FIXTYPE);
static const char* const msg_FieldDR = ORV_MSG(belljolt, ORV_TEXT_FIELDDR_NDARRAY);
static const char* const msg_OldChrom = ORV_MSG(belljolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_FieldDR_rows = ORV_MSG(belljolt, ORV_TEXT_FIELDDR_3ROWS);
static const char* const msg_FieldDR_cols = ORV_MSG(belljolt, ORV_TEXT_FIELDDR_DISAGREE);
static const mutation::VectorTexts msgs_Pm = ORV_PM_TEXTS(belljolt);
static const char* const msg_Sigma3_value =
    ORV_MSG(belljolt, "Sigma3 must not be smaller than 0 when it is a scalar. "
        "(当输入参数Sigma3是个标量时，它必须不小于0。)");
static const char* const msg_Sigma3 =
    ORV_MSG(belljolt, "Sigma3 illegal. (输入参数Sigma3不合法，详见belljolt帮助文档。)");
static const char* const msg_Sigma3_elements =
    ORV_MSG(belljolt, "All elements of Sigma3 must not be smaller than 0 when it is a array. "
        "(当输入参数Sigma3是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)");

namespace {

// Middle * 1 as a C int.
int32_t middle(PyObject* mid) {
    Ref one = py_int(1);
    Ref m = own(PyNumber_Multiply(mid, one.get()));
    return native_int(m.get());
}

}  // namespace

// Checks run on the arguments as given, then private copies are taken, then the sizes are checked
// again on those copies before the kernel, since conversions may run caller code.
static PyObject* belljolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *Sigma3 = Py_False,
                                                 *Middle = Py_False, *FixType = Py_None,
                                                 *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "Pm", "Sigma3",
                                        "Middle",   "FixType",  "Parallel", nullptr};
    parse(args, kwargs, "OOO|OOOOO:belljolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &Sigma3, &Middle, &FixType, &Parallel);

    // the encoding, Parallel, FixType, the decoding matrix's type
    if (mutation::differs(Encoding, "RI")) fail(msg_Encoding);
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // Per the docstring, None means 1; values 1 to 4 select truncation, cyclic, reflective or
    // random repair.
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);
    if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);

    // the population's shape (a matrix), then the decoding matrix's
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // The column count every per-gene length check below is measured against.
    const int Lind = static_cast<int>(shape.cols);
    const Shape2 field = shape2(FieldDR);
    // FieldDR must have exactly three rows: lower bounds, upper bounds and variable kinds, read as
    // rows 0, 1 and 2 further down.
    if (field.rows != 3) fail(msg_FieldDR_rows);
    if (field.cols != Lind) fail(msg_FieldDR_cols);

    // the per-gene probabilities; Middle, not checked
    View<double> pm = mutation::pm_rule(Pm, Lind, msgs_Pm);
    // None is replaced so that the later multiplication by one yields 0, the original-value
    // centre.
    if (Middle == Py_None) Middle = Py_False;

    // the form of Sigma3 (0 bool, 1 scalar, 2 array)
    if (Sigma3 == Py_None) Sigma3 = Py_False;
    int Type;
    // Booleans are tested first because Python's bool is an int subclass, so True and False would
    // otherwise pass as scalars.
    if (PyBool_Check(Sigma3)) {
        Type = 0;
    } else if (is_number(Sigma3)) {
        // Zero is allowed; only a negative scalar is rejected.
        if (below(Sigma3, 0)) fail(msg_Sigma3_value);
        Type = 1;
    } else if (PyArray_Check(Sigma3)) {
        auto* a = reinterpret_cast<PyArrayObject*>(Sigma3);
        // A multi-dimensional array or one of the wrong length gets the general Sigma3 text.
        if (PyArray_NDIM(a) != 1 || PyArray_DIM(a, 0) != Lind) fail(msg_Sigma3);
        if (mutation::any_below_zero(Sigma3)) fail(msg_Sigma3_elements);
        Type = 2;
    } else {
        fail(msg_Sigma3);
    }

    // the working population; the seed; private copies of the bounds and kinds
    View<double> Chrom = prepared<double>(OldChrom);
    const uint32_t randDelta = draw_randDelta();
    // Copies, so the kernel can work on the bounds and kinds without touching the caller's
    // FieldDR; the kinds are read as int32.
    View<double> lbs = row_copy<double>(FieldDR, 0);
    View<double> ubs = row_copy<double>(FieldDR, 1);
    View<int32_t> varTypes = row_copy<int32_t>(FieldDR, 2);

    // Middle as a C int (after the seed), Sigma3 as the kernel takes it: a double at full
    // precision, or a private copy the kernel turns into deviations
    const int32_t mid = middle(Middle);
    // Stays zero unless Sigma3 is a scalar; only the Type 1 kernel reads it.
    double sigma3 = 0.0;
    View<double> sigmas;
    if (Type == 1) sigma3 = as_double(Sigma3);
    if (Type == 2) sigmas = take_copy<double>(Sigma3);

    // No Python code runs from here on: the agreements again, on the buffers as they are now.
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    // The sizes as they are now, which may differ from the earlier shape if caller code changed
    // the array.
    const npy_intp N = Chrom.dim(0), L = Chrom.dim(1);
    // Each bound row and the kinds must still hold L entries; for example, a 3 x 4 FieldDR against
    // a 10 x 4 population passes.
    if (!lbs.has({L}) || !ubs.has({L}) || !varTypes.has({L})) fail(msg_FieldDR_cols);
    if (!pm.has({L})) fail(msgs_Pm.length);
    // Only the array form has a vector to check again.
    if (Type == 2 && !sigmas.has({L})) fail(msg_Sigma3);

    // the result and the kernel
    View<double> NewChrom = result<double>({N, L});
    // The kernel records failures in status instead of raising; raise_if_failed turns a recorded
    // failure into a Python exception after the kernel returns.
    Status status;
    // Type 0 gives the kernel true for the distance-to-the-nearer-bound rule and false for one
    // sixth of the width.
    if (Type == 0)
        belljolt_k::_belljolt_bool(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                                   NewChrom.data(), pm.data(), Sigma3 == Py_True, mid,
                                   fixType, randDelta, mode, status);
    else if (Type == 1)
        belljolt_k::_belljolt_scalar(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                     varTypes.data(), NewChrom.data(), pm.data(), sigma3, mid,
                                     fixType, randDelta, mode, status);
    else
        belljolt_k::_belljolt_array(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                    varTypes.data(), NewChrom.data(), pm.data(), sigmas.data(),
                                    mid, fixType, randDelta, mode, status);
    raise_if_failed(status);

    // an int32 copy when no variable is real
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    belljolt_doc,
    "belljolt : function - 高斯变异算子(Gaussian mutation)\n"
    "\n"
    "描述:\n"
    "    实整数编码('RI')种群的高斯变异算子。每个基因按各自的变异概率独立地决定是否变异；\n"
    "    变异的基因变为 中心 + σ * z，z为标准正态分布随机数。\n"
    "    σ由Sigma3决定:\n"
    "    - Sigma3为数或数组时，σ = Sigma3 / 3(离散变量为(Sigma3 + 0.499999) / 3)，\n"
    "      即Sigma3为3倍标准差；\n"
    "    - Sigma3为True时，σ为基因原来的值到较近边界的距离的1/3；\n"
    "    - Sigma3为False时，σ为变量范围宽度的1/6。\n"
    "    然后所有基因(无论是否变异)都按FixType把超出范围的值修复回范围内，离散变量的基因\n"
    "    再四舍五入取整(离散变量的边界先向两侧各放宽0.499999)。上下界相等的连续变量的基因\n"
    "    直接取其下界。\n"
    "\n"
    "语法:\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3)\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle)\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle, FixType)\n"
    "    NewChrom = belljolt(Encoding, OldChrom, FieldDR, Pm, Sigma3, Middle, FixType, Parallel)\n"
    "\n"
    "输入参数:\n"
    ORV_DOC_MUT_RI_ARGS
    "\n"
    "    Sigma3   : bool  - (可选参数)True或False，含义见上文；\n"
    "               float - 或者为不小于0的数，所有基因共用；\n"
    "               array - 或者为长度等于染色体长度、元素不小于0的一维数组，分别给出各基因的\n"
    "                       Sigma3。\n"
    "                       缺省或为None时为False。\n"
    "\n"
    "    Middle   : bool  - (可选参数)正态分布的中心:\n"
    "                       False: 基因原来的值；\n"
    "                       True: 0.5 * (ub - lb)，即从0量起的半个范围宽度，并非范围的中点。\n"
    "                       该参数乘以1再转换为整数，等于1时为True；缺省或为None时为False。\n"
    "\n"
    "    FixType  : int   - (可选参数)越界修复方式，1:截断修复，2:循环修复，3:往复修复，\n"
    "                       4:随机修复；缺省或为None时为1。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵。所有变量都是离散变量时为int32类型，\n"
    "                       否则为float64类型。\n"
    "\n"
    "注意:\n"
    "    1.该函数不检查上下界是否有序，也不检查OldChrom是否在范围内(超出范围的基因会被修复)，\n"
    "      建议用spawnfield生成FieldDR。\n"
    "    2.串行时以一个随机种子依次处理各个体，正态随机数的状态在个体之间延续；并行时第i个\n"
    "      个体使用自己的随机种子和正态随机数状态，因此并行结果与串行结果一般不同，但与线程数\n"
    "      无关。\n"
    "\n"
    "参考文献:\n"
    "    [1] Bäck T, Schwefel H P. An Overview of Evolutionary Algorithms for Parameter\n"
    "        Optimization. Evolutionary Computation, 1993, 1(1): 1-23.\n"
    "\n"
    "Core version: 2.7");

// Registers belljolt as a single-function module with its docstring and exec_numpy as its exec
// step.
ORV_SINGLE_MODULE(belljolt, belljolt_doc, exec_numpy)
