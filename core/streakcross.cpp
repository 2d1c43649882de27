// streakcross: exponential crossover.
#include "front/crossover.hpp"
#include "_streakcross.hpp"

using namespace orv;

static const char* const msg_rate = ORV_MSG(streakcross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(streakcross, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_Half_N = ORV_MSG(streakcross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(streakcross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(streakcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(streakcross, ORV_TEXT_GENEID_SHORT);

// OldChrom is required and four arguments are optional. The rate's keyword is "XOVR" with default
// 0.7, and separate kernel sets for float64 and int chromosomes are both handed to
// crossover::cross.
static const crossover::Member member = {
    "O|OOOO:streakcross", "XOVR", 0.7, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    streakcross_k::kernels_double, streakcross_k::kernels_int};

static PyObject* streakcross(PyObject* args, PyObject* kwargs) {
    // Parsing, pairing, the list or matrix forms and the kernel call are all left to
    // crossover::cross, driven by member.
    return crossover::cross(member, args, kwargs);
}

// By the docstring, the first gene of the run always swaps and each next one continues with
// probability XOVR. With XOVR 0.7, a run reaches at least three genes with probability 0.7 × 0.7 =
// 0.49, wrapping from the end to the start and never exceeding the chromosome.
PyDoc_STRVAR(streakcross_doc,
             "streakcross : function - 指数交叉(Exponential crossover)\n"
             "\n"
             "描述:\n"
             "    差分进化的指数交叉：从随机的起点开始（到末尾后回到开头）交换一串连续的基因（或基因段），\n"
             "    第一个一定交换，之后每个以概率XOVR继续交换，至多交换全部基因。不进行配对概率检验，\n"
             "    XOVR只决定交换的长度，全局交叉时同样如此。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("streakcross", "XOVR")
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

// exec_numpy alone is enough for module initialisation, since nothing else is imported.
ORV_SINGLE_MODULE(streakcross, streakcross_doc, exec_numpy)
