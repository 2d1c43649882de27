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
"输入参数:\n"
"    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n"
"               int  - 或者为种群个体数N，此时视为N个适应度均为1的个体。\n"
"\n"
"    Nsel     : int - 要选择的个体数目，可以大于种群个体数。\n"
"\n"
"    params2  : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
"\n"
"    Parallel : bool - (可选参数)是否并行选择，缺省或为None时为False。\n"
"\n"
"输出参数:\n"
"    NewChrIx : array - 被选中的个体在种群中的索引(int32一维数组)。\n"
"\n"
"Core version: 2.7");

static PyMethodDef spokepick_methods[] = {
    ORV_FUNCTION("spokepick", spokepick, spokepick_doc),
    {nullptr, nullptr, 0, nullptr},
};

ORV_MODULE(spokepick, spokepick_methods, orv::exec_numpy)
