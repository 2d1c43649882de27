// spawnints: a random "RI" population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "_spawnri.hpp"

using namespace orv;

static const spawn_ri::Messages messages = SPAWN_RI_MESSAGES(spawnints);

static PyObject* spawnints(PyObject* args, PyObject* kwargs) {
    return spawn_ri::front<spawn_ri::Kind::ints>(args, kwargs, "OO|O:spawnints", messages);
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
    "输入参数:\n"
    "    Nind     : int - 种群规模，即要创建的个体数，必须大于0。\n"
    "\n"
    "    FieldDR  : array - 实值译码矩阵，共3行:\n"
    "               第1行: lb，各变量的下界；\n"
    "               第2行: ub，各变量的上界；\n"
    "               第3行: varTypes，变量类型(0:continued | 1:discrete)。\n"
    "               注意：该函数不使用FieldDR的varTypes行，所有变量都按整数处理。\n"
    "\n"
    "    Parallel : bool - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
    "\n"
    "输出参数:\n"
    "    Chrom  : array - "
    "int32类型的种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnints, spawnints_doc, exec_numpy)
