// spawnmixed: a random "RI" population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "_spawnri.hpp"

using namespace orv;

static const spawn_ri::Messages messages = SPAWN_RI_MESSAGES(spawnmixed);

static PyObject* spawnmixed(PyObject* args, PyObject* kwargs) {
    return spawn_ri::front<spawn_ri::Kind::mixed>(args, kwargs, "OO|O:spawnmixed", messages);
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
    "输入参数:\n"
    "    Nind     : int - 种群规模，即要创建的个体数，必须大于0。\n"
    "\n"
    "    FieldDR  : array - 实值译码矩阵，共3行:\n"
    "               第1行: lb，各变量的下界；\n"
    "               第2行: ub，各变量的上界；\n"
    "               第3行: varTypes，变量类型(0:continued | 1:discrete)。\n"
    "\n"
    "    Parallel : bool - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
    "\n"
    "输出参数:\n"
    "    Chrom  : array - 种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "             "
    "当所有变量都是离散型(varTypes没有0)时返回int32类型的矩阵，否则返回float64类型的矩阵。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnmixed, spawnmixed_doc, exec_numpy)
