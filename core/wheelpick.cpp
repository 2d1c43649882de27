// wheelpick: roulette-wheel selection.
#include "_wheelpick.hpp"

static const orv::selection::Messages msgs = ORV_SELECTION_MESSAGES(wheelpick);

static PyObject* wheelpick(PyObject* args, PyObject* kwargs) {
    return wheel::front<_wheelpick>(args, kwargs, "OO|OO:wheelpick", msgs);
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
"参考文献:\n"
"    [1] Goldberg D E. Genetic Algorithms in Search, Optimization and Machine Learning[M].\n"
"    Addison-Wesley, 1989.\n"
"\n"
"Core version: 2.7");

static PyMethodDef wheelpick_methods[] = {
    ORV_FUNCTION("wheelpick", wheelpick, wheelpick_doc),
    {nullptr, nullptr, 0, nullptr},
};

ORV_MODULE(wheelpick, wheelpick_methods, orv::exec_numpy)
