// spawnmixed: a random real/integer ("RI") population from the bounds and kinds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnmixed.hpp"

using namespace orv;

// Builds a random mixed real/integer population for Python through creation::spawn, which parses,
// checks and fills the matrix from the descriptor below. The file adds only the forwarding entry
// point and its docstring.
static const char* const msg_Parallel = ORV_MSG(spawnmixed, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnmixed, ORV_TEXT_NIND);
static const char* const msg_FieldDR = ORV_MSG(spawnmixed, ORV_TEXT_FIELDDR);

// Same layout as in spawnints, but with double as the element type and the flag set to true.
// spawnmixed_k::_spawnmixed is passed directly, not wrapped by creation::without_kinds.
static const creation::Member<double> member = {
    "OO|O:spawnmixed", msg_Parallel, msg_Nind, msg_FieldDR, true,
    spawnmixed_k::_spawnmixed};

static PyObject* spawnmixed(PyObject* args, PyObject* kwargs) {
    return creation::spawn(member, args, kwargs);
}

PyDoc_STRVAR(
    spawnmixed_doc,
    "spawnmixed : function - 创建实整数混合编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个实整数混合编码的种群染色体矩阵，是spawnreals和spawnints的混合版本：\n"
    "    varTypes为0的变量取实数值，为1的变量取整数值。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnmixed(Nind, FieldDR)\n"
    "    Chrom = spawnmixed(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_NIND "\n" ORV_DOC_FIELDDR "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom  : array - 种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "             "
    "当所有变量都是离散型(varTypes没有0)时返回int32类型的矩阵，否则返回float64类型的矩阵。\n"
    "\n"
    "Core version: 2.7");

// Registers spawnmixed with its docstring and exec_numpy.
ORV_SINGLE_MODULE(spawnmixed, spawnmixed_doc, exec_numpy)
