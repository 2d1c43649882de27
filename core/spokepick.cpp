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

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

static PyObject* spokepick(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:spokepick", names, &FitnV_N, &Nsel, &params2, &Parallel);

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
    spokepick_k::_spokepick(cumfit.data(), NewChrIx.data(), cumfit.size(), NewChrIx.dim(0),
                            randDelta, mode);
    return NewChrIx.release();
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
