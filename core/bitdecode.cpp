// bitdecode: binary/Gray chromosomes to real and integer variable values.
#include "support/orvalin.hpp"
#include "front/decoding.hpp"
#include "_bitdecode.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(bitdecode, ORV_TEXT_PARALLEL);
static const char* const msg_dims = ORV_MSG(bitdecode, ORV_TEXT_CHROM_DIMS);
static const char* const msg_rows = ORV_MSG(bitdecode, ORV_TEXT_FIELDD_ROWS);
static const char* const msg_agree = ORV_MSG(bitdecode, ORV_TEXT_FIELDD_AGREE);
static const char* const msg_length = ORV_MSG(bitdecode, ORV_TEXT_FIELDD_LENGTH);

// Messages is filled by position and every entry is a const char*, so swapping two texts still
// compiles but reports the wrong message for a failed check.
static const decoding::Messages msgs = {msg_Parallel, msg_dims, msg_rows, msg_agree, msg_length};

static PyObject* bitdecode(PyObject* args, PyObject* kwargs) {
    PyObject *Chrom, *FieldD, *Parallel = Py_False;
    static const char* const names[] = {"Chrom", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitdecode", names, &Chrom, &FieldD, &Parallel);

    // d carries the validated Chrom, FieldD, variable count and mode, and every later step reads d
    // instead of the raw arguments.
    decoding::Decoding d = decoding::decode_front(Chrom, FieldD, Parallel, msgs);
    // The flags are true, true here and in bitencode, true, false in bitfloats, and false, false
    // in bitwholes; of the three decoders, only this one hands r.varTypes to its kernel.
    const decoding::Rows<double> r = decoding::field_rows<double>(d.FieldD, d.Nvar, true, true, msg_rows);
    decoding::check_lengths(r.lens, d, msgs);
    decoding::check_chrom(d, msgs);

    // Nvar comes from the rows actually read, so the output width matches the per-variable arrays
    // given to the kernel.
    const int64_t Nind = d.Chrom.dim(0), Nvar = r.lens.size();
    View<double> Phen = result<double>({Nind, Nvar});
    Status status;
    bitdecode_k::_bitdecode(d.Chrom.data(), Nind, d.Chrom.dim(1), r.lens.data(), r.lbs.data(),
                            r.ubs.data(), r.codes.data(), r.lbins.data(), r.ubins.data(),
                            r.varTypes.data(), Phen.data(), Nvar, d.mode, status);
    raise_if_failed(status);
    // As the docstring states, when varTypes marks every variable discrete the result becomes
    // int32; otherwise it stays float64.
    return integer_switch(std::move(Phen), r.varTypes);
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
    "\n" ORV_DOC_FIELDD
    "\n"
    "    Parallel : bool - (可选参数)是否并行解码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Phen     : array - 解码得到的决策变量矩阵，每一行对应一个个体，每一列对应一个变量。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitdecode, bitdecode_doc, exec_numpy)
