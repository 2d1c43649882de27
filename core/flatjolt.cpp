// flatjolt: uniform mutation of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_flatjolt.hpp"

#include <cstdint>

using namespace orv;

static const char* const msg_Encoding = ORV_MSG(flatjolt, ORV_TEXT_ENCODING_RI);
static const char* const msg_Parallel = ORV_MSG(flatjolt, ORV_TEXT_PARALLEL);
static const char* const msg_FixType = ORV_MSG(flatjolt, ORV_TEXT_FIXTYPE);
static const char* const msg_FieldDR = ORV_MSG(flatjolt, ORV_TEXT_FIELDDR_NDARRAY);
static const char* const msg_FieldDR_rows =
    ORV_MSG(flatjolt, "FieldDR must be a matrix with 3 rows. (区域描述器FieldDR必须有3行。)");
static const char* const msg_FieldDR_cols =
    ORV_MSG(flatjolt, "FieldDR and OldChrom disagree. (区域描述器FieldDR的列数必须等于旧种群的列数。)");
static const mutation::VectorTexts msgs_Pm = ORV_PM_TEXTS(flatjolt);
static const char* const msg_Middle =
    ORV_MSG(flatjolt, "Middle must be None, True or False. (传入参数Middle必须是None,True或者False。)");
static const char* const msg_Alpha_value =
    ORV_MSG(flatjolt, "Alpha must not be smaller than 0 when it is a scalar. "
        "(当输入参数Alpha是个标量时，它必须不小于0。)");
static const char* const msg_Alpha =
    ORV_MSG(flatjolt, "Alpha illegal. (输入参数Alpha不合法，详见flatjolt帮助文档。)");
static const char* const msg_Alpha_elements =
    ORV_MSG(flatjolt, "All elements of Alpha must not be smaller than 0 when it is a array. "
        "(当输入参数Alpha是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)");

// Every argument is validated before any buffer is copied; the copies are then checked again
// against each other, and one of three kernels is chosen by the form of Alpha.
static PyObject* flatjolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *Alpha = Py_False,
                                                 *Middle = Py_False, *FixType = Py_None,
                                                 *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "Pm", "Alpha",
                                        "Middle",   "FixType",  "Parallel", nullptr};
    parse(args, kwargs, "OOO|OOOOO:flatjolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &Alpha, &Middle, &FixType, &Parallel);

    // the encoding, Parallel, FixType, the decoding matrix's type
    if (mutation::differs(Encoding, "RI")) fail(msg_Encoding);
    // Parallel selects serial or parallel kernels; the help text says their results generally
    // differ but do not depend on the thread count.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // FixType picks the out-of-range repair, 1 to 4 per the help text, with None giving 1.
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);
    // FieldDR must already be an ndarray here, before shape2 reads its shape below.
    if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);

    // the population's shape, then the decoding matrix's
    const Shape2 shape = shape2(OldChrom);
    // The row count goes through c_int just as the column count does; only the column count is
    // kept, as Lind, for the comparisons that follow.
    c_int(shape.rows);
    const int Lind = c_int(shape.cols);
    const Shape2 field = shape2(FieldDR);
    // FieldDR needs exactly the three rows lower bound, upper bound and variable kind, and one
    // column per gene.
    if (field.rows != 3) fail(msg_FieldDR_rows);
    if (field.cols != Lind) fail(msg_FieldDR_cols);

    // the per-gene probabilities
    View<double> pm = mutation::pm_rule(Pm, Lind, msgs_Pm);

    // Middle, a bool
    if (Middle == Py_None) Middle = Py_False;
    // Only the two bool singletons pass, so 1 or 0 given as Middle is rejected rather than
    // converted.
    if (!PyBool_Check(Middle)) fail(msg_Middle);
    // mid is 1 for True and 0 for False, and it is passed unchanged to whichever kernel runs.
    const int32_t mid = Middle == Py_True;

    // the form of Alpha (0 bool, 1 scalar, 2 array)
    if (Alpha == Py_None) Alpha = Py_False;
    // Type records Alpha's form: 0 for a bool, 1 for a scalar radius, 2 for one radius per gene.
    int Type;
    double alpha = 0.0;
    // The bool test must come first, because a Python bool is also an int and would otherwise be
    // read as the scalar radius 1 or 0.
    if (PyBool_Check(Alpha)) {
        Type = 0;
    } else if (is_number(Alpha)) {
        // Negative scalars are rejected before conversion; 0 passes and gives a zero radius.
        if (below(Alpha, 0)) fail(msg_Alpha_value);
        Ref f = own(PyNumber_Float(Alpha));
        // alpha is set only on this branch; it keeps 0.0 for the other forms, which do not read
        // it.
        alpha = PyFloat_AS_DOUBLE(f.get());
        Type = 1;
    } else if (PyArray_Check(Alpha)) {
        auto* a = reinterpret_cast<PyArrayObject*>(Alpha);
        // An array Alpha must be one-dimensional with exactly one entry per gene, e.g. length 4
        // for a population with 4 columns.
        if (PyArray_NDIM(a) != 1 || PyArray_DIM(a, 0) != Lind) fail(msg_Alpha);
        if (mutation::any_below_zero(Alpha)) fail(msg_Alpha_elements);
        Type = 2;
    } else {
        // Any other form, such as a list, is rejected here.
        fail(msg_Alpha);
    }

    // the working population; the seed; private copies of the bounds and kinds
    View<double> Chrom = prepared<double>(OldChrom);
    // One seed per call; per the help text, the serial kernel walks the individuals with it while
    // the parallel kernel gives each individual its own seed.
    const uint32_t randDelta = draw_randDelta();
    // Rows 0, 1 and 2 of FieldDR are copied as lower bounds, upper bounds and int32 variable
    // kinds, so the kernels never read the caller's FieldDR.
    View<double> lbs = row_copy<double>(FieldDR, 0);
    View<double> ubs = row_copy<double>(FieldDR, 1);
    View<int32_t> varTypes = row_copy<int32_t>(FieldDR, 2);
    // an array Alpha as a private copy, which the kernel raises for integer variables
    View<double> radii;
    // Copying an array Alpha lets the kernel add its discrete-variable allowance (0.5 per the help
    // text) without changing the caller's array.
    if (Type == 2) radii = take_copy<double>(Alpha);

    // No Python code runs from here on: the agreements again, on the buffers as they are now.
    if (Chrom.ndim() != 2) unpack_error(2, Chrom.ndim());
    const npy_intp N = Chrom.dim(0), L = Chrom.dim(1);
    // A buffer whose length changed between the first checks and these copies is caught here, e.g.
    // bounds still of length Lind against a population that now has L different from Lind.
    if (!lbs.has({L}) || !ubs.has({L}) || !varTypes.has({L})) fail(msg_FieldDR_cols);
    if (!pm.has({L})) fail(msgs_Pm.length);
    if (Type == 2 && !radii.has({L})) fail(msg_Alpha);

    // The result is always float64 with shape N by L; it may be converted to int32 only after the
    // kernel has run.
    View<double> NewChrom = result<double>({N, L});
    Status status;
    // For the bool form the kernel gets only whether Alpha was True (distance to the nearer bound)
    // or False (half the range width).
    if (Type == 0)
        flatjolt_k::_flatjolt_bool(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                                   NewChrom.data(), pm.data(), Alpha == Py_True, mid,
                                   fixType, randDelta, mode, status);
    else if (Type == 1)
        // the radius travels in single precision
        flatjolt_k::_flatjolt_scalar(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                     varTypes.data(), NewChrom.data(), pm.data(),
                                     static_cast<double>(to_single(alpha)), mid,
                                     fixType, randDelta, mode, status);
    else
        flatjolt_k::_flatjolt_array(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                    varTypes.data(), NewChrom.data(), pm.data(), radii.data(),
                                    mid, fixType, randDelta, mode, status);
    // A failure the kernel recorded in status is raised here as a Python exception, before any
    // result is returned.
    raise_if_failed(status);

    // an int32 copy when no variable is real
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    flatjolt_doc,
    "flatjolt : function - 均匀变异算子(Uniform mutation)\n"
    "\n"
    "描述:\n"
    "    实整数编码('RI')种群的均匀变异算子。每个基因按各自的变异概率独立地决定是否变异；\n"
    "    变异的基因在以某个中心为中点、以Alpha决定的半径为半宽的区间内均匀地取一个新值。\n"
    "    然后所有基因(无论是否变异)都按FixType把超出范围的值修复回范围内，离散变量的基因\n"
    "    再四舍五入取整(离散变量的边界先向两侧各放宽0.499999)。上下界相等的连续变量的基因\n"
    "    直接取其下界。\n"
    "\n"
    "语法:\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha)\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle)\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle, FixType)\n"
    "    NewChrom = flatjolt(Encoding, OldChrom, FieldDR, Pm, Alpha, Middle, FixType, Parallel)\n"
    "\n"
    "输入参数:\n"
    ORV_DOC_MUT_RI_ARGS
    "\n"
    "    Alpha    : bool  - (可选参数)变异半径:\n"
    "                       True: 基因到较近边界的距离；\n"
    "                       False: 变量范围宽度的一半。\n"
    "               float - 或者为不小于0的数，所有基因共用这个半径(以单精度传入)；\n"
    "               array - 或者为长度等于染色体长度、元素不小于0的一维数组，分别给出各基因的\n"
    "                       半径。为数或数组时，离散变量的半径再加0.5。\n"
    "                       缺省或为None时为False。\n"
    "\n"
    "    Middle   : bool  - (可选参数)变异区间的中心:\n"
    "                       False: 基因原来的值；\n"
    "                       True: 0.5 * (ub - lb)，即从0量起的半个范围宽度，并非范围的中点。\n"
    "                       缺省或为None时为False。\n"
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
    "    2.串行时以一个随机种子依次处理各个体；并行时第i个个体使用自己的随机种子，\n"
    "      因此并行结果与串行结果一般不同，但与线程数无关。\n"
    "\n"
    "参考文献:\n"
    "    [1] Michalewicz Z. Genetic Algorithms + Data Structures = Evolution Programs.\n"
    "        Springer, 1996.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(flatjolt, flatjolt_doc, exec_numpy)
