// pairsurvive: one-to-one survivor selection.
#include "_selection.hpp"
#include "_pairsurvive.hpp"

using namespace orv;

static const selection::Messages msgs = ORV_SELECTION_MESSAGES(pairsurvive);
static const char* const msg_divide =
    "error in pairsurvive: Nsel must be exactly divisible by the number of individuals. "
    "(要选择的个体数Nsel必须能够被种群的个体数整除。)";

static PyObject* pairsurvive(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:pairsurvive", names, &FitnV_N, &Nsel, &params2, &Parallel);

    selection::Call c = selection::begin(FitnV_N, Nsel, Parallel, msgs);
    if (c.fit.Nind % c.Nsel != 0) fail(msg_divide);
    const int64_t SUBPOP = c.fit.Nind / c.Nsel;
    if (SUBPOP == 1)
        return own(PyObject_CallMethod(selection::numpy(), "arange", "(L)",
                                       static_cast<long long>(c.Nsel)))
            .release();
    const uint32_t randDelta = draw_randDelta();
    Array FitnV = f64(c.fit.FitnV.get());
    Array NewChrIx = selection::indices(c.Nsel);
    selection::c_int(c.Nsel);
    selection::c_int(SUBPOP);
    _pairsurvive(FitnV.f64(), NewChrIx.i32(), c.Nsel, SUBPOP, randDelta, c.Parallel);
    return NewChrIx.release();
}

PyDoc_STRVAR(pairsurvive_doc,
             "pairsurvive : function - 一对一生存者选择(One-to-one survivor selection)\n"
             "\n"
             "描述:\n"
             "    把种群按行的顺序分成若干块，每块含Nsel个连续的个体；对块内的每个位置，\n"
             "    在所有块中处于该位置的个体之间比较适应度，适应度最大者生存。\n"
             "    例如种群有10个个体，要选择2个：分成(0,1), (2,3), (4,5), (6,7), (8,9)五块，\n"
             "    在各块的第一个个体中选出一个生存者，在各块的第二个个体中选出另一个。\n"
             "    生存者的索引以随机的顺序返回。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = pairsurvive(FitnV_N, Nsel)\n"
             "    NewChrIx = pairsurvive(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = pairsurvive(FitnV_N, Nsel, params2, Parallel)\n"
             "\n"
             "输入参数:\n" ORV_SELECTION_DOC_FITNV_N
             "\n"
             "    Nsel     : int - 要选择的个体数目，种群个体数必须是Nsel的整数倍。\n"
             "\n" ORV_SELECTION_DOC_IGNORED(
                 "params2") "\n" ORV_SELECTION_DOC_PARALLEL
                            "\n"
                            "输出参数:\n"
                            "    NewChrIx : array - 被选中的个体在种群中的索引(一维数组)。\n"
                            "\n"
                            "参考文献:\n"
                            "    [1] Wang J, Zhang W, Zhang J. Cooperative Differential Evolution "
                            "With Multiple Populations\n"
                            "    for Multiobjective Optimization[J]. IEEE Transactions on "
                            "Cybernetics, 2016, 46(12):\n"
                            "    2848-2861.\n"
                            "\n"
                            "Core version: 2.7");

ORV_SINGLE_MODULE(pairsurvive, pairsurvive_doc, exec_numpy)
