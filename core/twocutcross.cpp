// twocutcross: double-point crossover.
#include "front/crossover.hpp"
#include "_twocutcross.hpp"

using namespace orv;

static const char* const msg_rate = ORV_MSG(twocutcross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(twocutcross, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_Half_N = ORV_MSG(twocutcross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(twocutcross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(twocutcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(twocutcross, ORV_TEXT_GENEID_SHORT);

static const crossover::Member member = {
    "O|OOOO:twocutcross", "XOVR", 0.7, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    twocutcross_k::kernels_double, twocutcross_k::kernels_int};

static PyObject* twocutcross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(twocutcross_doc,
             "twocutcross : function - 两点交叉(Double-point crossover)\n"
             "\n"
             "描述:\n"
             "    对每对配对的父代以概率XOVR进行交叉：随机选取两个切点，交换两个父代在两切点之间\n"
             "    （含两端）的基因；有基因分组时按标记升序交换两段之间（含两端）的各段。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("twocutcross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.7")
             ORV_DOC_CROSS_NO_GLOBAL_RATE
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "参考文献:\n"
             "    K. A. De Jong. An Analysis of the Behavior of a Class of Genetic Adaptive Systems.\n"
             "    PhD thesis, University of Michigan, 1975.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(twocutcross, twocutcross_doc, exec_numpy)
