// wheelpick: roulette-wheel selection.
#include "front/selection.hpp"
#include "_wheelpick.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(wheelpick, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(wheelpick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(wheelpick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(wheelpick, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(wheelpick, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(wheelpick, ORV_TEXT_FITNV_EMPTY);

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

static PyObject* wheelpick(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:wheelpick", names, &FitnV_N, &Nsel, &params2, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const int64_t Nind = selection::population(FitnV_N, msgs_FitnV);
    const Ref column = selection::fitness_column(FitnV_N);
    selection::nsel(Nsel, msg_Nsel);
    if (Nind < 1) fail(msg_empty);
    const Ref sums = selection::running_sums(column.get());
    const uint32_t randDelta = draw_randDelta();

    const Array sums64 = selection::converted(sums.get());
    if (sums64.size() != Nind) fail(msg_FitnV_shape);  // a subclass's own cumsum
    View<int32_t> NewChrIx = selection::indices(Nsel);   // NumPy takes Nsel as given
    const View<double> cumfit = take<double>(sums64.get());
    c_int(cumfit.size());
    c_int(NewChrIx.dim(0));
    wheelpick_k::_wheelpick(cumfit.data(), NewChrIx.data(), cumfit.size(), NewChrIx.dim(0),
                            randDelta, mode);
    return NewChrIx.release();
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
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_IGNORED("params2")
             "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "参考文献:\n"
             "    [1] Goldberg D E. Genetic Algorithms in Search, Optimization and Machine "
             "Learning[M].\n"
             "    Addison-Wesley, 1989.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(wheelpick, wheelpick_doc, exec_numpy)
