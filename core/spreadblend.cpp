// spreadblend: simulated binary crossover of real-valued populations.
#include "support/orvalin.hpp"
#include "front/blend.hpp"
#include "_spreadblend.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(spreadblend, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_matrix = ORV_MSG(spreadblend, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_XOVR = ORV_MSG(spreadblend, ORV_TEXT_XOVR);
static const char* const msg_Half_N = ORV_MSG(spreadblend, ORV_TEXT_HALF_N);
// These messages cover each way n is rejected: a negative scalar, an array that is not
// one-dimensional, has the wrong length or holds a negative element, and any other type.
static const char* const msg_n_value =
    ORV_MSG(spreadblend, "n must be or bigger than 0. (当输入参数n为一个数时，它必须不小于0。)");
static const char* const msg_n_vector =
    ORV_MSG(spreadblend, "n must be a vector if n is an Numpy ndarray. "
        "(当n是Numpy ndarray类型时，n必须是一个一维数组。)");
static const char* const msg_n_length =
    ORV_MSG(spreadblend, "n must be a vector which length is equal the length of chromosome. "
        "(当n是Numpy ndarray一维数组时，长度必须等于染色体长度。)");
static const char* const msg_n_elements =
    ORV_MSG(spreadblend, "Every element of n must be or bigger than 0 if n is an array. "
        "(当输入参数n是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)");
static const char* const msg_n_type =
    ORV_MSG(spreadblend, "The type of n must be int, float or Numpy ndarray. "
        "(输入参数n必须是float, int或者Numpy ndarray类型。)");

static PyObject* spreadblend(PyObject* args, PyObject* kwargs) {
    // All four optional arguments start as borrowed singletons. XOVR as None leaves the rate to
    // blend::rate, and n as None selects the default index 20 below.
    PyObject *OldChrom, *XOVR = Py_None, *Half_N = Py_False, *n = Py_None,
                           *Parallel = Py_False;
    static const char* const names[] = {"OldChrom", "XOVR", "Half_N", "n", "Parallel", nullptr};
    parse(args, kwargs, "O|OOOO:spreadblend", names, &OldChrom, &XOVR, &Half_N, &n,
          &Parallel);

    // Parallel is checked first, so a bad Parallel is reported before any problem with OldChrom.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // Only shape entries are read here, giving the column count that n is checked against before
    // any buffer is taken.
    const Shape2Int e = shape2_int(OldChrom, msg_matrix);
    // A single row has no partner, so a copy is returned at once. XOVR, Half_N and n are then
    // never checked.
    if (e.rows == 1) return own(PyObject_CallMethod(OldChrom, "copy", nullptr)).release();
    const Ref xovr = blend::rate(XOVR, msg_XOVR);
    // half says whether crossover is global (Half_N a positive int), returns one child per pair,
    // or returns every child.
    const pairing::HalfN half = pairing::half_n(Half_N, msg_Half_N);

    // eta: the distribution index n of every gene, as Lind float64 entries
    View<double> eta;
    if (n == Py_None) {
        eta = blend::vector(e.cols, 20.0);
    } else if (PyFloat_Check(n) || PyLong_Check(n)) {
        if (compare_int(n, 0, Py_LT)) fail(msg_n_value);
        eta = blend::vector(e.cols, host_float(n));
    } else if (PyArray_Check(n)) {
        auto* a = reinterpret_cast<PyArrayObject*>(n);
        if (PyArray_NDIM(a) != 1) fail(msg_n_vector);
        if (PyArray_DIM(a, 0) != e.cols) fail(msg_n_length);
        eta = take<double>(n, {e.cols}, msg_n_length);
        // A nonzero result from _checkD rejects the whole array with msg_n_elements.
        if (spreadblend_k::_checkD(eta.data(), eta.dim(0))) fail(msg_n_elements);
    } else {
        fail(msg_n_type);
    }

    // The rate is read as a C double only after every check on n, since host_float may run the
    // caller's code.
    const double pc = host_float(xovr.get());
    // One randDelta is drawn per call and handed to whichever kernel runs.
    const uint32_t randDelta = draw_randDelta();

    // the views as they are now: the conversions and the seed may have run the caller's code
    const View<double> X = prepared<double>(OldChrom, {kAny, kAny}, msg_matrix);
    // Nind and Lind come from the view, not from e, because the calls since shape2_int may have
    // resized OldChrom.
    const int64_t Nind = X.dim(0), Lind = X.dim(1);
    // eta was sized by e.cols, so it is checked again against the buffer. For example, if OldChrom
    // shrank from 5 to 4 columns, a 5-entry eta fails here.
    if (!eta.has({Lind})) fail(msg_n_length);

    View<double> NewChrom;
    if (half.global) {
        // pairing::rows sets the number of children from Half_N; the docstring says values above
        // Nind count as Nind. The global kernel gets no pc, matching the docstring's note that
        // XOVR has no effect here.
        const int64_t Num = pairing::rows(half, Nind);
        NewChrom = result<double>({Num, Lind});
        spreadblend_k::_spreadblend_gb(X.data(), Nind, Lind, NewChrom.data(), Num, eta.data(),
                                       randDelta, mode);
    } else if (half.half) {
        // Integer division drops the unpaired last row: Nind 7 gives 3 children, one for each pair
        // i and i + 3.
        NewChrom = result<double>({Nind / 2, Lind});
        spreadblend_k::_spreadblend_half(X.data(), Nind, Lind, NewChrom.data(), pc, eta.data(),
                                         randDelta, mode);
    } else {
        // The full result keeps Nind rows, so with an odd Nind the unpaired last individual has a
        // row too.
        NewChrom = result<double>({Nind, Lind});
        spreadblend_k::_spreadblend(X.data(), Nind, Lind, NewChrom.data(), pc, eta.data(),
                                    randDelta, mode);
    }
    // release hands the new array's reference to the caller.
    return NewChrom.release();
}

PyDoc_STRVAR(
    spreadblend_doc,
    "spreadblend : function - 模拟二进制交叉(Simulated binary crossover, SBX)\n"
    "\n"
    "描述:\n"
    "    对实值编码的种群染色体矩阵OldChrom的各行进行模拟二进制交叉，得到新的种群染色体矩阵。\n"
    "    注意: SBX本质上是一种重组，而不是交换基因的值。\n"
    "    当Half_N为bool类型时，种群的前一半个体按顺序与后一半个体配对(第i个与第i + Nind // 2\n"
    "    个)，每对以概率XOVR进行交叉，交叉时每个基因以1/2的概率被重组；个体数为奇数时最后\n"
    "    一个个体不参与配对。Half_N为False时返回与OldChrom行数相同的新种群(最后一个未配对的\n"
    "    个体原样保留)，为True时只返回每对的第一个子代，共floor(Nind / 2)行。\n"
    "    当Half_N为正整数时进行全局交叉: 子代的每个基因都可以来自OldChrom的任意一行。\n"
    "\n"
    "语法:\n"
    "    NewChrom = spreadblend(OldChrom)\n"
    "    NewChrom = spreadblend(OldChrom, XOVR)\n"
    "    NewChrom = spreadblend(OldChrom, XOVR, Half_N)\n"
    "    NewChrom = spreadblend(OldChrom, XOVR, Half_N, n)\n"
    "    NewChrom = spreadblend(OldChrom, XOVR, Half_N, n, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    OldChrom : array - 实值编码的种群染色体矩阵，每一行对应一个个体。\n"
    "\n"
    "    XOVR     : float - (可选参数)交叉概率，在[0, 1]之间，缺省或为None时为0.7。\n"
    "\n"
    "    Half_N   : bool  - (可选参数)为False(缺省)或None时返回所有子代，为True时只返回每对\n"
    "               / int    的第一个子代；为正整数时表示进行全局交叉并返回Half_N个子代，\n"
    "                       大于种群个体数时按种群个体数处理；全局交叉时XOVR不起作用。\n"
    "\n"
    "    n        : float - (可选参数)分布指数，越大子代越靠近父代。可以是一个非负实数，所有\n"
    "               / array  基因都用它；也可以是长度等于染色体长度的一维数组，每个元素是对应\n"
    "                       基因的非负分布指数。缺省或为None时为20。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 交叉后的新种群染色体矩阵(float64)。种群只有一行时返回它的副本。\n"
    "\n"
    "参考文献:\n"
    "    [1] K. Deb, R. B. Agrawal. Simulated Binary Crossover for Continuous Search Space.\n"
    "        Complex Systems, 1995, 9(2): 115-148.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spreadblend, spreadblend_doc, exec_numpy)
