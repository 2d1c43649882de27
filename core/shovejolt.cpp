// shovejolt: segment-move mutation of real/integer, binary/Gray and permutation populations.
#include "support/orvalin.hpp"
#include "front/rearrange.hpp"
#include "_shovejolt.hpp"

#include <algorithm>
#include <cstdint>

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(shovejolt, ORV_TEXT_PARALLEL);
static const char* const msg_Encoding = ORV_MSG(shovejolt, ORV_TEXT_ENCODING_ANY);
static const char* const msg_OldChrom = ORV_MSG(shovejolt, ORV_TEXT_OLDCHROM_2D);
// The three FieldDR messages are for a non-array, a wrong row count and a column count that
// differs from OldChrom's; the last is also raised when the bounds disagree with Lind.
static const rearrange::FieldMessages msgs_FieldDR = {
    ORV_MSG(shovejolt, ORV_TEXT_FIELDDR_ARRAY), ORV_MSG(shovejolt, ORV_TEXT_FIELDDR_ROWS),
    ORV_MSG(shovejolt, ORV_TEXT_FIELDDR_COLS)};
// MoveLen's messages: one for a scalar, one for a one-element list, and one for any other form.
static const rearrange::LengthMessages msgs_MoveLen = {
    ORV_MSG(shovejolt, "When MoveLen is a scalar, it must be a integer bigger than 0. "
        "(当MoveLen是一个标量时，它必须是大于0的整数。)"),
    ORV_MSG(shovejolt, "When MoveLen is a list, it must have only one element which is a "
        "integer that bigger than 0. (当MoveLen是个list列表时，它必须只包含一个元素且该元素是个大于0"
        "的整数。)"),
    ORV_MSG(shovejolt, "MoveLen illegal. (输入参数MoveLen不合法，详见help(shovejolt)帮助文档。)")};
static const char* const msg_Pm_type = ORV_MSG(shovejolt, ORV_TEXT_PM_NUMBER);
static const char* const msg_Pm_range = ORV_MSG(shovejolt, ORV_TEXT_PM_VALUE);
static const char* const msg_Pr_type =
    ORV_MSG(shovejolt, "The type of Pr must be int or float. (逆转概率Pr必须是float或int类型。)");
static const char* const msg_Pr_range =
    ORV_MSG(shovejolt, "Pr must be in [0, 1]. (逆转概率Pr必须在[0, 1]之间。)");

// Arguments are checked in a fixed order, one seed is drawn, and the population is taken as
// float64 for 'RI' or int32 otherwise; MoveLen as a list selects the fixed-length kernel, as a
// scalar the kernel with a maximum length.
static PyObject* shovejolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *MoveLen = Py_None, *Pr = nullptr,
                                             *Parallel = Py_False, *params7 = Py_None;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR",  "Pm", "MoveLen",
                                        "Pr",       "Parallel", "params7", nullptr};
    parse(args, kwargs, "OOO|OOOOO:shovejolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &MoveLen, &Pr, &Parallel, &params7);

    // Parallel, Encoding
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const rearrange::Enc enc = rearrange::encoding(Encoding, msg_Encoding);

    // the shape; fewer than two genes: the caller's object itself
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // With fewer than two genes nothing can move: the caller's object comes back with a new
    // reference, before FieldDR, MoveLen, Pm and Pr are checked and before any seed is drawn.
    if (shape.cols < 2) return Py_NewRef(OldChrom);

    // the decoding matrix, unless "BG"
    if (enc != rearrange::Enc::BG) rearrange::field_shape(FieldDR, shape.cols, msgs_FieldDR);

    // the length rule; Pm, Pr (omitted: the int 0)
    const rearrange::Length len = rearrange::length(MoveLen, shape.cols, 1, true, msgs_MoveLen);
    // Pm omitted or None gives 1.0, so every chromosome is mutated.
    const double pm = rearrange::probability(Pm, 1.0, msg_Pm_type, msg_Pm_range);
    // An omitted Pr skips its check and gives 0.0; a given Pr, None included, goes through the
    // same range check as Pm with 0.0 as its default.
    const double pr = Pr ? rearrange::probability(Pr, 0.0, msg_Pr_type, msg_Pr_range) : 0.0;

    // the seed
    const uint32_t randDelta = draw_randDelta();

    // the working arrays (the population last), checked again on the views; lengths
    // capped at Lind - 1
    if (enc == rearrange::Enc::RI) {
        // The bounds and variable kinds come from FieldDR, whose shape was already checked against
        // OldChrom's columns.
        rearrange::Bounds b = rearrange::bounds(FieldDR);
        View<double> Chrom = take<double>(OldChrom);
        // The dimensions are checked again on the view the kernel will read.
        if (Chrom.ndim() != 2) fail(msg_OldChrom);
        const int64_t Nind = Chrom.dim(0), Lind = Chrom.dim(1);
        // The bounds must also agree with Lind as read from this view, or the FieldDR column
        // message is raised.
        if (!rearrange::agree(b, Lind)) fail(msgs_FieldDR.cols);
        View<double> NewChrom = result<double>({Nind, Lind});
        // Lengths are capped at Lind - 1, e.g. Lind 5 with MoveLen 10 gives n = 4; len.fixed picks
        // the kernel that takes n as the exact length rather than as a maximum.
        const int64_t n = std::min<int64_t>(len.value, Lind - 1);
        Status status;
        (len.fixed ? shovejolt_k::_shovejolt_ri_len : shovejolt_k::_shovejolt_ri_max)(
            Chrom.data(), Nind, Lind, b.lbs.data(), b.ubs.data(), b.varTypes.data(),
            NewChrom.data(), pm, pr, n, randDelta, mode, status);
        // The 'RI' kernels report through status, which is turned into a Python exception here
        // before any result is returned.
        raise_if_failed(status);
        // an int32 copy when no variable is real
        return integer_switch(std::move(NewChrom), b.varTypes);
    }
    // 'BG' and 'P' chromosomes are taken as int32 and share one pair of kernels, which get no
    // bounds and no status.
    View<int32_t> Chrom = take<int32_t>(OldChrom);
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const int64_t Nind = Chrom.dim(0), Lind = Chrom.dim(1);
    // This result starts zeroed, unlike the float64 one for 'RI'.
    View<int32_t> NewChrom = result_zeros<int32_t>({Nind, Lind});
    const int64_t n = std::min<int64_t>(len.value, Lind - 1);
    (len.fixed ? shovejolt_k::_shovejolt_p_len : shovejolt_k::_shovejolt_p_max)(
        Chrom.data(), Nind, Lind, NewChrom.data(), pm, pr, n, randDelta, mode);
    // The int32 result is returned as built, with no conversion by variable kind.
    return NewChrom.release();
}

PyDoc_STRVAR(
    shovejolt_doc,
    "shovejolt : function - 染色体片段移位变异(Mutation by moving segment)\n"
    "\n"
    "描述:\n"
    "    每条染色体以变异概率Pm发生变异：变异时，从染色体上取出一段连续的基因，把它移到\n"
    "    另一个起始位置，原位置与新位置之间的基因依次补位；片段以概率Pr逆序放回。\n"
    "    片段的长度由MoveLen控制，片段在所有允许的片段中等概率地选取。\n"
    "    对于'BG'和'P'编码，基因只是换了位置，排列编码的染色体变异后仍然是排列。\n"
    "    对于'RI'编码，结果中的每个基因都按所在列的范围检查：超出译码矩阵FieldDR范围的基因\n"
    "    被替换为该变量范围内均匀分布的随机值，离散变量的基因四舍五入取整。\n"
    "\n"
    "语法:\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen)\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr)\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr, Parallel)\n"
    "    NewChrom = shovejolt(Encoding, OldChrom, FieldDR, Pm, MoveLen, Pr, Parallel, params7)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，\n"
    "                       'BG':二进制/格雷编码；\n"
    "                       'RI':实整数编码，即实数和整数的混合编码；\n"
    "                       'P':排列编码。\n"
    "\n"
    "    OldChrom : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    FieldDR  : array - 实值编码和排列编码的译码矩阵，共3行:\n"
    "                       [lb;        各变量的下界\n"
    "                        ub;        各变量的上界\n"
    "                        varTypes]  变量类型(0:continued | 1:discrete)\n"
    "                       列数必须等于OldChrom的列数。'BG'编码时不检查也不使用FieldDR，\n"
    "                       可以为None；'P'编码时只检查它的形状。\n"
    "\n"
    "    Pm       : float - (可选参数)整条染色体发生变异的概率，在[0, 1]之间，\n"
    "                       缺省或为None时为1。\n"
    "\n"
    "    MoveLen  : int   - (可选参数)移动片段的最大长度，必须是正整数，片段长度在1到该值之间。\n"
    "               list  - 或者为只含一个正整数的list，如[3]，此时片段长度固定为该值。\n"
    "                       两种形式超过染色体长度减1时都按染色体长度减1处理；\n"
    "                       缺省或为None时等于染色体长度。\n"
    "                       注意：长度为1的染色体不发生变异，直接返回OldChrom本身。\n"
    "\n"
    "    Pr       : float - (可选参数)移动的片段逆序放回的概率，在[0, 1]之间，\n"
    "                       缺省或为None时为0。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "    params7  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵。'BG'和'P'编码时为int32类型；'RI'编码时\n"
    "                       所有变量都是离散变量则为int32类型，否则为float64类型。\n"
    "\n"
    "参考文献:\n"
    "    [1] Michalewicz Z. Genetic Algorithms + Data Structures = Evolution Programs.\n"
    "        Springer, 1996.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(shovejolt, shovejolt_doc, exec_numpy)
