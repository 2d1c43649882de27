// pairsurvive: one-to-one survivor selection.
#include "front/selection.hpp"
#include "_pairsurvive.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(pairsurvive, ORV_TEXT_PARALLEL);
static const char* const msg_FitnV_int = ORV_MSG(pairsurvive, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(pairsurvive, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(pairsurvive, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(pairsurvive, ORV_TEXT_NSEL);
// Raised when the population size is not a whole multiple of Nsel: 10 individuals with Nsel 3
// leave 10 % 3 = 1 and fail, while Nsel 2 passes with five blocks.
static const char* const msg_divide =
    ORV_MSG(pairsurvive, "Nsel must be exactly divisible by the number of individuals. "
        "(要选择的个体数Nsel必须能够被种群的个体数整除。)");

// The three FitnV messages, in the order FitnVMessages takes them, handed to selection::population
// with FitnV_N.
static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// FitnV.reshape((Nsel, SUBPOP), order="F"), Nsel as the caller gave it: NumPy's own errors
// for a bool or a size beyond its limits. The kernel reads the same values straight from the
// column, so only the errors are kept.
static void blocks(PyObject* FitnV, PyObject* Nsel, int64_t SUBPOP) {
    Ref sub = py_int(SUBPOP);
    // The shape tuple holds the Nsel object itself, not its converted count, so NumPy sees exactly
    // what the caller passed.
    Ref shape = own(PyTuple_Pack(2, Nsel, sub.get()));
    Ref reshape = own(PyObject_GetAttrString(FitnV, "reshape"));
    Ref args = own(PyTuple_Pack(1, shape.get()));
    Ref kw = own(Py_BuildValue("{s:s}", "order", "F"));
    // The reshaped array is dropped at once; only the failure of the call matters here.
    own(PyObject_Call(reshape.get(), args.get(), kw.get()));
}

// Parses the arguments, works out Nind and the block count SUBPOP = Nind / Nsel, checks the
// reshape through blocks, then lets the kernel fill Nsel int32 indices from the float64 fitness
// column.
static PyObject* pairsurvive(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *Parallel = Py_False;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:pairsurvive", names, &FitnV_N, &Nsel, &params2, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const int64_t Nind = selection::population(FitnV_N, msgs_FitnV);
    const Ref column = selection::fitness_column(FitnV_N);
    const int64_t count = selection::nsel(Nsel, msg_Nsel);
    // The divisibility check comes before SUBPOP is formed, so the division below is always exact.
    if (Nind % count != 0) fail(msg_divide);
    const int64_t SUBPOP = Nind / count;
    // With one block each individual meets no rival, so the answer is simply numpy.arange(Nsel),
    // returned before any random value is drawn or the kernel runs.
    if (SUBPOP == 1) {
        Ref np = numpy();
        return own(PyObject_CallMethod(np.get(), "arange", "(O)", Nsel)).release();
    }
    // The reshape check runs before randDelta is drawn, so a call NumPy rejects draws nothing.
    blocks(column.get(), Nsel, SUBPOP);
    const uint32_t randDelta = draw_randDelta();

    // the column as it is now, still the Nind rows the blocks were cut from; the kernel reads
    // it as the Nsel x SUBPOP blocks in column-major order
    const Array FitnV64 = selection::converted(column.get(), {Nind, 1}, msg_FitnV_shape);
    // Allocated from Nsel, so its length is the number of survivors the kernel writes.
    View<int32_t> NewChrIx = selection::indices(Nsel);  // NumPy takes Nsel as given
    const View<double> FitnV = take<double>(FitnV64.get(), {Nind, 1}, msg_FitnV_shape);
    // Called only for its range check, so the kernel's int arguments cannot overflow; the values
    // are dropped.
    c_int(NewChrIx.dim(0));
    c_int(SUBPOP);
    // The fourth argument, Nind / Nsel, equals SUBPOP: for 10 rows and 2 survivors it is 10 / 2 =
    // 5 blocks per position.
    pairsurvive_k::_pairsurvive(FitnV.data(), NewChrIx.data(), NewChrIx.dim(0),
                                FitnV.dim(0) / NewChrIx.dim(0), randDelta, mode);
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
             "输入参数:\n" ORV_DOC_FITNV_N
             "\n"
             "    Nsel     : int - 要选择的个体数目，种群个体数必须是Nsel的整数倍。\n"
             "\n" ORV_DOC_IGNORED("params2") "\n" ORV_DOC_SELECT_PARALLEL
             "\n"
             "输出参数:\n"
             "    NewChrIx : array - 被选中的个体在种群中的索引(一维数组)。\n"
             "\n"
             "参考文献:\n"
             "    [1] Wang J, Zhang W, Zhang J. Cooperative Differential Evolution With Multiple "
             "Populations\n"
             "    for Multiobjective Optimization[J]. IEEE Transactions on Cybernetics, 2016, "
             "46(12):\n"
             "    2848-2861.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(pairsurvive, pairsurvive_doc, exec_numpy)
