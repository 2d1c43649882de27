// tradejolt: two-gene swap mutation of real/integer, binary/Gray and permutation populations.
#include "support/orvalin.hpp"
#include "front/rearrange.hpp"
#include "_tradejolt.hpp"

#include <cstdint>

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(tradejolt, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_Encoding =
    ORV_MSG(tradejolt, "Encoding must be RI, BG or P. (染色体编码必须是RI, BG 或P。)");
static const char* const msg_OldChrom = ORV_MSG(tradejolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_FieldDR = ORV_MSG(tradejolt, ORV_TEXT_FIELDDR_NDARRAY);
static const char* const msg_FieldDR_rows =
    ORV_MSG(tradejolt, "FieldDR must be a matrix with 3 rows. (区域描述器必须有3行。)");
static const char* const msg_FieldDR_cols =
    ORV_MSG(tradejolt, "FieldDR and OldChrom disagree. (区域描述器的列数必须等于种群的列数。)");

// Checks run in this order: Parallel, Encoding, the shape of OldChrom, the shape of FieldDR, then
// Pm; after that a seed is drawn and the work splits by encoding, RI writing a fresh float64
// matrix within the bounds of FieldDR, BG and P swapping genes within an int32 copy.
static PyObject* tradejolt(PyObject* args, PyObject* kwargs) {
    // Omitted optional arguments take these values: Pm becomes None, which leaves pm at 1.0 below,
    // and Parallel becomes False.
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *Parallel = Py_False,
                                             *params5 = Py_None, *params6 = Py_None,
                                             *params7 = Py_None;
    // The null-terminated keyword list must match, name for name, the pointers passed to parse and
    // the format "OOO|OOOOO": three required arguments, then five optional ones.
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "Pm", "Parallel",
                                        "params5",  "params6",  "params7", nullptr};
    parse(args, kwargs, "OOO|OOOOO:tradejolt", names, &Encoding, &OldChrom, &FieldDR, &Pm,
          &Parallel, &params5, &params6, &params7);

    // Parallel, Encoding
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const rearrange::Enc enc = rearrange::encoding(Encoding, msg_Encoding);

    // the shape; fewer than two genes: the caller's object itself
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // No two distinct positions exist to swap, so the caller's own object comes back with one more
    // reference: a 4x1 population returns unchanged, without FieldDR or Pm being checked and
    // without a seed being drawn.
    if (shape.cols < 2) return Py_NewRef(OldChrom);

    // the decoding matrix, unless "BG": its first two extents, each read on its own
    if (enc != rearrange::Enc::BG) {
        // Only RI and P need FieldDR to be an ndarray; for P this shape test is its only use,
        // since the P branch below never reads its values.
        if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);
        const int rows = shape_at_int(FieldDR, 0);
        const int cols = shape_at_int(FieldDR, 1);
        // Three rows are required (lower bounds, upper bounds, variable types), and one column per
        // gene, so a 20x6 population needs a 3x6 FieldDR.
        if (rows != 3) fail(msg_FieldDR_rows);
        if (cols != shape.cols) fail(msg_FieldDR_cols);
    }

    // Pm through float(), no type or range test (1 or more mutates every row, NaN none)
    double pm = 1.0;
    if (Pm != Py_None) {
        Ref f = own(PyNumber_Float(Pm));
        pm = as_double(f.get());
    }

    // the seed
    const uint32_t randDelta = draw_randDelta();

    // the working arrays (the population last), checked again on the views
    if (enc == rearrange::Enc::RI) {
        // The lower bounds, upper bounds and variable types come out of FieldDR as separate arrays
        // for the kernel; agree then tests them against the column count of the converted
        // population.
        rearrange::Bounds b = rearrange::bounds(FieldDR);
        View<double> Chrom = take<double>(OldChrom);
        if (Chrom.ndim() != 2) fail(msg_OldChrom);
        const int64_t Nind = Chrom.dim(0), Lind = Chrom.dim(1);
        if (!rearrange::agree(b, Lind)) fail(msg_FieldDR_cols);
        // The kernel reads Chrom and writes this separate Nind x Lind result, and records any
        // failure in status, which is raised only after it returns.
        View<double> NewChrom = result<double>({Nind, Lind});
        Status status;
        tradejolt_k::_tradejolt_ri(Chrom.data(), Nind, Lind, b.lbs.data(), b.ubs.data(),
                                   b.varTypes.data(), NewChrom.data(), pm, randDelta, mode,
                                   status);
        raise_if_failed(status);
        // an int32 copy when no variable is real
        return integer_switch(std::move(NewChrom), b.varTypes);
    }
    // "BG", "P": the exchanges made in a copy of the converted population
    View<int32_t> NewChrom = take_copy<int32_t>(OldChrom);
    if (NewChrom.ndim() != 2) fail(msg_OldChrom);
    // The swaps are made in place in the int32 copy, so OldChrom itself is left as it was, and
    // FieldDR is not passed to this kernel.
    tradejolt_k::_tradejolt_p(NewChrom.data(), NewChrom.dim(0), NewChrom.dim(1), pm, randDelta,
                              mode);
    // The copy itself is the return value.
    return NewChrom.release();
}

PyDoc_STRVAR(
    tradejolt_doc,
    "tradejolt : function - 染色体两点互换变异算子(Two points swapping mutation)\n"
    "\n"
    "描述:\n"
    "    每条染色体以变异概率Pm发生变异：变异时，随机选取染色体上两个不同位置的元素，\n"
    "    交换它们的值。\n"
    "    对于'RI'编码，交换后超出译码矩阵FieldDR范围的元素被替换为该变量范围内均匀分布的\n"
    "    随机值，离散变量的元素四舍五入取整。\n"
    "\n"
    "语法:\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel)\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5)\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6)\n"
    "    NewChrom = tradejolt(Encoding, OldChrom, FieldDR, Pm, Parallel, params5, params6, params7)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，\n"
    "                       'BG':二进制/格雷编码；\n"
    "                       'RI':实整数编码，即实数和整数的混合编码；\n"
    "                       'P':排列编码。\n"
    "\n"
    "    OldChrom : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    FieldDR  : array - 区域描述器，共3行:\n"
    "                       [lb;        各变量的下界\n"
    "                        ub;        各变量的上界\n"
    "                        varTypes]  变量类型(0:continuous | 1:discrete)\n"
    "                       列数必须等于OldChrom的列数。'BG'编码时不检查也不使用FieldDR；\n"
    "                       'P'编码时只检查它的形状。\n"
    "\n"
    "    Pm       : float - (可选参数)整条染色体发生变异的概率，缺省或为None时为1。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "    params5  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params6  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params7  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵。'BG'和'P'编码时为int32类型；'RI'编码时\n"
    "                       所有变量都是离散变量则为int32类型，否则为float64类型。\n"
    "\n"
    "参考文献:\n"
    "    [1] Oliver I M, Smith D J, Holland J R C. A study of permutation crossover operators\n"
    "        on the traveling salesman problem. Proceedings of the Second International\n"
    "        Conference on Genetic Algorithms, 1987: 224-230.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(tradejolt, tradejolt_doc, exec_numpy)
