// tour: tournament selection.
#include "_tour.hpp"

static const orv::selection::Messages msgs = ORV_SELECTION_MESSAGES(tour);

static PyObject* tour(PyObject* args, PyObject* kwargs) {
    return tournament::front<_tour>(args, kwargs, "OO|OO:tour", msgs);
}

PyDoc_STRVAR(tour_doc,
"tour : function - 锦标赛选择(Tournament selection)\n"
"\n"
"描述:\n"
"    每次选择时有放回地随机抽取Tour个个体进行比较，适应度最大的个体胜出并被选中；\n"
"    适应度相同时先被抽到的个体胜出。\n"
"\n"
"语法:\n"
"    NewChrIx = tour(FitnV_N, Nsel)\n"
"    NewChrIx = tour(FitnV_N, Nsel, Tour)\n"
"    NewChrIx = tour(FitnV_N, Nsel, Tour, Parallel)\n"
"\n"
"输入参数:\n"
"    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n"
"               int  - 或者为种群个体数N，此时视为N个适应度均为1的个体。\n"
"\n"
"    Nsel     : int - 要选择的个体数目，可以大于种群个体数。\n"
"\n"
"    Tour     : int - (可选参数)锦标赛的规模，即每次参与比较的个体数，缺省或为None时为2；\n"
"               大于种群个体数时取2。\n"
"\n"
"    Parallel : bool - (可选参数)是否并行选择，缺省或为None时为False。\n"
"\n"
"输出参数:\n"
"    NewChrIx : array - 被选中的个体在种群中的索引(int32一维数组)。\n"
"\n"
"参考文献:\n"
"    [1] Miller B L, Goldberg D E. Genetic Algorithms, Tournament Selection, and the Effects of\n"
"    Noise[J]. Complex Systems, 1995, 9(3): 193-212.\n"
"\n"
"Core version: 2.7");

static PyMethodDef tour_methods[] = {
    ORV_FUNCTION("tour", tour, tour_doc),
    {nullptr, nullptr, 0, nullptr},
};

ORV_MODULE(tour, tour_methods, orv::exec_numpy)
