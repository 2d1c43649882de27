// blindpick: uncommitted random selection, Nsel indices drawn uniformly with replacement.
#include "front/selection.hpp"

using namespace orv;

static const char* const msg_FitnV_int = ORV_MSG(blindpick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(blindpick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(blindpick, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(blindpick, ORV_TEXT_NSEL);

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

static PyObject* blindpick(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *params3 = Py_None;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "params3", nullptr};
    parse(args, kwargs, "OO|OO:blindpick", names, &FitnV_N, &Nsel, &params2, &params3);

    // population validates FitnV_N as a fitness column or a count and returns rows, which is used
    // only to build the bound below; fitness values are never read.
    const int64_t rows = selection::population(FitnV_N, msgs_FitnV);
    // The converted count is discarded: the call only rejects a bad Nsel, and the original object
    // goes to randint as size.
    selection::nsel(Nsel, msg_Nsel);

    // np.random.randint(Nind, size=Nsel) on NumPy's global generator
    Ref Nind = selection::size_object(FitnV_N, rows);
    Ref randint = numpy_randint();
    // A one-name kwnames tuple makes the last vectorcall argument the keyword size.
    Ref kwnames = own(Py_BuildValue("(s)", "size"));
    PyObject* const call[] = {Nind.get(), Nsel};
    // nargs is 1, so Nind is positional and Nsel binds to size; with Nind 5 and Nsel 3, the result
    // holds three indices, each from 0 to 4, with repeats allowed.
    return own(PyObject_Vectorcall(randint.get(), call, 1, kwnames.get())).release();
}

PyDoc_STRVAR(blindpick_doc,
             "blindpick : function - 无约束随机选择(Uncommitted random selection)\n"
             "\n"
             "描述:\n"
             "    不看适应度，从种群中有放回地均匀随机选出Nsel个个体，\n"
             "    随机数来自Numpy的全局随机数发生器。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = blindpick(FitnV_N, Nsel)\n"
             "    NewChrIx = blindpick(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = blindpick(FitnV_N, Nsel, params2, params3)\n"
             "\n"
             "输入参数:\n"
             "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，其值不被使用；\n"
             "               int  - 或者为种群个体数N。\n"
             "\n"
             "    Nsel     : int - 要选择的个体数目，可以大于父代个体数。\n"
             "\n"
             "    params2, params3 : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
             "\n"
             "输出参数:\n"
             "    NewChrIx : array - 被选中的个体在种群中的索引(一维数组)。\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(blindpick, blindpick_doc, exec_numpy)
