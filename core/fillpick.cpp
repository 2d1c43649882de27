// fillpick: random compensation selection, every individual once in one random cyclic shift.
#include "front/selection.hpp"
#include "_fillpick.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(fillpick, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(fillpick, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(fillpick, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type =
    ORV_MSG(fillpick, "FitnV_N must be a n*1 Numpy ndarray while n > 0 or FitnV_N is an "
        "integer that bigger than 0. (输入参数FitnV_N必须是n行1列的Numpy "
        "ndarray类型矩阵或者是一个正整数。)");
static const char* const msg_empty =
    ORV_MSG(fillpick, "FitnV_N must be a n*1 (n > 0) Numpy ndarray when it is not an "
        "integer. (当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy "
        "ndarray类型矩阵，n必须大于0。)");

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// The fitness values are never read: FitnV_N only fixes the population size, and params1 and
// params2 are accepted and ignored so the call matches the other selection operators.
static PyObject* fillpick(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *params1 = Py_None, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "params1", "params2", "Parallel", nullptr};
    parse(args, kwargs, "O|OOO:fillpick", names, &FitnV_N, &params1, &params2, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // The population size comes from FitnV_N, either an integer given directly or the row count of
    // a column of fitness values.
    const int64_t Nind = selection::population(FitnV_N, msgs_FitnV);
    // Both zero and a negative integer are rejected here, as is an empty column, so the kernel
    // always gets at least one index to fill.
    if (Nind < 1) fail(msg_empty);
    // The size object passed to selection::indices keeps an integer FitnV_N as the caller gave it,
    // so that object fixes the result's length.
    const Ref size = selection::size_object(FitnV_N, Nind);  // an int FitnV_N as given
    // A new shift seed is drawn on every call, so two calls on the same population generally
    // return different rotations.
    const uint32_t randDelta = draw_randDelta();
    View<int32_t> NewChrIx = selection::indices(size.get());
    c_int(NewChrIx.dim(0));
    // Per the help text, element i becomes (i + Rg) mod Nind: with Nind = 5 and Rg = 2 the result
    // is [2, 3, 4, 0, 1], and it is the same whether filled serially or in parallel.
    fillpick_k::_fillpick(NewChrIx.data(), NewChrIx.dim(0), randDelta, mode);
    return NewChrIx.release();
}

PyDoc_STRVAR(
    fillpick_doc,
    "fillpick : function - 随机补偿选择(Random compensation selection)\n"
    "\n"
    "描述:\n"
    "    不看适应度，返回把0, 1, ..., Nind-1整体随机循环移位后的索引：\n"
    "    第i个元素为(i + Rg) mod Nind，Rg是本次调用随机产生的位移量(1到Nind-1)。\n"
    "    每个个体恰好被选中一次，只是顺序不同；当Nind不小于2时，\n"
    "    第i个元素不等于i，因此可以作为第i个个体的配对个体(例如差分进化的基向量)。\n"
    "    例如Nind = 5, Rg = 2时，返回[2, 3, 4, 0, 1]。\n"
    "\n"
    "语法:\n"
    "    NewChrIx = fillpick(FitnV_N)\n"
    "    NewChrIx = fillpick(FitnV_N, params1)\n"
    "    NewChrIx = fillpick(FitnV_N, params1, params2)\n"
    "    NewChrIx = fillpick(FitnV_N, params1, params2, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray，n > 0)，其值不被使用；\n"
    "               int  - 或者为种群个体数N。\n"
    "\n"
    "    params1  : 无用参数，仅用于与其他选择算子保持一致的调用格式(其他算子的Nsel位置)。\n"
    "\n"
    "    params2  : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
    "\n"
    "    Parallel : bool - (可选参数)是否并行填充结果，缺省或为None时为False。\n"
    "               并行与串行的结果相同。\n"
    "\n"
    "输出参数:\n"
    "    NewChrIx : array - 长度为Nind的个体索引(int32一维数组)。\n"
    "\n"
    "参考文献:\n"
    "    [1] Storn R, Price K. Differential Evolution - A Simple and Efficient Heuristic for\n"
    "    Global Optimization over Continuous Spaces[J]. Journal of Global Optimization, 1997.\n"
    "\n"
    "Core version: 2.7");

// The exec step first runs exec_numpy, then binds the sys module on this module as "sys"; either
// failure returns -1, which aborts the import as the module exec protocol requires.
static int fillpick_exec(PyObject* module) {
    if (exec_numpy(module) < 0) return -1;
    return import_as(module, "sys", "sys") ? 0 : -1;
}

ORV_SINGLE_MODULE(fillpick, fillpick_doc, fillpick_exec)
