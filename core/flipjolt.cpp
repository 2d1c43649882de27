// flipjolt: inversion mutation of real/integer, binary/Gray and permutation populations.
#include "support/orvalin.hpp"
#include "front/rearrange.hpp"
#include "_flipjolt.hpp"

#include <algorithm>
#include <cstdint>

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(flipjolt, ORV_TEXT_PARALLEL);
static const char* const msg_Encoding = ORV_MSG(flipjolt, ORV_TEXT_ENCODING_ANY);
static const char* const msg_OldChrom = ORV_MSG(flipjolt, ORV_TEXT_OLDCHROM_2D);
static const rearrange::FieldMessages msgs_FieldDR = {
    ORV_MSG(flipjolt, ORV_TEXT_FIELDDR_ARRAY), ORV_MSG(flipjolt, ORV_TEXT_FIELDDR_ROWS),
    ORV_MSG(flipjolt, ORV_TEXT_FIELDDR_COLS)};
static const rearrange::LengthMessages msgs_InvertLen = {
    ORV_MSG(flipjolt, "When InvertLen is a scalar, it must be a integer bigger than 1. "
        "(当InvertLen是一个标量时，它必须是大于1的整数。)"),
    ORV_MSG(flipjolt, "When InvertLen is a list, it must have only one element which is a "
        "integer that bigger than 1. (当InvertLen是个list列表时，它必须只包含一个元素且该元素是个大于1"
        "的整数。)"),
    ORV_MSG(flipjolt, "InvertLen illegal. (输入参数InvertLen不合法，详见help(flipjolt)帮助文档。)")};
static const char* const msg_Pm_type = ORV_MSG(flipjolt, ORV_TEXT_PM_NUMBER);
static const char* const msg_Pm_range = ORV_MSG(flipjolt, ORV_TEXT_PM_VALUE);

// Checks run in a fixed order (Parallel, Encoding, shape, FieldDR, InvertLen, Pm), then the "RI"
// path works on float64 with bounds while "BG" and "P" share an int32 path.
static PyObject* flipjolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *InvertLen = Py_None,
                                             *Parallel = Py_False, *params6 = Py_None,
                                             *params7 = Py_None;
    static const char* const names[] = {"Encoding",  "OldChrom", "FieldDR", "Pm", "InvertLen",
                                        "Parallel", "params6",  "params7", nullptr};
    parse(args, kwargs, "OOO|OOOOO:flipjolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &InvertLen, &Parallel, &params6, &params7);

    // Parallel, Encoding
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // enc decides both whether FieldDR is checked and which of the two paths below runs.
    const rearrange::Enc enc = rearrange::encoding(Encoding, msg_Encoding);

    // the shape; fewer than two genes: the caller's object itself
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // A chromosome of length 0 or 1 has no segment of two genes to reverse, so the caller's own
    // object comes back with a new reference, not a copy, and FieldDR, InvertLen and Pm are never
    // checked.
    if (shape.cols < 2) return Py_NewRef(OldChrom);

    // the decoding matrix, unless "BG"
    if (enc != rearrange::Enc::BG) rearrange::field_shape(FieldDR, shape.cols, msgs_FieldDR);

    // the length rule; Pm
    const rearrange::Length len = rearrange::length(InvertLen, shape.cols, 2, false, msgs_InvertLen);
    // Pm is a single probability for the whole chromosome, with 1.0 used when it is absent or
    // None.
    const double pm = rearrange::probability(Pm, 1.0, msg_Pm_type, msg_Pm_range);

    // the seed
    const uint32_t randDelta = draw_randDelta();

    // the working arrays (the population last), checked again on the views
    if (enc == rearrange::Enc::RI) {
        // The bounds are copied before the population, so the population's shape is read last,
        // after every step that could run Python code.
        rearrange::Bounds b = rearrange::bounds(FieldDR);
        View<double> Chrom = take<double>(OldChrom);
        // The shape is checked again on the view itself, because shape2_int looked at OldChrom
        // before it was converted.
        if (Chrom.ndim() != 2) fail(msg_OldChrom);
        const int64_t Nind = Chrom.dim(0), Lind = Chrom.dim(1);
        // The copied bounds must still match the population's gene count; a mismatch reports the
        // same text as the earlier column check.
        if (!rearrange::agree(b, Lind)) fail(msgs_FieldDR.cols);
        View<double> NewChrom = result<double>({Nind, Lind});
        // A length above the gene count acts as the gene count, e.g. InvertLen 10 on 6 genes gives
        // segments of at most 6.
        const int64_t n = std::min<int64_t>(len.value, Lind);
        // Only the "RI" kernels report through status; the int32 kernels below take none.
        Status status;
        (len.fixed ? flipjolt_k::_flipjolt_ri_len : flipjolt_k::_flipjolt_ri_max)(
            Chrom.data(), Nind, Lind, b.lbs.data(), b.ubs.data(), b.varTypes.data(),
            NewChrom.data(), pm, n, randDelta, mode, status);
        // A failure recorded in status is raised before the result is converted or returned.
        raise_if_failed(status);
        // an int32 copy when no variable is real
        return integer_switch(std::move(NewChrom), b.varTypes);
    }
    // "BG" and "P" genes are only moved, never repaired against bounds, so this path reads no
    // FieldDR values, and a permutation stays a permutation.
    View<int32_t> Chrom = take<int32_t>(OldChrom);
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const int64_t Nind = Chrom.dim(0), Lind = Chrom.dim(1);
    View<int32_t> NewChrom = result<int32_t>({Nind, Lind});
    // The same clamp as on the "RI" path, so a fixed length longer than the chromosome reverses
    // the whole chromosome.
    const int64_t n = std::min<int64_t>(len.value, Lind);
    (len.fixed ? flipjolt_k::_flipjolt_p_len : flipjolt_k::_flipjolt_p_max)(
        Chrom.data(), Nind, Lind, NewChrom.data(), pm, n, randDelta, mode);
    // This path always returns int32, whatever type OldChrom had.
    return NewChrom.release();
}

PyDoc_STRVAR(
    flipjolt_doc,
    "flipjolt : function - 染色体片段逆转变异算子(Invertion mutation)。\n"
    "\n"
    "描述:\n"
    "    每条染色体以变异概率Pm发生变异：变异时，染色体上一段连续的基因按相反的顺序写回原处。\n"
    "    片段的长度由InvertLen控制，片段在所有允许的片段中等概率地选取，例如长度为n的染色体、\n"
    "    最大片段长度为n时，共有n(n-1)/2个片段可供选择。\n"
    "    对于'BG'和'P'编码，基因只是换了位置，排列编码的染色体变异后仍然是排列。\n"
    "    对于'RI'编码，结果中的每个基因都按所在列的范围检查：超出译码矩阵FieldDR范围的基因\n"
    "    被替换为该变量范围内均匀分布的随机值，离散变量的基因四舍五入取整。\n"
    "\n"
    "语法:\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR, Pm, InvertLen)\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR, Pm, InvertLen, Parallel)\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR, Pm, InvertLen, Parallel, params6)\n"
    "    NewChrom = flipjolt(Encoding, OldChrom, FieldDR, Pm, InvertLen, Parallel, params6, params7)\n"
    "\n"
    "输入参数:\n"
    "    Encoding  : str   - 染色体编码方式，\n"
    "                        'BG':二进制/格雷编码；\n"
    "                        'RI':实整数编码，即实数和整数的混合编码；\n"
    "                        'P':排列编码。\n"
    "\n"
    "    OldChrom  : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    FieldDR   : array - 实值编码和排列编码的译码矩阵，共3行:\n"
    "                        [lb;        各变量的下界\n"
    "                         ub;        各变量的上界\n"
    "                         varTypes]  变量类型(0:continued | 1:discrete)\n"
    "                        列数必须等于OldChrom的列数。'BG'编码时不检查也不使用FieldDR，\n"
    "                        可以为None；'P'编码时只检查它的形状。\n"
    "\n"
    "    Pm        : float - (可选参数)整条染色体发生变异的概率，在[0, 1]之间，\n"
    "                        缺省或为None时为1。\n"
    "\n"
    "    InvertLen : int   - (可选参数)逆转片段的最大长度，必须是大于1的整数，\n"
    "                        片段长度在2到该值之间。\n"
    "                list  - 或者为只含一个大于1的整数的list，如[3]，此时片段长度固定为该值。\n"
    "                        两种形式超过染色体长度时都按染色体长度处理；\n"
    "                        缺省或为None时等于染色体长度。\n"
    "                        注意：长度为1的染色体不发生变异，直接返回OldChrom本身。\n"
    "\n"
    "    Parallel  : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "    params6   : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params7   : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom  : array - 变异后的种群染色体矩阵。'BG'和'P'编码时为int32类型；'RI'编码时\n"
    "                        所有变量都是离散变量则为int32类型，否则为float64类型。\n"
    "\n"
    "参考文献:\n"
    "    [1] Suh J Y, Van Gucht D. Incorporating heuristic information into genetic search.\n"
    "        Proceedings of the Second International Conference on Genetic Algorithms, 1987:\n"
    "        100-107.\n"
    "\n"
    "Core version: 2.7");

// Registers the module with exec_numpy as its exec step.
ORV_SINGLE_MODULE(flipjolt, flipjolt_doc, exec_numpy)
