// wheelpick: roulette-wheel selection.
#include "_wheelpick.hpp"

static const orv::selection::Messages msgs = ORV_SELECTION_MESSAGES(wheelpick);

static PyObject* wheelpick(PyObject* args, PyObject* kwargs) {
    return wheel::front<_wheelpick>(args, kwargs, "OO|OO:wheelpick", msgs);
}

PyDoc_STRVAR(
    wheelpick_doc,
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
    "输入参数:\n" ORV_SELECTION_DOC_FITNV_N "\n" ORV_SELECTION_DOC_NSEL
    "\n" ORV_SELECTION_DOC_IGNORED("params2") "\n" ORV_SELECTION_DOC_PARALLEL
                                              "\n"
                                              "输出参数:\n" ORV_SELECTION_DOC_NEWCHRIX
                                              "\n"
                                              "参考文献:\n"
                                              "    [1] Goldberg D E. Genetic Algorithms in Search, "
                                              "Optimization and Machine Learning[M].\n"
                                              "    Addison-Wesley, 1989.\n"
                                              "\n"
                                              "Core version: 2.7");

ORV_SINGLE_MODULE(wheelpick, wheelpick_doc, orv::exec_numpy)
