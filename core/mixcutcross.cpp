// mixcutcross: shuffle crossover.
#include "front/crossover.hpp"
#include "_mixcutcross.hpp"

using namespace orv;

// The position of each of these texts inside member below decides which argument it reports on,
// not the order of these declarations.
static const char* const msg_rate = ORV_MSG(mixcutcross, ORV_TEXT_XOVR);
static const char* const msg_Parallel = ORV_MSG(mixcutcross, ORV_TEXT_PARALLEL);
static const char* const msg_Half_N = ORV_MSG(mixcutcross, ORV_TEXT_HALF_N);
static const char* const msg_list = ORV_MSG(mixcutcross, ORV_TEXT_CHROMS_EMPTY);
static const char* const msg_dims = ORV_MSG(mixcutcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_GeneID = ORV_MSG(mixcutcross, ORV_TEXT_GENEID_SHORT);

// "O|OOOO" makes OldChrom the only required argument and allows up to four optional ones. The rate
// is named XOVR and defaults to 0.7. The fourth field is false here and true in mixstreakcross,
// whose member otherwise differs only in module name and kernel tables.
static const crossover::Member member = {
    "O|OOOO:mixcutcross", "XOVR", 0.7, false,
    msg_rate, msg_Parallel, msg_Half_N, msg_list, msg_dims, msg_GeneID,
    mixcutcross_k::kernels_double, mixcutcross_k::kernels_int};

// crossover::cross does all the work, from parsing args and kwargs to returning the new
// population. It is steered entirely by member, so a change of behaviour belongs in member or in
// the kernels.
static PyObject* mixcutcross(PyObject* args, PyObject* kwargs) {
    return crossover::cross(member, args, kwargs);
}

PyDoc_STRVAR(mixcutcross_doc,
             "mixcutcross : function - 洗牌交叉(Shuffle crossover)\n"
             "\n"
             "描述:\n"
             "    对每对配对的父代以概率XOVR进行交叉：先随机打乱基因（或基因段）的顺序，再在打乱后的\n"
             "    顺序上进行单点交叉，因此被交换的是随机的一部分基因（至少一个，且不会是全部）；\n"
             "    基因的位置不变，无需还原顺序。\n"
             ORV_DOC_CROSS_LIST ORV_DOC_CROSS_PAIRING
             "\n"
             "语法:\n" ORV_DOC_CROSS_SYNTAX("mixcutcross", "XOVR")
             "\n"
             "输入参数:\n" ORV_DOC_CROSS_OLDCHROM ORV_DOC_CROSS_RATE("XOVR", "交叉概率", "0.7")
             ORV_DOC_CROSS_NO_GLOBAL_RATE
             ORV_DOC_CROSS_HALF_N ORV_DOC_CROSS_GENEID ORV_DOC_CROSS_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_CROSS_OUTPUT
             "\n"
             "参考文献:\n"
             "    L. J. Eshelman, R. A. Caruana, J. D. Schaffer. Biases in the crossover landscape.\n"
             "    Proceedings of the Third International Conference on Genetic Algorithms, 1989: 10-19.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(mixcutcross, mixcutcross_doc, exec_numpy)
