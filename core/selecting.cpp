// selecting: calls a selection operator by its name, with a count or a fraction to select.
#include "front/selection.hpp"
#include "front/dispatchers.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(selecting, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(selecting, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(selecting, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(selecting, ORV_TEXT_FITNV_TYPE);
static const char* const msg_NSel = ORV_MSG(selecting, ORV_TEXT_NSEL_POSITIVE);

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// The Parallel flag and the population size are read first and NSel becomes a count; only then is
// the operator found by its name and called with four positional arguments: FitnV_N, the count,
// params2 and the flag.
static PyObject* selecting(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *SEL_F, *FitnV_N, *NSel = Py_None, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"SEL_F", "FitnV_N", "NSel", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OOO:selecting", names, &SEL_F, &FitnV_N, &NSel, &params2, &Parallel);

    // Whatever Parallel value parallel_mode accepts reaches the operator only as Py_True or
    // Py_False.
    PyObject* par = parallel_mode(Parallel, msg_Parallel) == Mode::parallel ? Py_True : Py_False;
    const int64_t rows = selection::population(FitnV_N, msgs_FitnV);
    // Nind is a Python object made from FitnV_N and its row count; it is the default count and the
    // base against which resolve_count reads NSel.
    Ref Nind = selection::size_object(FitnV_N, rows);
    // With NSel None the count starts as Nind itself, so resolve_count sees the population size.
    Ref count = NSel == Py_None ? Nind : Ref::borrow(NSel);
    count = dispatchers::resolve_count(count.get(), Nind.get(), msg_NSel);

    // SEL_F is resolved against this module only after the other arguments have passed their
    // checks.
    Ref fselect = dispatchers::lookup(module, SEL_F);
    // FitnV_N goes on as the caller's object, not as its row count, and params2 as given; the
    // operator's return value is handed back unchanged.
    return own(PyObject_CallFunctionObjArgs(fselect.get(), FitnV_N, count.get(), params2, par,
                                            nullptr))
        .release();
}

PyDoc_STRVAR(
    selecting_doc,
    "selecting : function - 高级选择函数\n"
    "\n"
    "描述:\n"
    "    按名称调用低级选择函数，从种群中选出个体，返回被选中个体的索引。\n"
    "    低级选择函数以4个位置参数被调用: FitnV_N, 选择个数, params2, Parallel。\n"
    "\n"
    "语法:\n"
    "    NewChrIx = selecting(SEL_F, FitnV_N)\n"
    "    NewChrIx = selecting(SEL_F, FitnV_N, NSel)\n"
    "    NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2)\n"
    "    NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    SEL_F    : str - 低级选择函数的名称，可以是:\n"
    "               'rankclone'(复制选择), 'bestclone'(精英复制选择),\n"
    "               'eliteduel'(精英保留锦标赛选择), 'pairsurvive'(一对一生存者选择),\n"
    "               'fillpick'(随机补偿选择), 'permpick'(随机排列选择),\n"
    "               'wheelpick'(轮盘赌选择), 'spokepick'(随机抽样选择),\n"
    "               'tour'(锦标赛选择), 'blindpick'(无约束随机选择)。\n"
    "\n"
    "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n"
    "               int  - 或者为种群个体数N。\n"
    "\n"
    "    NSel     : int/float - (可选参数)要选择的个体数。\n"
    "               当NSel不小于1时，表示选择的个数(向上取整)；\n"
    "               当NSel在0和1之间时，表示选择的个数占种群个体数的比例(向上取整)。\n"
    "               缺省或为None时选择与种群个体数相同数目的个体。\n"
    "\n"
    "    params2  : (可选参数)传给低级选择函数的第三个参数，例如锦标赛的规模。\n"
    "\n"
    "    Parallel : bool - (可选参数)传给低级选择函数的是否并行的标记，缺省或为None时为False。\n"
    "\n"
    "返回参数:\n"
    "    NewChrIx : array - 被选中的个体在种群中的索引(一维数组)。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(selecting, selecting_doc, dispatchers::exec)
