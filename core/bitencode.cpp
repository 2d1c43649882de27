// bitencode: real and integer variable values to binary/Gray chromosomes.
#include "support/orvalin.hpp"
#include "_bitencode.hpp"

using namespace orv;

static const char* const msg_parallel =
    "error in bitencode: Parallel must be None, True or False. "
    "(传入参数Parallel必须是None,True或者False。)";
static const char* const msg_rows =
    "error in bitencode: FieldD must have 8 rows. (FieldD必须有8行。)";
static const char* const msg_disagree =
    "error in bitencode: FieldD and Phen disagree. "
    "(译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)";
static const char* const msg_dims =
    "error in bitencode: Phen must be a matrix with 2 dimensions. "
    "(种群表现型矩阵Phen必须是二维的Numpy ndarray类型矩阵。)";
static const char* const msg_length =
    "error in bitencode: The elements of the first row of FieldD should not be bigger than 31. "
    "(FieldD的第一行的元素不能超过31。)";

static PyObject* bitencode(PyObject* args, PyObject* kwargs) {
    PyObject *PhenArg, *FieldDArg, *ParallelArg = Py_False;
    static const char* const names[] = {"Phen", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitencode", names, &PhenArg, &FieldDArg, &ParallelArg);

    const int Parallel = parallel_flag(ParallelArg, msg_parallel);
    const int Nind = shape_at_int(PhenArg, 0);
    const int eight = shape_at_int(FieldDArg, 0);
    const int Nvar = shape_at_int(FieldDArg, 1);
    if (eight != 8) fail(msg_rows);
    if (Nvar != shape_at(PhenArg, 1)) fail(msg_disagree);
    if (shape_len(PhenArg) != 2) fail(msg_dims);

    Array Phen = f64(PhenArg);
    if (!is_matrix(Phen, Nind, Nvar)) fail(msg_dims);
    Array FieldD = bitcommon::field_matrix(FieldDArg, 8, Nvar, msg_rows);
    const bitcommon::Rows r = bitcommon::field_rows(FieldD, NPY_DOUBLE, true, true);
    const int32_t* lens = r.lens.i32();

    int64_t sum = 0;
    for (int j = 0; j < Nvar; ++j) sum += lens[j];
    if (sum > INT32_MAX || sum < INT32_MIN)
        fail_as(PyExc_OverflowError, "value too large to convert to int");
    const int Lind = static_cast<int>(sum);
    if (checkLen(lens, Nvar) || bitcommon::negative_len(lens, Nvar)) fail(msg_length);

    Array Chrom = empty({Nind, Lind}, NPY_INT32);
    _bitencode(Phen.f64(), Nind, Lind, lens, r.lbs.f64(), r.ubs.f64(), r.codes.i32(), r.lbins.i32(),
               r.ubins.i32(), r.varTypes.i32(), Chrom.i32(), Nvar, Parallel);
    return Chrom.release();
}

PyDoc_STRVAR(
    bitencode_doc,
    "bitencode : function - 把实整数值的决策变量矩阵编码为二进制/格雷编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldD把Phen的每一行编码为一条染色体：每个变量占用一段连续的基因，\n"
    "    第一个基因是最高位。连续变量取解码值不超过它的最大码值，离散变量取最接近的码值，\n"
    "    格雷编码的变量再做格雷变换。它是bitdecode的逆运算。超出范围的值被编码为最近的\n"
    "    边界码值(全0或全1)。\n"
    "\n"
    "语法:\n"
    "    Chrom = bitencode(Phen, FieldD)\n"
    "    Chrom = bitencode(Phen, FieldD, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Phen     : array - 决策变量矩阵，每一行对应一个个体，每一列对应一个变量。\n"
    "\n" BITCOMMON_DOC_FIELDD
    "\n"
    "    Parallel : bool - (可选参数)是否并行编码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Chrom    : array - 编码得到的int32类型的种群染色体矩阵。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitencode, bitencode_doc, exec_numpy)
