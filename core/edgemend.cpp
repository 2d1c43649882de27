// edgemend: repairs out-of-range genes of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_edgemend.hpp"

using namespace orv;

// Each message carries edgemend as the function name.
static const char* const msg_Parallel = ORV_MSG(edgemend, ORV_TEXT_PARALLEL);
static const char* const msg_Encoding = ORV_MSG(edgemend, ORV_TEXT_ENCODING_RI);
static const char* const msg_rows = ORV_MSG(edgemend, ORV_TEXT_FIELDDR_3ROWS);
static const char* const msg_disagree = ORV_MSG(edgemend, ORV_TEXT_FIELDDR_DISAGREE);
static const char* const msg_FixType = ORV_MSG(edgemend, ORV_TEXT_FIXTYPE);

namespace {

// FieldDR[r, :] as a private array of T with one entry per gene.
template <class T>
View<T> field_row(PyObject* FieldDR, long r, int64_t Lind) {
    // Copies row r of FieldDR into a private array and requires exactly Lind entries. A mismatch
    // raises msg_disagree.
    View<T> v = row_copy<T>(FieldDR, r);
    if (v.size() != Lind) fail(msg_disagree);
    return v;
}

}  // namespace

static PyObject* edgemend(PyObject* args, PyObject* kwargs) {
    // FixType defaults to None, which fix_type resolves, and Parallel defaults to False.
    PyObject *Encoding, *OldChrom, *FieldDR, *FixType = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR",
                                        "FixType",  "Parallel", nullptr};
    parse(args, kwargs, "OOO|OO:edgemend", names, &Encoding, &OldChrom, &FieldDR, &FixType,
          &Parallel);

    // Parallel is checked before Encoding, so a bad Parallel is reported first.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // Only the encoding string "RI" is accepted.
    if (!equals(Encoding, "RI")) fail(msg_Encoding);
    shape_at_int(OldChrom, 0);  // Nind: its extent must fit a C int
    // The column count must fit a C int, and it sets the required column count of FieldDR.
    const int Lind = shape_at_int(OldChrom, 1);
    const Shape2 F = shape2(FieldDR);
    // FieldDR must have exactly three rows: lower bounds, upper bounds and variable kinds, copied
    // below as rows 0, 1 and 2.
    if (F.rows != 3) fail(msg_rows);
    if (F.cols != Lind) fail(msg_disagree);
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);

    // Unlike the mutation functions, the population is taken with take<double> rather than
    // prepared<double>.
    View<double> Chrom = take<double>(OldChrom);
    View<double> lbs = field_row<double>(FieldDR, 0, Lind);
    View<double> ubs = field_row<double>(FieldDR, 1, Lind);
    View<int32_t> varTypes = field_row<int32_t>(FieldDR, 2, Lind);
    // A FieldDR with no columns ends here with the host's buffer index error, raised only after
    // the three row copies.
    if (Lind == 0) buffer_index_error();

    // The population's buffer is read as a matrix, as it is after the rows' conversions (which
    // may have run Python code): any other number of dimensions is the host's buffer error.
    if (Chrom.ndim() != 2) ndim_error(2, Chrom.ndim());
    // Any row count is allowed, but the columns must still equal Lind after the conversions.
    if (!Chrom.has({kAny, Lind})) fail(msg_disagree);

    // The result has the same shape as the population, as read from its buffer.
    View<double> NewChrom = result<double>({Chrom.dim(0), Chrom.dim(1)});
    Status status;
    // No seed is passed to this kernel, unlike curvejolt and diffjolt.
    edgemend_k::_edgemend(Chrom.data(), Chrom.dim(0), Chrom.dim(1), lbs.data(), ubs.data(),
                          varTypes.data(), NewChrom.data(), fixType, mode, status);
    // A failure recorded by the kernel is raised as a Python exception.
    raise_if_failed(status);
    // The result becomes an int32 copy when every variable kind is discrete; otherwise it stays
    // float64.
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    edgemend_doc,
    "edgemend : function - 种群染色体边界修复\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldDR修复种群染色体矩阵中超出变量范围的基因，然后对离散变量的基因\n"
    "    取整，返回一个新的种群染色体矩阵。\n"
    "    截断修复: 超出上界的基因变为上界，低于下界的基因变为下界。\n"
    "    循环修复: 超出边界的部分对范围宽度取余后，从另一侧的边界重新进入范围。\n"
    "    往复修复: 超出边界的部分对范围宽度取余后，从越过的边界反射回范围内。\n"
    "    随机修复: 超出边界的基因在范围内重新随机取值。\n"
    "    变异算子已经对结果做了边界修复和取整，而重组算子没有，因此该函数适用于重组之后\n"
    "    或用户自定义的算子之后。该函数不检查边界是否合法，建议用spawnfield生成译码矩阵。\n"
    "\n"
    "语法:\n"
    "    NewChrom = edgemend(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = edgemend(Encoding, OldChrom, FieldDR, FixType)\n"
    "    NewChrom = edgemend(Encoding, OldChrom, FieldDR, FixType, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，\n"
    "                       'BG':二进制/格雷编码；\n"
    "                       'RI':实整数编码，即实数和整数的混合编码；\n"
    "                       'P':排列编码。\n"
    "                       该函数只允许'RI'。\n"
    "\n"
    "    OldChrom : array - 待修复的种群染色体矩阵，每一行对应一个个体。\n"
    "\n"
    "    FieldDR  : array - 实值编码的译码矩阵，共3行:\n"
    "                       [lb;        各变量的下界\n"
    "                        ub;        各变量的上界\n"
    "                        varTypes]  变量类型(0:continued | 1:discrete)\n"
    "                       上下界都包含在范围内。\n"
    "\n"
    "    FixType  : int   - (可选参数)修复方式，1:截断修复，2:循环修复，3:往复修复，\n"
    "                       4:随机修复；缺省或为None时为1。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行修复，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 修复后的种群染色体矩阵。\n"
    "\n"
    "Core version: 2.7");

// Registers edgemend as a single-function module with edgemend_doc as its documentation.
ORV_SINGLE_MODULE(edgemend, edgemend_doc, exec_numpy)
