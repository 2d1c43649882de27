// coincross: binomial distribution crossover.
#include "front/crossover.hpp"
#include "_coincross.hpp"

using namespace orv;

// Each message is built by ORV_MSG with coincross as the function name and raised when the
// matching argument check fails.
static const char* const msg_rate = ORV_MSG(coincross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(coincross, ORV_TEXT_PARALLEL);
static const char* const msg_Half_N = ORV_MSG(coincross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(coincross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(coincross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(coincross, ORV_TEXT_GENEID_SHORT);

// Holds everything crossover::cross needs for this operator: the argument format (one required and
// four optional arguments), the rate's name XOVR with its default of 0.7, the six messages and the
// double and int kernel tables.
static const crossover::Member member = {
    "O|OOOO:coincross", "XOVR", 0.7, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    coincross_k::kernels_double, coincross_k::kernels_int};

// Argument parsing, checks and the kernel call all happen in crossover::cross, driven only by
// member.
static PyObject* coincross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(coincross_doc,
             "coincross : function - 二项分布交叉(Binomial distribution crossover)\n"
             "\n"
             "描述:\n"
             "    差分进化的二项式交叉：每个子代必定从另一个父代继承一个随机位置的基因，\n"
             "    其余每个基因以概率XOVR来自另一个父代；有基因分组时整段一起交换。\n"
             "    全局交叉时XOVR同样起作用。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("coincross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.7")
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "Core version: 2.7");

// Registers coincross as a single-function module with coincross_doc as its documentation.
ORV_SINGLE_MODULE(coincross, coincross_doc, exec_numpy)
