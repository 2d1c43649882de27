// spawnreals: a random real-valued ("RI") population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnreals.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(spawnreals, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnreals, ORV_TEXT_NIND);
static const char* const msg_FieldDR = ORV_MSG(spawnreals, ORV_TEXT_FIELDDR);

// The format takes Nind and FieldDR as required arguments and Parallel as optional. The kernel
// goes through creation::without_kinds, which fits the docstring's note that the varTypes row is
// not used.
static const creation::Member<double> member = {
    "OO|O:spawnreals", msg_Parallel, msg_Nind, msg_FieldDR, false,
    creation::without_kinds<double, spawnreals_k::_spawnreals>};

static PyObject* spawnreals(PyObject* args, PyObject* kwargs) {
    // Parsing, checks, result allocation and the kernel call are all left to creation::spawn,
    // driven by member.
    return creation::spawn(member, args, kwargs);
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
    "输入参数:\n" ORV_DOC_NIND "\n" ORV_DOC_FIELDDR
    "               注意：该函数不使用FieldDR的varTypes行，所有变量都按实数处理。\n"
    "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom  : array - "
    "float64类型的种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "\n"
    "Core version: 2.7");

// exec_numpy alone is enough for module initialisation, since nothing else is imported.
ORV_SINGLE_MODULE(spawnreals, spawnreals_doc, exec_numpy)
