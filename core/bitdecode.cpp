// bitdecode: binary/Gray chromosomes to real and integer variable values.
#include "support/orvalin.hpp"
#include "_bitdecode.hpp"

using namespace orv;

static const bitcommon::Messages msgs = {
    "error in bitdecode: Parallel must be None, True or False. "
    "(传入参数Parallel必须是None,True或者False。)",
    "error in bitdecode: Chrom must be a matrix with 2 dimensions. "
    "(染色体矩阵Chrom必须是二维的Numpy ndarray类型矩阵。)",
    "error in bitdecode: FieldD must have 8 rows. (FieldD必须有8行。)",
    "error in bitdecode: Data in FieldD must agree with chromosome length. "
    "(区域描述器的第一行的数之和必须等于染色体长度。)",
    "error in bitdecode: The elements of the first row of FieldD should not be bigger than 31. "
    "(FieldD的第一行的元素不能超过31。)",
};

static PyObject* bitdecode(PyObject* args, PyObject* kwargs) {
    PyObject *Chrom, *FieldD, *Parallel = Py_False;
    static const char* const names[] = {"Chrom", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitdecode", names, &Chrom, &FieldD, &Parallel);

    bitcommon::Decoding d = bitcommon::decode_front(Chrom, FieldD, Parallel, msgs);
    const bitcommon::Rows r = bitcommon::field_rows(d.FieldD, NPY_DOUBLE, true, true);
    bitcommon::check_lengths(r.lens, d, msgs);

    Array Phen = empty({d.Nind, d.Nvar}, NPY_DOUBLE);
    _bitdecode(d.Chrom.i32(), d.Nind, d.Lind, r.lens.i32(), r.lbs.f64(), r.ubs.f64(), r.codes.i32(),
               r.lbins.i32(), r.ubins.i32(), r.varTypes.i32(), Phen.f64(), d.Nvar, d.Parallel);
    return integer_switch(Phen, r.varTypes.i32(), d.Nvar);
}

PyDoc_STRVAR(
    bitdecode_doc,
    "bitdecode : function - 把二进制/格雷编码的种群染色体矩阵解码为实整数值的决策变量矩阵\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldD把Chrom的每一行解码为一行决策变量值：每个变量占用一段连续的基因，\n"
    "    第一个基因是最高位，按二进制码或格雷码得到码值，再按变量类型映射为连续值或离散值。\n"
    "    当所有变量都是离散变量时，返回int32类型的矩阵，否则返回float64类型的矩阵。\n"
    "\n"
    "语法:\n"
    "    Phen = bitdecode(Chrom, FieldD)\n"
    "    Phen = bitdecode(Chrom, FieldD, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Chrom    : array - 二进制/格雷编码的种群染色体矩阵，每一行是一个个体，元素为0或1。\n"
    "\n"
    "    FieldD   : array - 译码矩阵，共8行，每一列对应一个决策变量:\n"
    "               [lens;      每个变量的编码长度(基因个数)，不超过31\n"
    "                lb;        每个变量的下界\n"
    "                ub;        每个变量的上界\n"
    "                codes;     编码方式，0表示标准二进制编码，非0表示格雷编码\n"
    "                scales;    无用参数，将在以后的版本中移除\n"
    "                lbin;      是否包含下界，1包含，0不包含\n"
    "                ubin;      是否包含上界，1包含，0不包含\n"
    "                varTypes]  变量类型，0表示连续变量，非0表示离散变量\n"
    "\n"
    "    Parallel : bool - (可选参数)是否并行解码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Phen     : array - 解码得到的决策变量矩阵，每一行对应一个个体，每一列对应一个变量。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitdecode, bitdecode_doc, exec_numpy)
