// wheelpick: roulette-wheel selection.
#include "front/selection.hpp"
#include "_wheelpick.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(wheelpick, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(wheelpick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(wheelpick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(wheelpick, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(wheelpick, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(wheelpick, ORV_TEXT_FITNV_EMPTY);

static const selection::Wheel member = {
    "OO|OO:wheelpick",
    {msg_Parallel, {msg_FitnV_int, msg_FitnV_shape, msg_FitnV_type}, msg_Nsel, msg_empty},
    wheelpick_k::_wheelpick};

static PyObject* wheelpick(PyObject* args, PyObject* kwargs) {
    return selection::wheel(member, args, kwargs);
}

PyDoc_STRVAR(wheelpick_doc,
             "wheelpick : function - 轮盘赌选择(Roulette wheel selection)\n"
             "\n"
             "描述:\n"
             "    按适应度比例选择个体：每次选择独立地转动一次轮盘，\n"
             "    个体被选中的概率与其适应度成正比(有放回)。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = wheelpick(FitnV_N, Nsel)\n"
             "    NewChrIx = wheelpick(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = wheelpick(FitnV_N, Nsel, params2, Parallel)\n"
             "\n"
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_IGNORED("params2")
             "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "参考文献:\n"
             "    [1] Goldberg D E. Genetic Algorithms in Search, Optimization and Machine "
             "Learning[M].\n"
             "    Addison-Wesley, 1989.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(wheelpick, wheelpick_doc, exec_numpy)
