// onecutcross: single-point crossover.
#include "front/crossover.hpp"
#include "_onecutcross.hpp"

using namespace orv;

// These six texts fill the same member slots as in the other crossover modules: rate, Parallel,
// Half_N, list, dims and GeneID.
static const char* const msg_rate = ORV_MSG(onecutcross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(onecutcross, ORV_TEXT_PARALLEL);
static const char* const msg_Half_N = ORV_MSG(onecutcross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(onecutcross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(onecutcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(onecutcross, ORV_TEXT_GENEID_SHORT);

// This has the same parse format, XOVR name and 0.7 default as mixcutcross, with the fourth field
// false as there. Only the module name inside the format and the kernel tables change.
static const crossover::Member member = {
    "O|OOOO:onecutcross", "XOVR", 0.7, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    onecutcross_k::kernels_double, onecutcross_k::kernels_int};

// All argument handling and the crossover itself run in crossover::cross, driven by member.
static PyObject* onecutcross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(onecutcross_doc,
             "onecutcross : function - 单点交叉(Single-point crossover)\n"
             "\n"
             "描述:\n"
             "    对每对配对的父代以概率XOVR进行交叉：随机选取一个切点，交换两个父代切点之后的全部基因；\n"
             "    有基因分组时切点落在两段之间（按标记升序），交换标记较大的各段。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("onecutcross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.7")
             ORV_DOC_CROSS_NO_GLOBAL_RATE
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "参考文献:\n"
             "    J. H. Holland. Adaptation in Natural and Artificial Systems. University of Michigan Press, 1975.\n"
             "\n"
             "Core version: 2.7");

// The module is built around onecutcross alone, with exec_numpy as its exec step.
ORV_SINGLE_MODULE(onecutcross, onecutcross_doc, exec_numpy)
