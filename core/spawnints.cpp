// spawnints: a random integer-valued ("RI") population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnints.hpp"

using namespace orv;

// Builds a random integer population for Python by handing one descriptor to creation::spawn,
// which parses, checks and fills the matrix. The file adds only the forwarding entry point and its
// docstring.
static const char* const msg_Parallel = ORV_MSG(spawnints, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnints, ORV_TEXT_NIND);
static const char* const msg_FieldDR = ORV_MSG(spawnints, ORV_TEXT_FIELDDR);

// Format OO|O makes Nind and FieldDR required and Parallel optional. The element type is int32,
// the flag is false, and the kernel goes through creation::without_kinds.
static const creation::Member<int32_t> member = {
    "OO|O:spawnints", msg_Parallel, msg_Nind, msg_FieldDR, false,
    creation::without_kinds<int32_t, spawnints_k::_spawnints>};

static PyObject* spawnints(PyObject* args, PyObject* kwargs) {
    return creation::spawn(member, args, kwargs);
}

PyDoc_STRVAR(
    spawnints_doc,
    "spawnints : function - 创建整数值编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个元素都是整数的种群染色体矩阵，每个基因在对应变量的范围内均匀随机取整数值。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnints(Nind, FieldDR)\n"
    "    Chrom = spawnints(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_NIND "\n" ORV_DOC_FIELDDR
    "               注意：该函数不使用FieldDR的varTypes行，所有变量都按整数处理。\n"
    "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom  : array - "
    "int32类型的种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "\n"
    "Core version: 2.7");

// Registers spawnints with its docstring and exec_numpy.
ORV_SINGLE_MODULE(spawnints, spawnints_doc, exec_numpy)
