// breedjolt: breeder-GA mutation of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_breedjolt.hpp"

#include <climits>
#include <cstdint>

using namespace orv;

static const char* const msg_Encoding = ORV_MSG(breedjolt, ORV_TEXT_ENCODING_RI);
static const char* const msg_FieldDR =
    ORV_MSG(breedjolt, "FieldDR must be a Numpy ndarray in 'breedjolt'. "
        "(译码矩阵FieldDR必须是numpy的array类型。)");
static const char* const msg_Parallel = ORV_MSG(breedjolt, ORV_TEXT_PARALLEL);
static const char* const msg_OldChrom = ORV_MSG(breedjolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_FieldDR_rows = ORV_MSG(breedjolt, ORV_TEXT_FIELDDR_3ROWS);
static const char* const msg_FieldDR_cols = ORV_MSG(breedjolt, ORV_TEXT_FIELDDR_CHROM_COLS);
static const mutation::VectorTexts msgs_Pm = ORV_PM_TEXTS(breedjolt);
// Filled by position, these texts run range, vector, length, elements, type; the length entry is
// also read directly once the conversions are done.
static const mutation::VectorTexts msgs_MutShrink = {
    ORV_MSG(breedjolt, "MutShrink must be in [0, 1]. "
        "(当输入参数MutShrink为一个数时，它必须在[0, 1]之间。)"),
    ORV_MSG(breedjolt, "MutShrink must be a vector if MutShrink is an Numpy ndarray. "
        "(当MutShrink是Numpy ndarray类型时，MutShrink必须是一个一维数组。)"),
    ORV_MSG(breedjolt, "MutShrink must be a vector which length is equal the length of "
        "chromosome. (当MutShrink是Numpy ndarray一维数组时，长度必须等于染色体长度。)"),
    ORV_MSG(breedjolt, "Every element of MutShrink must be or bigger than 0 if MutShrink is an "
        "array. (当输入参数MutShrink是一个Numpy ndarray一维数组时，它的各个元素必须在[0, 1]之间。)"),
    ORV_MSG(breedjolt, "The type of MutShrink must be int, float or Numpy ndarray. "
        "(输入参数MutShrink必须是float, int或者Numpy ndarray类型。)")};
// Gradient has separate texts because gradient below validates it itself: an int32 vector with a
// rule of at least 0 for scalars and at least 1 for arrays.
static const char* const msg_Gradient_value =
    ORV_MSG(breedjolt, "Gradient must be or bigger than 0. "
        "(当输入参数Gradient为一个数时，它必须不小于0。)");
static const char* const msg_Gradient_vector =
    ORV_MSG(breedjolt, "Gradient must be a vector if Gradient is an Numpy ndarray. "
        "(当Gradient是Numpy ndarray类型时，Gradient必须是一个一维数组。)");
static const char* const msg_Gradient_length =
    ORV_MSG(breedjolt, "Gradient must be a vector which length is equal the length of "
        "chromosome. (当Gradient是Numpy ndarray一维数组时，长度必须等于染色体长度。)");
static const char* const msg_Gradient_elements =
    ORV_MSG(breedjolt, "Every element of Gradient must be or bigger than 0 if Gradient is an "
        "array. (当输入参数Gradient是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)");
static const char* const msg_Gradient_type =
    ORV_MSG(breedjolt, "The type of Gradient must be int or Numpy ndarray. "
        "(输入参数Gradient必须是int或者Numpy ndarray类型。)");
static const char* const msg_FixType = ORV_MSG(breedjolt, ORV_TEXT_FIXTYPE);

namespace {

// Allocates an n-long int32 vector with every entry set to v; gradient uses it for None and scalar
// input.
View<int32_t> filled_int(int64_t n, int32_t v) {
    View<int32_t> out = result<int32_t>({n});
    int32_t* d = out.data();
    for (int64_t j = 0; j < n; ++j) d[j] = v;
    return out;
}

// Gradient as Lind int32 term counts: None 20 each; a host int not below 0 (0 passes), which
// must fit an int32 (NumPy's OverflowError otherwise); a 1-D array of Lind, converted to int32
// (fractions toward zero), every entry at least 1.
View<int32_t> gradient(PyObject* obj, int Lind) {
    // None means 20 terms for every gene, the default the docstring gives.
    if (obj == Py_None) return filled_int(Lind, 20);
    if (is_int(obj)) {
        // The sign test runs on the original object, so a huge negative value fails here rather
        // than in the conversion.
        if (below(obj, 0)) fail(msg_Gradient_value);
        const int64_t v = saturated_int(obj);
        // A value above INT32_MAX raises OverflowError instead of being cut: 2147483647 passes,
        // 2147483648 fails.
        if (v > INT32_MAX) {
            PyErr_Format(PyExc_OverflowError, "Python integer %S out of bounds for int32", obj);
            throw_py();
        }
        return filled_int(Lind, static_cast<int32_t>(v));
    }
    // Anything that is neither an integer nor an ndarray gets the type message.
    if (!PyArray_Check(obj)) fail(msg_Gradient_type);
    auto* a = reinterpret_cast<PyArrayObject*>(obj);
    if (PyArray_NDIM(a) != 1) fail(msg_Gradient_vector);
    // The shape is checked on the array as passed; take then converts it to int32 under the same
    // length rule.
    if (PyArray_DIM(a, 0) != Lind) fail(msg_Gradient_length);
    View<int32_t> g = take<int32_t>(obj, {Lind}, msg_Gradient_length);
    // _checkG runs on the converted int32 values, so after truncation 1.7 becomes 1 and passes,
    // while 0.9 becomes 0 and fails.
    if (breedjolt_k::_checkG(g.data(), g.dim(0))) fail(msg_Gradient_elements);
    return g;
}

}  // namespace

static PyObject* breedjolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *MutShrink = Py_None,
                                                 *Gradient = Py_None, *FixType = Py_None,
                                                 *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "Pm", "MutShrink",
                                        "Gradient", "FixType",  "Parallel", nullptr};
    // Encoding, OldChrom and FieldDR are required; the five after the bar are optional and keep
    // the defaults set above.
    parse(args, kwargs, "OOO|OOOOO:breedjolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &MutShrink, &Gradient, &FixType, &Parallel);

    // the encoding, the decoding matrix's type, Parallel
    if (mutation::differs(Encoding, "RI")) fail(msg_Encoding);
    if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);
    const Mode mode = parallel_mode(Parallel, msg_Parallel);

    // the population's shape (a matrix), then the decoding matrix's
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // The column count fixes the length that every per-gene vector and FieldDR's width must match.
    const int Lind = static_cast<int>(shape.cols);
    const Shape2 field = shape2(FieldDR);
    // FieldDR must have exactly 3 rows, lb, ub and varTypes, each as wide as the chromosome.
    if (field.rows != 3) fail(msg_FieldDR_rows);
    if (field.cols != Lind) fail(msg_FieldDR_cols);

    // Pm, MutShrink, Gradient, FixType
    View<double> pm = mutation::pm_rule(Pm, Lind, msgs_Pm);
    // MutShrink defaults to 0.5 and must lie in [0, 1], as Range::unit and its texts state.
    View<double> shrink =
        mutation::per_gene(MutShrink, Lind, 0.5, mutation::Range::unit, msgs_MutShrink);
    View<int32_t> grad = gradient(Gradient, Lind);
    // FixType becomes a single int32 code for all genes; the docstring lists 1 to 4, with 1 as the
    // default.
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);

    // the working population; the seed; private copies of the bounds and kinds
    View<double> Chrom = prepared<double>(OldChrom);
    // The seed is drawn only once every argument has passed its checks.
    const uint32_t randDelta = draw_randDelta();
    // Each row is copied out separately, lb and ub as float64 and varTypes as int32, so the kernel
    // sees fixed per-gene arrays.
    View<double> lbs = row_copy<double>(FieldDR, 0);
    View<double> ubs = row_copy<double>(FieldDR, 1);
    View<int32_t> varTypes = row_copy<int32_t>(FieldDR, 2);

    // No Python code runs from here on: the agreements again, on the buffers as they are now.
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const npy_intp N = Chrom.dim(0), L = Chrom.dim(1);
    // A row copy whose length no longer matches the population reports the FieldDR width message.
    if (!lbs.has({L}) || !ubs.has({L}) || !varTypes.has({L})) fail(msg_FieldDR_cols);
    // The kernel takes raw pointers and L, so every per-gene vector must be exactly L long at this
    // point.
    if (!pm.has({L})) fail(msgs_Pm.length);
    if (!shrink.has({L})) fail(msgs_MutShrink.length);
    if (!grad.has({L})) fail(msg_Gradient_length);

    // the result and the kernel
    View<double> NewChrom = result<double>({N, L});
    Status status;
    // Per the docstring, each gene mutates with probability pm and moves up or down by S = |ub -
    // lb| * shrink times Delta, a sum of terms chosen from 1, 1/2, 1/4 and so on, up to grad
    // terms; with lb 0, ub 10, shrink 0.5 and terms 1 and 1/4 chosen, the move is 5 * 1.25 = 6.25,
    // and fixType then repairs the value.
    breedjolt_k::_breedjolt(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                            NewChrom.data(), pm.data(), shrink.data(), grad.data(),
                            fixType, randDelta, mode, status);
    // A failure recorded in status is raised here, after the kernel has returned.
    raise_if_failed(status);

    // an int32 copy when no variable is real
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    breedjolt_doc,
    "breedjolt : function - Breeder GA算法变异算子(Mutation of Breeder Genetic Algorithm)\n"
    "\n"
    "描述:\n"
    "    育种遗传算法(Breeder GA)的变异算子，适用于实整数编码('RI')的种群。每个基因按各自的\n"
    "    变异概率独立地决定是否变异；变异的基因加上或减去(各占一半概率)其变量的收缩宽度\n"
    "    S = |ub - lb| * MutShrink 乘以步长因子Delta。Delta是1, 1/2, 1/4, ...(共Gradient项)\n"
    "    中随机选取的项之和，每项被选取的概率为1/Gradient，Delta不小于最小的一项。\n"
    "    然后所有基因(无论是否变异)都按FixType把超出范围的值修复回范围内(循环修复、往复修复\n"
    "    和随机修复都以S代替范围宽度)，离散变量的基因再四舍五入取整(离散变量的边界先向两侧\n"
    "    各放宽0.499999)。S不超过1e-15的变量的基因直接取其下界。\n"
    "\n"
    "语法:\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink)\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient)\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient, FixType)\n"
    "    NewChrom = breedjolt(Encoding, OldChrom, FieldDR, Pm, MutShrink, Gradient, FixType,\n"
    "                         Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Encoding  : str   - 染色体编码方式，\n"
    "                        'BG':二进制/格雷编码；\n"
    "                        'RI':实整数编码，即实数和整数的混合编码；\n"
    "                        'P':排列编码。\n"
    "                        该函数只允许'RI'。\n"
    "\n"
    "    OldChrom  : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    FieldDR   : array - 实值编码的译码矩阵，共3行:\n"
    "                        [lb;        各变量的下界\n"
    "                         ub;        各变量的上界\n"
    "                         varTypes]  变量类型(0:continued | 1:discrete)\n"
    "                        上下界都包含在范围内，列数必须等于OldChrom的列数。\n"
    "\n"
    "    Pm        : float - (可选参数)每个基因的变异概率，在[0, 1]之间；\n"
    "                array - 或者为长度等于染色体长度的一维数组，分别给出各基因的变异概率。\n"
    "                        缺省或为None时为1/Lind(Lind为染色体长度)。\n"
    "\n"
    "    MutShrink : float - (可选参数)变异的收缩因子，在[0, 1]之间；\n"
    "                array - 或者为长度等于染色体长度的一维数组，分别给出各变量的收缩因子。\n"
    "                        缺省或为None时为0.5。\n"
    "\n"
    "    Gradient  : int   - (可选参数)步长因子的项数，不小于0(为0时步长因子为2)；\n"
    "                array - 或者为长度等于染色体长度的一维数组(转换为int32，小数部分向零\n"
    "                        截去)，各元素不小于1。\n"
    "                        缺省或为None时为20。\n"
    "\n"
    "    FixType   : int   - (可选参数)越界修复方式，1:截断修复，2:循环修复，3:往复修复，\n"
    "                        4:随机修复；缺省或为None时为1。\n"
    "\n"
    "    Parallel  : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom  : array - 变异后的种群染色体矩阵。所有变量都是离散变量时为int32类型，\n"
    "                        否则为float64类型。\n"
    "\n"
    "注意:\n"
    "    1.该函数不检查上下界是否有序，也不检查OldChrom是否在范围内(超出范围的基因会被修复)，\n"
    "      建议用spawnfield生成FieldDR。\n"
    "    2.串行时以一个随机种子依次处理各个体；并行时第i个个体使用自己的随机种子，\n"
    "      因此并行结果与串行结果一般不同，但与线程数无关。\n"
    "\n"
    "参考文献:\n"
    "    [1] Mühlenbein H, Schlierkamp-Voosen D. Predictive Models for the Breeder Genetic\n"
    "        Algorithm I. Continuous Parameter Optimization. Evolutionary Computation, 1993,\n"
    "        1(1): 25-49.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(breedjolt, breedjolt_doc, exec_numpy)
