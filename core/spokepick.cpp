// spokepick: stochastic universal sampling.
#include "_spokepick.hpp"

static const orv::selection::Messages msgs = ORV_SELECTION_MESSAGES(spokepick);

static PyObject* spokepick(PyObject* args, PyObject* kwargs) {
    return wheel::front<_spokepick>(args, kwargs, "OO|OO:spokepick", msgs);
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
             "输入参数:\n" ORV_SELECTION_DOC_FITNV_N "\n" ORV_SELECTION_DOC_NSEL
             "\n" ORV_SELECTION_DOC_IGNORED("params2") "\n" ORV_SELECTION_DOC_PARALLEL
                                                       "\n"
                                                       "输出参数:\n" ORV_SELECTION_DOC_NEWCHRIX
                                                       "\n"
                                                       "Core version: 2.7");

ORV_SINGLE_MODULE(spokepick, spokepick_doc, orv::exec_numpy)
