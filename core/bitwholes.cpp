// bitwholes: binary/Gray chromosomes to integer variable values.
#include "support/orvalin.hpp"
#include "front/decoding.hpp"
#include "_bitwholes.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(bitwholes, ORV_TEXT_PARALLEL);
static const char* const msg_dims = ORV_MSG(bitwholes, ORV_TEXT_CHROM_DIMS);
static const char* const msg_rows = ORV_MSG(bitwholes, ORV_TEXT_FIELDD_ROWS);
static const char* const msg_agree = ORV_MSG(bitwholes, ORV_TEXT_FIELDD_AGREE);
static const char* const msg_length = ORV_MSG(bitwholes, ORV_TEXT_FIELDD_LENGTH);

// The array is built by position, so the order must match decoding::Messages; all five entries
// share one type, and a swap would still compile.
static const decoding::Messages msgs = {msg_Parallel, msg_dims, msg_rows, msg_agree, msg_length};

static PyObject* bitwholes(PyObject* args, PyObject* kwargs) {
    PyObject *Chrom, *FieldD, *Parallel = Py_False;
    static const char* const names[] = {"Chrom", "FieldD", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:bitwholes", names, &Chrom, &FieldD, &Parallel);

    decoding::Decoding d = decoding::decode_front(Chrom, FieldD, Parallel, msgs);
    // Rows<int32_t> holds the bounds as int32, which is why, per the docstring, fractional parts
    // of lb and ub are dropped; both flags are false, unlike in the other decoders.
    const decoding::Rows<int32_t> r =
        decoding::field_rows<int32_t>(d.FieldD, d.Nvar, false, false, msg_rows);
    decoding::check_lengths(r.lens, d, msgs);
    // The checks end before the result is allocated, so rejected input creates no output array.
    decoding::check_chrom(d, msgs);

    const int64_t Nind = d.Chrom.dim(0), Nvar = r.lens.size();
    View<int32_t> Phen = result<int32_t>({Nind, Nvar});
    Status status;
    // Unlike bitfloats, no lbins, ubins or varTypes are passed, so FieldD's inclusion flags have
    // no effect and the range is [lb, ub] inclusive.
    bitwholes_k::_bitwholes(d.Chrom.data(), Nind, d.Chrom.dim(1), r.lens.data(), r.lbs.data(),
                            r.ubs.data(), r.codes.data(), Phen.data(), Nvar, d.mode, status);
    // status carries any kernel failure, and raise_if_failed raises it once the kernel is done.
    raise_if_failed(status);
    // The result is released as int32 directly; no integer_switch is needed because the buffer is
    // already integer.
    return Phen.release();
}

PyDoc_STRVAR(
    bitwholes_doc,
    "bitwholes : function - 把二进制/格雷编码的种群染色体矩阵解码为整数值的决策变量矩阵\n"
    "\n"
    "描述:\n"
    "    根据译码矩阵FieldD把Chrom的每一行解码为一行整数值的决策变量，码值按比例映射到\n"
    "    [lb, ub]上并向下取整，结果总是int32类型。\n"
    "\n"
    "语法:\n"
    "    Phen = bitwholes(Chrom, FieldD)\n"
    "    Phen = bitwholes(Chrom, FieldD, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Chrom    : array - 二进制/格雷编码的种群染色体矩阵，每一行是一个个体，元素为0或1。\n"
    "\n"
    "    FieldD   : array - 译码矩阵，共8行，每一列对应一个决策变量:\n"
    "               [lens;      每个变量的编码长度(基因个数)，不超过31\n"
    "                lb;        每个变量的下界(小数部分被舍去)\n"
    "                ub;        每个变量的上界(小数部分被舍去)\n"
    "                codes;     编码方式，0表示标准二进制编码，非0表示格雷编码\n"
    "                scales;    无用参数\n"
    "                lbin;      无用参数\n"
    "                ubin;      无用参数\n"
    "                varTypes]  无用参数\n"
    "\n"
    "    Parallel : bool - (可选参数)是否并行解码，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    Phen     : array - 解码得到的整数值决策变量矩阵。\n"
    "\n"
    "注意:\n"
    "    与bitfloats不同，scales、lbin、ubin和varTypes都是无用参数，仅为了让FieldD与其他函数\n"
    "    使用的格式保持一致而保留；解码范围是[lb, ub]，上下界都包含在内。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitwholes, bitwholes_doc, exec_numpy)
