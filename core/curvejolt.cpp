// curvejolt: polynomial mutation of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_curvejolt.hpp"

#include <cstdint>

using namespace orv;

// Each message carries curvejolt as the function name.
static const char* const msg_Encoding = ORV_MSG(curvejolt, ORV_TEXT_ENCODING_RI);
static const char* const msg_Parallel = ORV_MSG(curvejolt, ORV_TEXT_PARALLEL);
static const char* const msg_FieldDR =
    ORV_MSG(curvejolt, "FieldDR must be a Numpy ndarray in 'curvejolt'. "
        "(译码矩阵FieldDR必须是numpy的array类型。)");
static const char* const msg_OldChrom = ORV_MSG(curvejolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_FieldDR_rows = ORV_MSG(curvejolt, ORV_TEXT_FIELDDR_3ROWS);
static const char* const msg_FieldDR_cols = ORV_MSG(curvejolt, ORV_TEXT_FIELDDR_CHROM_COLS);
static const mutation::VectorTexts msgs_Pm = ORV_PM_TEXTS(curvejolt);
// There are five DisI texts: a negative scalar, an array that is not one-dimensional, a wrong
// length, a negative element and an unsupported type. The length text is also raised by the
// recheck after the buffers are taken.
static const mutation::VectorTexts msgs_DisI = {
    ORV_MSG(curvejolt, "DisI must be or bigger than 0. (当输入参数DisI为一个数时，它必须不小于0。)"),
    ORV_MSG(curvejolt, "DisI must be a vector if DisI is an Numpy ndarray. "
        "(当DisI是Numpy ndarray类型时，DisI必须是一个一维数组。)"),
    ORV_MSG(curvejolt, "DisI must be a vector which length is equal the length of chromosome. "
        "(当DisI是Numpy ndarray一维数组时，长度必须等于染色体长度。)"),
    ORV_MSG(curvejolt, "Every element of DisI must be or bigger than 0 if DisI is an array. "
        "(当输入参数DisI是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)"),
    ORV_MSG(curvejolt, "The type of DisI must be int, float or Numpy ndarray. "
        "(输入参数DisI必须是float, int或者Numpy ndarray类型。)")};
static const char* const msg_FixType = ORV_MSG(curvejolt, ORV_TEXT_FIXTYPE);

static PyObject* curvejolt(PyObject* args, PyObject* kwargs) {
    // An omitted optional argument stays None, except Parallel, which defaults to False. params7
    // is accepted and never read.
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *DisI = Py_None,
                                                 *FixType = Py_None, *Parallel = Py_False,
                                                 *params7 = Py_None;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR",  "Pm",     "DisI",
                                        "FixType",  "Parallel", "params7", nullptr};
    // There are three required and five optional arguments. The names array must end with nullptr
    // so that keywords can be matched.
    parse(args, kwargs, "OOO|OOOOO:curvejolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &DisI, &FixType, &Parallel, &params7);

    // the encoding, Parallel, the decoding matrix's type
    if (mutation::differs(Encoding, "RI")) fail(msg_Encoding);
    // Parallel is checked before FieldDR's type, so a bad Parallel is reported first.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);

    // the population's shape (a matrix), then the decoding matrix's
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // The column count is narrowed to int, and every later length rule compares against it.
    const int Lind = static_cast<int>(shape.cols);
    const Shape2 field = shape2(FieldDR);
    // FieldDR's three rows are lower bounds, upper bounds and variable kinds, read as rows 0, 1
    // and 2 below.
    if (field.rows != 3) fail(msg_FieldDR_rows);
    if (field.cols != Lind) fail(msg_FieldDR_cols);

    // Pm, DisI, FixType
    View<double> pm = mutation::pm_rule(Pm, Lind, msgs_Pm);
    // DisI becomes one nonnegative index per gene. None gives 20.0 for each gene, so with L = 4
    // that is [20, 20, 20, 20].
    View<double> disI =
        mutation::per_gene(DisI, Lind, 20.0, mutation::Range::nonnegative, msgs_DisI);
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);

    // the working population; the seed; private copies of the bounds and kinds
    View<double> Chrom = prepared<double>(OldChrom);
    // One seed is drawn per call and handed to the kernel.
    const uint32_t randDelta = draw_randDelta();
    View<double> lbs = row_copy<double>(FieldDR, 0);
    View<double> ubs = row_copy<double>(FieldDR, 1);
    View<int32_t> varTypes = row_copy<int32_t>(FieldDR, 2);

    // No Python code runs from here on: the agreements again, on the buffers as they are now.
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const npy_intp N = Chrom.dim(0), L = Chrom.dim(1);
    if (!lbs.has({L}) || !ubs.has({L}) || !varTypes.has({L})) fail(msg_FieldDR_cols);
    if (!pm.has({L})) fail(msgs_Pm.length);
    if (!disI.has({L})) fail(msgs_DisI.length);

    // the result and the kernel, a single row spread over its genes
    View<double> NewChrom = result<double>({N, L});
    Status status;
    // A single individual uses the kernel that works gene by gene, so Parallel spreads one row's
    // genes over threads rather than rows. For example, a 1×1000 population is split across its
    // 1000 genes.
    if (N == 1)
        curvejolt_k::_curvejolt_1D(Chrom.data(), L, lbs.data(), ubs.data(), varTypes.data(),
                                   NewChrom.data(), pm.data(), disI.data(), fixType, randDelta,
                                   mode, status);
    else
        curvejolt_k::_curvejolt(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                                NewChrom.data(), pm.data(), disI.data(), fixType, randDelta, mode,
                                status);
    // A failure the kernel recorded in status is raised here as a Python exception.
    raise_if_failed(status);

    // an int32 copy when no variable is real
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    curvejolt_doc,
    "curvejolt : function - 多项式变异(Polynomial mutation)\n"
    "\n"
    "描述:\n"
    "    实整数编码('RI')种群的多项式变异算子。每个基因先按FixType修复到范围内(无论是否变异)，\n"
    "    然后按各自的变异概率独立地决定是否变异；变异的基因按多项式分布移动一步，分布指数\n"
    "    DisI越大，新值越集中在原值附近(为0时在原值与边界之间均匀分布)。\n"
    "    该步长保证范围内的值仍在范围内，因此变异后不再修复。离散变量的基因最后四舍五入取整\n"
    "    (离散变量的边界先向两侧各放宽0.499999)。上下界相等的连续变量的基因直接取其下界。\n"
    "\n"
    "语法:\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI)\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType)\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType, Parallel)\n"
    "    NewChrom = curvejolt(Encoding, OldChrom, FieldDR, Pm, DisI, FixType, Parallel, params7)\n"
    "\n"
    "输入参数:\n"
    ORV_DOC_MUT_RI_ARGS
    "\n"
    "    DisI     : float - (可选参数)分布指数，不小于0；\n"
    "               array - 或者为长度等于染色体长度、元素不小于0的一维数组，分别给出各基因的\n"
    "                       分布指数。缺省或为None时为20。\n"
    "\n"
    "    FixType  : int   - (可选参数)修复方式，1:截断修复，2:循环修复，3:往复修复，\n"
    "                       4:随机修复；缺省或为None时为1。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "                       种群只有一个个体时按变量并行，否则按个体并行。\n"
    "\n"
    "    params7  : 任意  - (可选参数)占位参数，不起作用。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵。所有变量都是离散变量时为int32类型，\n"
    "                       否则为float64类型。\n"
    "\n"
    "注意:\n"
    "    1.该函数不检查上下界是否有序，也不检查OldChrom是否在范围内(超出范围的基因先被修复)，\n"
    "      建议用spawnfield生成FieldDR。\n"
    "    2.串行时以一个随机种子依次处理各个体；并行时第i个个体(只有一个个体时为第i个变量)\n"
    "      使用自己的随机种子，因此并行结果与串行结果一般不同，但与线程数无关。\n"
    "\n"
    "参考文献:\n"
    "    [1] Deb K, Goyal M. A Combined Genetic Adaptive Search (GeneAS) for Engineering\n"
    "        Design. Computer Science and Informatics, 1996, 26(4): 30-45.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(curvejolt, curvejolt_doc, exec_numpy)
