// spawnreals: a random "RI" population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "_spawnri.hpp"

using namespace orv;

static const spawn_ri::Messages messages = SPAWN_RI_MESSAGES(spawnreals);

static PyObject* spawnreals(PyObject* args, PyObject* kwargs) {
    return spawn_ri::front<spawn_ri::Kind::reals>(args, kwargs, "OO|O:spawnreals", messages);
}

PyDoc_STRVAR(
    spawnreals_doc,
    "spawnreals : function - 创建实数值编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个元素都是实数的种群染色体矩阵，每个基因在对应变量的范围内均匀随机取实数值。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnreals(Nind, FieldDR)\n"
    "    Chrom = spawnreals(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Nind     : int - 种群规模，即要创建的个体数，必须大于0。\n"
    "\n"
    "    FieldDR  : array - 实值译码矩阵，共3行:\n"
    "               第1行: lb，各变量的下界；\n"
    "               第2行: ub，各变量的上界；\n"
    "               第3行: varTypes，变量类型(0:continued | 1:discrete)。\n"
    "               注意：该函数不使用FieldDR的varTypes行，所有变量都按实数处理。\n"
    "\n"
    "    Parallel : bool - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
    "\n"
    "输出参数:\n"
    "    Chrom  : array - "
    "float64类型的种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnreals, spawnreals_doc, exec_numpy)
