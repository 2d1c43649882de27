// spokepick: stochastic universal sampling.
#include "front/selection.hpp"
#include "_spokepick.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(spokepick, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(spokepick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(spokepick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(spokepick, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(spokepick, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(spokepick, ORV_TEXT_FITNV_EMPTY);

// The format takes FitnV_N and Nsel as required and params2 and Parallel as optional; the
// docstring says params2 is ignored. The inner braces group the three FitnV messages (integer,
// shape, type) apart from the Parallel, Nsel and empty-input messages.
static const selection::Wheel member = {
    "OO|OO:spokepick",
    {msg_Parallel, {msg_FitnV_int, msg_FitnV_shape, msg_FitnV_type}, msg_Nsel, msg_empty},
    spokepick_k::_spokepick};

static PyObject* spokepick(PyObject* args, PyObject* kwargs) {
    // selection::wheel parses and checks the arguments and runs spokepick_k::_spokepick. By the
    // docstring, this yields Nsel equally spaced pointers from one random offset, with the chosen
    // indices returned in ascending order.
    return selection::wheel(member, args, kwargs);
}

PyDoc_STRVAR(spokepick_doc,
             "spokepick : function - 随机抽样选择(Stochastic universal sampling)\n"
             "\n"
             "描述:\n"
             "    把种群的适应度依次排成一个轮盘，在其上放置Nsel个等间距的指针，\n"
             "    指针的起点由一个随机偏移量决定，每个指针选中其所指的个体。\n"
             "    每个个体被选中的次数接近其期望值(适应度占总适应度的比例乘以Nsel)，\n"
             "    选出的索引按从小到大的顺序排列。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = spokepick(FitnV_N, Nsel)\n"
             "    NewChrIx = spokepick(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = spokepick(FitnV_N, Nsel, params2, Parallel)\n"
             "\n"
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_IGNORED("params2")
             "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(spokepick, spokepick_doc, exec_numpy)
