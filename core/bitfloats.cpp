// bitfloats: binary/Gray chromosomes to real variable values.
#include "support/orvalin.hpp"
#include "front/decoding.hpp"
#include "_bitfloats.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(bitfloats, ORV_TEXT_PARALLEL);
static const char* const msg_dims = ORV_MSG(bitfloats, ORV_TEXT_CHROM_DIMS);
static const char* const msg_rows = ORV_MSG(bitfloats, ORV_TEXT_FIELDD_ROWS);
static const char* const msg_agree = ORV_MSG(bitfloats, ORV_TEXT_FIELDD_AGREE);
static const char* const msg_length = ORV_MSG(bitfloats, ORV_TEXT_FIELDD_LENGTH);

// Filled by position like every decoding::Messages, so the order must follow the struct's fields.
static const decoding::Messages msgs = {msg_Parallel, msg_dims, msg_rows, msg_agree, msg_length};

static PyObject* bitfloats(PyObject* args, PyObject* kwargs) {
    PyObject *Chrom, *FieldD, *Parallel = Py_False;
    static const char* const names[] = {"Chrom", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitfloats", names, &Chrom, &FieldD, &Parallel);

    decoding::Decoding d = decoding::decode_front(Chrom, FieldD, Parallel, msgs);
    // The second flag is false here while bitdecode passes true; this kernel takes no varTypes, so
    // every variable maps as continuous.
    const decoding::Rows<double> r = decoding::field_rows<double>(d.FieldD, d.Nvar, true, false, msg_rows);
    decoding::check_lengths(r.lens, d, msgs);
    // Both checks come before the result is allocated, so a rejected input allocates no output.
    decoding::check_chrom(d, msgs);

    // Nvar is the count of rows read, which matches the per-variable arrays the kernel indexes.
    const int64_t Nind = d.Chrom.dim(0), Nvar = r.lens.size();
    View<double> Phen = result<double>({Nind, Nvar});
    Status status;
    // lbins and ubins reach the kernel; per the docstring, this is how an excluded bound never
    // appears in the decoded values.
    bitfloats_k::_bitfloats(d.Chrom.data(), Nind, d.Chrom.dim(1), r.lens.data(), r.lbs.data(),
                            r.ubs.data(), r.codes.data(), r.lbins.data(), r.ubins.data(),
                            Phen.data(), Nvar, d.mode, status);
    // A kernel failure carried by status becomes a Python error here, after the kernel has
    // returned, not inside it.
    raise_if_failed(status);
    // This is returned without integer_switch, so the result is float64 even when every variable
    // is discrete.
    return Phen.release();
}

PyDoc_STRVAR(
    bitfloats_doc,
    "bitfloats : function - 把二进制/格雷编码的种群染色体矩阵解码为实数值的决策变量矩阵\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldD把Chrom的每一行解码为一行决策变量值，所有变量都按连续变量映射到\n"
    "    其范围上，结果总是float64类型。被排除的边界不会出现在解码结果中。\n"
    "\n"
    "语法:\n"
    "    Phen = bitfloats(Chrom, FieldD)\n"
    "    Phen = bitfloats(Chrom, FieldD, Parallel)\n"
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
    "                varTypes]  无用参数，仅为了让FieldD与其他函数使用的格式保持一致而传入\n"
    "\n"
    "    Parallel : bool - (可选参数)是否并行解码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Phen     : array - 解码得到的实数值决策变量矩阵。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitfloats, bitfloats_doc, exec_numpy)
