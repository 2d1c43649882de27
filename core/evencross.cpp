// evencross: uniform distribution crossover.
#include "front/crossover.hpp"
#include "_evencross.hpp"

using namespace orv;

// Each text is handed to crossover::cross only through `member`; the order of the fields there,
// not these names, decides which check reports which text.
static const char* const msg_rate = ORV_MSG(evencross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(evencross, ORV_TEXT_PARALLEL);
static const char* const msg_Half_N = ORV_MSG(evencross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(evencross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(evencross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(evencross, ORV_TEXT_GENEID_SHORT);

// The format "O|OOOO:evencross" makes OldChrom required and four arguments optional; "XOVR" and
// 0.5 are the rate's name and default as the help text gives them, and the last two entries are
// the kernel sets for float64 and int populations.
static const crossover::Member member = {
    "O|OOOO:evencross", "XOVR", 0.5, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    evencross_k::kernels_double, evencross_k::kernels_int};

// Parsing, pairing of parents, the rate check and the choice between the double and int kernels
// are all done by crossover::cross with `member`.
static PyObject* evencross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

// The description is specific to this operator; the remaining sections are shared ORV_DOC_CROSS
// fragments, joined as adjacent literals.
PyDoc_STRVAR(evencross_doc,
             "evencross : function - 均匀分布交叉(Uniform distribution crossover)\n"
             "\n"
             "描述:\n"
             "    对每对父代，每个基因（有基因分组时每段）以概率XOVR在两个子代间交换。\n"
             "    全局交叉时子代的每个基因（每段）来自为它随机抽取的一个个体。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING_PER_GENE
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("evencross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.5")
             ORV_DOC_CROSS_NO_GLOBAL_RATE
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "Core version: 2.7");

// Registers the module with exec_numpy as its exec step.
ORV_SINGLE_MODULE(evencross, evencross_doc, exec_numpy)
