// eliteduel: elitist tournament selection.
#include "front/selection.hpp"
#include "_eliteduel.hpp"

using namespace orv;

// These message texts reach the shared tournament routine only through `member` below, grouped in
// the order its fields take them: Parallel, the three FitnV_N texts, Nsel, then the
// empty-population text.
static const char* const msg_Parallel = ORV_MSG(eliteduel, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(eliteduel, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(eliteduel, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(eliteduel, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(eliteduel, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(eliteduel, ORV_TEXT_FITNV_EMPTY);

// Bundles what differs per operator: the parse format "OO|OO:eliteduel" (FitnV_N and Nsel
// required, Tour and Parallel optional), the messages, and the kernel eliteduel_k::_eliteduel that
// selection::tournament runs after its checks.
static const selection::Tournament member = {
    "OO|OO:eliteduel",
    {msg_Parallel, {msg_FitnV_int, msg_FitnV_shape, msg_FitnV_type}, msg_Nsel, msg_empty},
    eliteduel_k::_eliteduel};

// All argument parsing, validation and the call to the kernel happen in selection::tournament,
// driven entirely by `member`.
static PyObject* eliteduel(PyObject* args, PyObject* kwargs) {
    return selection::tournament(member, args, kwargs);
}

// The help text is joined from shared ORV_DOC fragments by adjacent string-literal concatenation,
// so edits to those macros change this text too.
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
    "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_TOUR
    "\n" ORV_DOC_SELECT_PARALLEL
    "\n"
    "输出参数:\n" ORV_DOC_NEWCHRIX
    "\n"
    "参考文献:\n" ORV_DOC_TOUR_REFERENCE
    "\n"
    "Core version: 2.7");

// exec_numpy is the module's exec step, run when the module is first imported.
ORV_SINGLE_MODULE(eliteduel, eliteduel_doc, exec_numpy)
