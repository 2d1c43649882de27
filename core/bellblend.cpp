// bellblend: normal-distribution crossover of real-valued populations.
#include "support/orvalin.hpp"
#include "front/blend.hpp"
#include "_bellblend.hpp"
#include "_bellblend_gb.hpp"

using namespace orv;

// The texts that fail() raises for each broken rule; A has five of its own, one for each check in
// the A branch below.
static const char* const msg_Parallel = ORV_MSG(bellblend, ORV_TEXT_PARALLEL);
static const char* const msg_XOVR = ORV_MSG(bellblend, ORV_TEXT_XOVR);
static const char* const msg_Half_N = ORV_MSG(bellblend, ORV_TEXT_HALF_N);
static const char* const msg_A_value =
    ORV_MSG(bellblend, "A must be or bigger than 0. (当输入参数A为一个数时，它必须不小于0。)");
static const char* const msg_A_vector =
    ORV_MSG(bellblend, "A must be a vector if A is an Numpy ndarray. "
        "(当A是Numpy ndarray类型时，A必须是一个一维数组。)");
static const char* const msg_A_length =
    ORV_MSG(bellblend, "A must be a vector which length is equal the length of chromosome. "
        "(当A是Numpy ndarray一维数组时，长度必须等于染色体长度。)");
static const char* const msg_A_elements =
    ORV_MSG(bellblend, "Every element of A must be or bigger than 0 if A is an array. "
        "(当输入参数A是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)");
static const char* const msg_A_type =
    ORV_MSG(bellblend, "The type of A must be int, float or Numpy ndarray. "
        "(输入参数A必须是float, int或者Numpy ndarray类型。)");

// Arguments are examined in the order Parallel, row count, shape, XOVR, Half_N, A; the seed is
// drawn and the population converted only after all of them pass, so a rejected argument never
// draws a seed.
static PyObject* bellblend(PyObject* args, PyObject* kwargs) {
    PyObject *OldChrom, *XOVR = Py_None, *Half_N = Py_False, *A = Py_None,
                           *Parallel = Py_None;
    static const char* const names[] = {"OldChrom", "XOVR", "Half_N", "A", "Parallel", nullptr};
    parse(args, kwargs, "O|OOOO:bellblend", names, &OldChrom, &XOVR, &Half_N, &A,
          &Parallel);

    // Parsed before the early return, so an invalid Parallel is reported even for a one-row
    // population.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // fewer than two rows: the object itself, before anything else is examined
    {
        // The row count is compared as a Python object, before any conversion, so any shape entry
        // type works; for example a 1 x 5 population returns here at once.
        Ref shape = shape_of(OldChrom);
        Ref first = own(PySequence_GetItem(shape.get(), 0));
        Ref two = py_int(2);
        if (rich_compare(first.get(), two.get(), Py_LT)) {
            // The caller gets a new reference to the very object passed in, not a copy.
            Py_INCREF(OldChrom);
            return OldChrom;
        }
    }
    const Shape2 s = shape2(OldChrom);
    c_int(s.rows);
    // The column count must fit a C int; it sizes every per-gene factor vector built below.
    const int cols = c_int(s.cols);
    // The rate is kept as a Python number here and read as the double pc further down.
    const Ref xovr = blend::rate(XOVR, msg_XOVR);
    const pairing::HalfN half = pairing::half_n(Half_N, msg_Half_N);

    // factors: the exploitation parameter A of every gene, as Lind float64 entries
    View<double> factors;
    if (A == Py_None) {
        // The default A of 1.4826 is the value at which, per the docstring, a child lands between
        // its parents with probability 1/2.
        factors = blend::vector(cols, 1.4826);
    } else if (PyFloat_Check(A) || PyLong_Check(A)) {
        // Zero is accepted; only a negative number is rejected.
        if (compare_int(A, 0, Py_LT)) fail(msg_A_value);
        factors = blend::vector(cols, host_float(A));
    } else if (PyArray_Check(A)) {
        auto* a = reinterpret_cast<PyArrayObject*>(A);
        if (PyArray_NDIM(a) != 1) fail(msg_A_vector);
        if (PyArray_DIM(a, 0) != cols) fail(msg_A_length);
        // The conversion to Lind float64 entries is given the length text too, for an array whose
        // shape disagrees with cols.
        factors = take<double>(A, {cols}, msg_A_length);
        // A true result from _checkA means some element is below zero, as the message states.
        if (bellblend_k::_checkA(factors.data(), factors.dim(0))) fail(msg_A_elements);
    } else {
        fail(msg_A_type);
    }

    // Read for every pairing rule but passed only to the pairwise kernels; the global kernel takes
    // no rate.
    const double pc = host_float(xovr.get());
    const uint32_t randDelta = draw_randDelta();

    // the views as they are now: the conversions and the seed may have run the caller's code
    const View<double> X = prepared<double>(OldChrom);
    if (X.ndim() != 2) shape2(X.get());  // the host's unpacking error
    const int64_t Nind = X.dim(0), Lind = X.dim(1);
    // The A vector must still match the population's column count as it is read now, after caller
    // code may have run.
    if (!factors.has({Lind})) fail(msg_A_length);

    View<double> NewChrom;
    if (half.global) {
        // Num is derived from Half_N and Nind; each of the Num child rows is filled by
        // _bellblend_gb from the whole population.
        const int64_t Num = pairing::rows(half, Nind);
        NewChrom = result<double>({Num, Lind});
        bellblend_k::_bellblend_gb(X.data(), Nind, Lind, NewChrom.data(), Num, factors.data(),
                                   randDelta, mode);
    } else if (half.half) {
        // One child per pair: for Nind = 7, rows 0..2 pair with rows 3..5, giving 3 rows, and row
        // 6 is dropped.
        NewChrom = result<double>({Nind / 2, Lind});
        bellblend_k::_bellblend_half(X.data(), Nind, Lind, NewChrom.data(), pc, factors.data(),
                                     randDelta, mode);
    } else {
        // Both children of each pair; per the docstring the unpaired last row of an odd population
        // is kept unchanged.
        NewChrom = result<double>({Nind, Lind});
        bellblend_k::_bellblend(X.data(), Nind, Lind, NewChrom.data(), pc, factors.data(), randDelta,
                                mode);
    }
    // Ownership of the new array passes to the caller.
    return NewChrom.release();
}

PyDoc_STRVAR(
    bellblend_doc,
    "bellblend : function - 正态分布交叉(Normal Distribution Crossover)\n"
    "\n"
    "描述:\n"
    "    对实值编码的种群染色体矩阵进行正态分布交叉(NDX)，返回新的种群染色体矩阵。对被选中的\n"
    "    基因，两个子代对称地分布在两个父代基因的中点两侧:\n"
    "        子代1 = (P1 + P2) / 2 + beta * z * (P1 - P2) / 2\n"
    "        子代2 = (P1 + P2) / 2 - beta * z * (P1 - P2) / 2\n"
    "    其中z是标准正态分布N(0, 1)的随机数，beta以相同的概率取A或-A。\n"
    "    被重组的一对个体中，每个基因以1/2的概率进行上述\n"
    "    交叉，否则从父代原样遗传给子代。该函数不处理边界，子代可能超出父代的范围。\n"
    "    配对规则1(Half_N为bool类型): 种群的前一半个体按顺序与后一半个体配对(第i个与第\n"
    "    i + Nind // 2个)，每对以概率XOVR进行交叉；个体数为奇数时最后一个个体不参与配对。\n"
    "    Half_N为False时返回Nind行(最后一个未配对的个体原样保留)，为True时只返回每对的第一个\n"
    "    子代，共Nind // 2行。\n"
    "    配对规则2(Half_N为正整数): 全局交叉，生成Half_N个子代，子代的每个基因都从随机选出的\n"
    "    两个不同个体交叉而来。\n"
    "\n"
    "语法:\n"
    "    NewChrom = bellblend(OldChrom)\n"
    "    NewChrom = bellblend(OldChrom, XOVR)\n"
    "    NewChrom = bellblend(OldChrom, XOVR, Half_N)\n"
    "    NewChrom = bellblend(OldChrom, XOVR, Half_N, A)\n"
    "    NewChrom = bellblend(OldChrom, XOVR, Half_N, A, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    OldChrom : array - 实值编码的种群染色体矩阵，每一行对应一个个体。\n"
    "\n"
    "    XOVR     : float - (可选参数)交叉概率，在[0, 1]之间，缺省或为None时为0.7。\n"
    "                       全局交叉时该参数不起作用。\n"
    "\n"
    "    Half_N   : bool  - (可选参数)为False(缺省)或None时返回所有子代，为True时只返回每对\n"
    "               / int    的第一个子代；为正整数时表示进行全局交叉并返回Half_N个子代，\n"
    "                       大于种群个体数时按种群个体数处理。\n"
    "\n"
    "    A        : float - (可选参数)开发参数，不小于0的一个数(所有基因都用它)，或者长度等于\n"
    "               / array  染色体长度的一维数组(每个基因一个)。缺省或为None时为1.4826，此时\n"
    "                       开发概率为0.5(更精确的值是1.4826022185056018): |A * z| <= 1，即子代\n"
    "                       落在两个父代之间的概率为1/2。A越大子代分布越远，A在(0, 1.4826]之间\n"
    "                       取值时更侧重局部搜索。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 交叉后的新种群染色体矩阵(float64)。种群少于两行时返回OldChrom本身。\n"
    "\n"
    "参考文献:\n"
    "    [1] 关于参数A的含义及取值，见提出正态分布交叉(NDX)的博士学位论文。\n"
    "\n"
    "Core version: 2.7");

// Registers bellblend as a single-function module with its docstring and exec_numpy as its exec
// step.
ORV_SINGLE_MODULE(bellblend, bellblend_doc, exec_numpy)
