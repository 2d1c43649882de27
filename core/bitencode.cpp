// bitencode: real and integer variable values to binary/Gray chromosomes.
#include "support/orvalin.hpp"
#include "front/decoding.hpp"
#include "_bitencode.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(bitencode, ORV_TEXT_PARALLEL);
static const char* const msg_rows = ORV_MSG(bitencode, ORV_TEXT_FIELDD_ROWS);
static const char* const msg_disagree =
    ORV_MSG(bitencode, "FieldD and Phen disagree. "
        "(译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)");
static const char* const msg_dims =
    ORV_MSG(bitencode, "Phen must be a matrix with 2 dimensions. "
        "(种群表现型矩阵Phen必须是二维的Numpy ndarray类型矩阵。)");
static const char* const msg_length = ORV_MSG(bitencode, ORV_TEXT_FIELDD_LENGTH);

static PyObject* bitencode(PyObject* args, PyObject* kwargs) {
    PyObject *Phen, *FieldD, *Parallel = Py_False;
    static const char* const names[] = {"Phen", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitencode", names, &Phen, &FieldD, &Parallel);

    // Parallel is parsed before any shape, so a bad Parallel is reported even when the arrays are
    // also wrong.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const int Nind = shape_at_int(Phen, 0);
    const int eight = shape_at_int(FieldD, 0);
    const int Nvar = shape_at_int(FieldD, 1);
    // After the shape reads, the checks fail in this order: FieldD's row count, then FieldD's
    // width against Phen's second axis, then Phen's dimension count.
    if (eight != 8) fail(msg_rows);
    if (Nvar != shape_at(Phen, 1)) fail(msg_disagree);
    if (shape_len(Phen) != 2) fail(msg_dims);

    // take<double> converts Phen to a float64 view of Nind by Nvar, or fails with msg_dims.
    View<double> phen = take<double>(Phen, {Nind, Nvar}, msg_dims);
    Array field = decoding::field_matrix(FieldD, 8, Nvar, msg_rows);
    const decoding::Rows<double> r = decoding::field_rows<double>(field, Nvar, true, true, msg_rows);

    // Lind, the width of the output chromosome matrix, is derived from the per-variable lengths
    // alone.
    const int64_t Lind = decoding::chromosome_length(r.lens);
    decoding::check_length_range(r.lens, msg_length);

    // Phen as it is after the rows' conversions, which may have run Python code.
    if (phen.ndim() != 2) fail(msg_dims);
    // kAny leaves the row count free, but the width must equal the number of variables, so each
    // Phen column has its own length, bounds and code.
    if (!phen.has({kAny, r.lens.size()})) fail(msg_disagree);

    // The row count follows phen.dim(0) as it is now, not the Nind read before the conversions.
    View<int32_t> Chrom = result<int32_t>({phen.dim(0), Lind});
    Status status;
    // The kernel writes int32 genes into Chrom; status records a failure, and raise_if_failed
    // turns it into a Python error only after the kernel returns.
    bitencode_k::_bitencode(phen.data(), phen.dim(0), Lind, r.lens.data(), r.lbs.data(),
                            r.ubs.data(), r.codes.data(), r.lbins.data(), r.ubins.data(),
                            r.varTypes.data(), Chrom.data(), phen.dim(1), mode, status);
    raise_if_failed(status);
    return Chrom.release();
}

PyDoc_STRVAR(
    bitencode_doc,
    "bitencode : function - 把实整数值的决策变量矩阵编码为二进制/格雷编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldD把Phen的每一行编码为一条染色体：每个变量占用一段连续的基因，\n"
    "    第一个基因是最高位。连续变量取解码值不超过它的最大码值，离散变量取最接近的码值，\n"
    "    格雷编码的变量再做格雷变换。它是bitdecode的逆运算。超出范围的值取最近的边界码值：\n"
    "    低于范围的值(以及NaN)取码值0，即全0；高于范围的值取最大码值2^L-1，二进制编码时\n"
    "    为全1，格雷编码时为1后面跟L-1个0(例如100)。\n"
    "\n"
    "语法:\n"
    "    Chrom = bitencode(Phen, FieldD)\n"
    "    Chrom = bitencode(Phen, FieldD, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Phen     : array - 决策变量矩阵，每一行对应一个个体，每一列对应一个变量。\n"
    "\n" ORV_DOC_FIELDD
    "\n"
    "    Parallel : bool - (可选参数)是否并行编码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Chrom    : array - 编码得到的int32类型的种群染色体矩阵。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitencode, bitencode_doc, exec_numpy)
