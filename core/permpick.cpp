// permpick: random permutation selection, Nsel distinct individuals in draw order.
#include "front/selection.hpp"
#include "_permpick.hpp"

using namespace orv;

static const char* const msg_FitnV_int = ORV_MSG(permpick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(permpick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(permpick, ORV_TEXT_FITNV_TYPE);
// Raised both by selection::nsel's own check and when Nsel exceeds N.
static const char* const msg_Nsel =
    ORV_MSG(permpick, "Nsel must be an integer bigger than 0 and not bigger than N. "
        "(Nsel必须是一个大于0且不大于N的正整数。)");

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// Checks FitnV_N and Nsel, draws one randDelta, and lets the kernel write the first Nsel entries
// of a random permutation of 0 .. N-1 into an int32 array.
static PyObject* permpick(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel = Py_None, *params2 = Py_None, *params3 = Py_None;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "params3", nullptr};
    parse(args, kwargs, "O|OOO:permpick", names, &FitnV_N, &Nsel, &params2, &params3);

    const int64_t rows = selection::population(FitnV_N, msgs_FitnV);
    // N and Nsel as host ints (an int FitnV_N or Nsel as given), for the comparison and for
    // NumPy, which takes the count as it is
    const Ref N = selection::size_object(FitnV_N, rows);
    // A missing or None Nsel skips both checks, and the full N indices are drawn.
    if (Nsel != Py_None) {
        selection::nsel(Nsel, msg_Nsel);
        // Compared as host objects against N: with N = 5, Nsel 5 passes and 6 fails.
        if (rich_compare(Nsel, N.get(), Py_GT)) fail(msg_Nsel);
    }
    // Drawn only after every check has passed.
    const uint32_t randDelta = draw_randDelta();
    View<int32_t> NewChrIx = selection::indices(Nsel == Py_None ? N.get() : Nsel);
    // Both counts must fit an int before the kernel is called.
    const int n = c_int(rows);
    c_int(NewChrIx.dim(0));
    // The kernel reports failure through status rather than by return value, so it is checked
    // right after the call.
    Status status;
    permpick_k::_permpick(n, NewChrIx.dim(0), NewChrIx.data(), randDelta, status);
    raise_if_failed(status);
    return NewChrIx.release();
}

PyDoc_STRVAR(permpick_doc,
             "permpick : function - 随机排列选择(Random permutation selection)\n"
             "\n"
             "描述:\n"
             "    不看适应度，从N个个体中不重复地随机选出Nsel个个体：\n"
             "    结果是0, 1, ..., N-1的一个随机排列的前Nsel个元素，按抽取的先后顺序排列。\n"
             "    Nsel缺省时返回全部N个索引的一个随机排列。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = permpick(FitnV_N)\n"
             "    NewChrIx = permpick(FitnV_N, Nsel)\n"
             "    NewChrIx = permpick(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = permpick(FitnV_N, Nsel, params2, params3)\n"
             "\n"
             "输入参数:\n"
             "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，其值不被使用；\n"
             "               int  - 或者为种群个体数N。\n"
             "\n"
             "    Nsel     : int - (可选参数)要选择的个体数目，不能大于N，缺省或为None时为N。\n"
             "\n"
             "    params2, params3 : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
             "\n"
             "输出参数:\n"
             "    NewChrIx : array - 被选中的互不相同的个体索引(int32一维数组)。\n"
             "\n"
             "Core version: 2.7");

// Registers the function with its docstring, with exec_numpy run when the module loads.
ORV_SINGLE_MODULE(permpick, permpick_doc, exec_numpy)
