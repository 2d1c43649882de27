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

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

static PyObject* tour(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *Tour = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "Tour", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:tour", names, &FitnV_N, &Nsel, &Tour, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const int64_t Nind = selection::population(FitnV_N, msgs_FitnV);
    const Ref column = selection::fitness_column(FitnV_N);
    selection::nsel(Nsel, msg_Nsel);
    if (Nind < 1) fail(msg_empty);
    const int64_t size = selection::tour_size(Tour, Nind);
    View<int32_t> NewChrIx = selection::indices(Nsel);  // NumPy takes Nsel as given
    const uint32_t randDelta = draw_randDelta();

    // the column as it is now: int(Tour) and the seed may have run the caller's code
    const View<double> FitnV = take<double>(column.get(), {kAny, 1}, msg_FitnV_shape);
    if (FitnV.dim(0) < 1) fail(msg_empty);
    c_int(FitnV.dim(0));
    c_int(NewChrIx.dim(0));
    const int T = c_int(size);
    tour_k::_tour(FitnV.data(), NewChrIx.data(), FitnV.dim(0), NewChrIx.dim(0), T, randDelta,
                  mode);
    return NewChrIx.release();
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
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_TOUR
             "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "参考文献:\n" ORV_DOC_TOUR_REFERENCE
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(tour, tour_doc, exec_numpy)
