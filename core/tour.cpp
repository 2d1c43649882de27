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
             "输入参数:\n" ORV_SELECTION_DOC_FITNV_N "\n" ORV_SELECTION_DOC_NSEL
             "\n" TOURNAMENT_DOC_TOUR "\n" ORV_SELECTION_DOC_PARALLEL
             "\n"
             "输出参数:\n" ORV_SELECTION_DOC_NEWCHRIX
             "\n"
             "参考文献:\n" TOURNAMENT_DOC_REFERENCE
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(tour, tour_doc, orv::exec_numpy)
