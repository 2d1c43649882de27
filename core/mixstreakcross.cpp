// mixstreakcross: shuffled exponential crossover.
#include "front/crossover.hpp"
#include "_mixstreakcross.hpp"

using namespace orv;

// msg_Parallel is declared first here, yet member lists msg_rate first, as in the other crossover
// modules; only member's order is seen by crossover::cross.
static const char* const msg_Parallel = ORV_MSG(mixstreakcross, ORV_TEXT_PARALLEL);
static const char* const msg_rate = ORV_MSG(mixstreakcross, ORV_TEXT_XOVR);
static const char* const msg_Half_N = ORV_MSG(mixstreakcross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(mixstreakcross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(mixstreakcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(mixstreakcross, ORV_TEXT_GENEID_SHORT);

// This uses the same format and the same XOVR default of 0.7 as mixcutcross. The fourth field is
// true here, the one setting besides names and kernel tables where the two members differ.
static const crossover::Member member = {
    "O|OOOO:mixstreakcross", "XOVR", 0.7, true,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    mixstreakcross_k::kernels_double, mixstreakcross_k::kernels_int};

// This is a thin entry point: crossover::cross parses the arguments against member's format and
// runs the kernel tables member names.
static PyObject* mixstreakcross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(mixstreakcross_doc,
             "mixstreakcross : function - 洗牌指数交叉(Shuffled exponential crossover)\n"
             "\n"
             "描述:\n"
             "    对每对父代（全局交叉时对每个子代）先随机打乱基因（或基因段）的顺序，再在打乱后的顺序上\n"
             "    进行指数交叉：交换的长度与指数交叉相同，但交换的是随机的一组基因而不是连续的一段。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("mixstreakcross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.7")
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "参考文献:\n"
             "    R. Storn, K. Price. Differential Evolution - A Simple and Efficient Heuristic for Global\n"
             "    Optimization over Continuous Spaces. Journal of Global Optimization, 1997, 11(4): 341-359.\n"
             "\n"
             "Core version: 2.7");

// The module is built around this single function, with exec_numpy as its exec step.
ORV_SINGLE_MODULE(mixstreakcross, mixstreakcross_doc, exec_numpy)
