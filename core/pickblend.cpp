// pickblend: discrete recombination.
#include "front/crossover.hpp"
#include "_pickblend.hpp"

using namespace orv;

static const char* const msg_rate = ORV_MSG(pickblend, ORV_TEXT_RECOPT);
static const char* const msg_Parallel = ORV_MSG(pickblend, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_Half_N = ORV_MSG(pickblend, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(pickblend, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(pickblend, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(pickblend, ORV_TEXT_GENEID_SHORT);

// Everything crossover::cross needs: the parse format, the rate's name and default of 0.5, the
// messages it raises, and the double and int kernel tables chosen by the chromosomes' type.
static const crossover::Member member = {
    "O|OOOO:pickblend", "RecOpt", 0.5, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    pickblend_k::kernels_double, pickblend_k::kernels_int};

// Parsing, checks and kernel dispatch all happen in crossover::cross; this file supplies only the
// member table.
static PyObject* pickblend(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(pickblend_doc,
             "pickblend : function - 离散重组(Discrete recombination)\n"
             "\n"
             "描述:\n"
             "    对每对父代，两个子代各自以概率RecOpt从另一个父代取得每个基因（有基因分组时每段），\n"
             "    两个子代的抽取相互独立，因此同一位置上两个子代可能来自同一个父代。\n"
             "    Half_N为True时与均匀分布交叉(evencross)相同；全局交叉时同均匀分布交叉。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING_PER_GENE
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("pickblend", "RecOpt")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("RecOpt", "重组概率", "0.5")
             ORV_DOC_CROSS_NO_GLOBAL_RATE
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "Core version: 2.7");

// Registers the function with its docstring, with exec_numpy run when the module loads.
ORV_SINGLE_MODULE(pickblend, pickblend_doc, exec_numpy)
