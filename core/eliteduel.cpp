// eliteduel: elitist tournament selection.
#include "_eliteduel.hpp"

static const orv::selection::Messages msgs = ORV_SELECTION_MESSAGES(eliteduel);

static PyObject* eliteduel(PyObject* args, PyObject* kwargs) {
    return tournament::front<_eliteduel>(args, kwargs, "OO|OO:eliteduel", msgs);
}

PyDoc_STRVAR(
    eliteduel_doc,
    "eliteduel : function - 精英保留的锦标赛选择(Elitist tournament selection)\n"
    "\n"
    "描述:\n"
    "    先按锦标赛选择选出Nsel个个体：每次有放回地随机抽取Tour个个体，适应度最大者胜出；\n"
    "    然后保证种群中适应度最大的个体出现在选择结果中：若它未被选中，\n"
    "    则用它替换被选个体中适应度最高的那一个。\n"
    "\n"
    "语法:\n"
    "    NewChrIx = eliteduel(FitnV_N, Nsel)\n"
    "    NewChrIx = eliteduel(FitnV_N, Nsel, Tour)\n"
    "    NewChrIx = eliteduel(FitnV_N, Nsel, Tour, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_SELECTION_DOC_FITNV_N "\n" ORV_SELECTION_DOC_NSEL "\n" TOURNAMENT_DOC_TOUR
    "\n" ORV_SELECTION_DOC_PARALLEL
    "\n"
    "输出参数:\n" ORV_SELECTION_DOC_NEWCHRIX
    "\n"
    "参考文献:\n" TOURNAMENT_DOC_REFERENCE
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(eliteduel, eliteduel_doc, orv::exec_numpy)
