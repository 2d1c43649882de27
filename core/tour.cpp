// tour: tournament selection.
#include "front/selection.hpp"
#include "_tour.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(tour, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(tour, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(tour, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(tour, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(tour, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(tour, ORV_TEXT_FITNV_EMPTY);

// The record bundles the argument format "OO|OO:tour" (two required arguments, two optional), the
// error messages with the three FitnV ones grouped as one entry, and the kernel tour_k::_tour;
// selection::tournament reads all of them, so their order must follow the fields of
// selection::Tournament.
static const selection::Tournament member = {
    "OO|OO:tour",
    {msg_Parallel, {msg_FitnV_int, msg_FitnV_shape, msg_FitnV_type}, msg_Nsel, msg_empty},
    tour_k::_tour};

// All parsing, checking and selection happen in selection::tournament; this wrapper only supplies
// the record above with the caller's arguments.
static PyObject* tour(PyObject* args, PyObject* kwargs) {
    return selection::tournament(member, args, kwargs);
}

// Adjacent string literals join at compile time, so each ORV_DOC_ macro spliced into this text
// must expand to a string literal.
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
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_TOUR
             "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "参考文献:\n" ORV_DOC_TOUR_REFERENCE
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(tour, tour_doc, exec_numpy)
