// midblend: intermediate recombination of real-valued populations.
#include "support/orvalin.hpp"
#include "front/blend.hpp"
#include "_midblend.hpp"

using namespace orv;

// The messages are raised in the order the checks run: Parallel, the matrix shape, RecOpt, Half_N,
// and then the Alpha checks.
static const char* const msg_Parallel = ORV_MSG(midblend, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_matrix = ORV_MSG(midblend, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_RecOpt = ORV_MSG(midblend, ORV_TEXT_RECOPT);
static const char* const msg_Half_N = ORV_MSG(midblend, ORV_TEXT_HALF_N);
static const char* const msg_Alpha_value = ORV_MSG(midblend, ORV_TEXT_ALPHA_VALUE(midblend));
static const char* const msg_Alpha = ORV_MSG(midblend, ORV_TEXT_ALPHA(midblend));
static const char* const msg_Alpha_elements = ORV_MSG(midblend, ORV_TEXT_ALPHA_ELEMENTS(midblend));

using blend::Factor;

// The nine kernels form three rows (all offspring, half, global), each with a random, a scalar and
// an array factor variant. blend::recombine is given this table together with half and type.
static const blend::FactorKernels kernels = {
    midblend_k::_midblend,       midblend_k::_midblend_scalar,      midblend_k::_midblend_array,
    midblend_k::_midblend_half,  midblend_k::_midblend_half_scalar, midblend_k::_midblend_half_array,
    midblend_k::_midblend_gb,    midblend_k::_midblend_scalar_gb,   midblend_k::_midblend_array_gb};

static PyObject* midblend(PyObject* args, PyObject* kwargs) {
    PyObject *OldChrom, *RecOpt = Py_None, *Half_N = Py_False, *Alpha = Py_None,
                           *Parallel = Py_False;
    static const char* const names[] = {"OldChrom", "RecOpt", "Half_N", "Alpha", "Parallel",
                                        nullptr};
    // Only OldChrom is required; each omitted argument keeps the default it was initialised with
    // above.
    parse(args, kwargs, "O|OOOO:midblend", names, &OldChrom, &RecOpt, &Half_N, &Alpha,
          &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const Shape2Int e = shape2_int(OldChrom, msg_matrix);
    // A one-row population cannot be paired, so OldChrom itself is returned with a new reference.
    // RecOpt, Half_N and Alpha are not examined in this case.
    if (e.rows == 1) {
        Py_INCREF(OldChrom);
        return OldChrom;
    }
    const Ref recOpt = blend::rate(RecOpt, msg_RecOpt);
    const pairing::HalfN half = pairing::half_n(Half_N, msg_Half_N);

    // Alpha: None (random factors), a number in [-0.25, 1.25], or an Nind x Lind matrix whose
    // elements lie in [-0.25, 1.25), converted to C-contiguous float64 before its test
    Factor type = Factor::random;
    View<double> alpha;
    if (Alpha == Py_None) {
        type = Factor::random;
    } else if (PyFloat_Check(Alpha) || PyLong_Check(Alpha)) {
        if (!blend::scalar_in(Alpha, -0.25, 1.25)) fail(msg_Alpha_value);
        type = Factor::scalar;
    } else if (PyArray_Check(Alpha)) {
        auto* a = reinterpret_cast<PyArrayObject*>(Alpha);
        // The dimensions are compared before any conversion, so a matrix of the wrong shape fails
        // without being copied.
        if (PyArray_NDIM(a) != 2 || PyArray_DIM(a, 0) != e.rows || PyArray_DIM(a, 1) != e.cols)
            fail(msg_Alpha);
        alpha = take<double>(Alpha, {e.rows, e.cols}, msg_Alpha);
        Status status;
        // checkA returns nonzero when any element lies outside the half-open range; a failure it
        // records in status is raised first.
        const int bad =
            midblend_k::checkA(alpha.data(), alpha.dim(0), alpha.dim(1), mode, status);
        raise_if_failed(status);
        if (bad) fail(msg_Alpha_elements);
        type = Factor::array;
    } else {
        fail(msg_Alpha);
    }

    // The rate and the factor are read as native doubles only after every argument has passed its
    // check.
    const double pc = host_float(recOpt.get());
    const uint32_t randDelta = draw_randDelta();
    // Alpha is converted again here; only the scalar factor type gives a nonzero value.
    const double a = type == Factor::scalar ? host_float(Alpha) : 0.0;

    // the views as they are now: the conversions and the seed may have run the caller's code
    const View<double> X = prepared<double>(OldChrom, {kAny, kAny}, msg_matrix);
    // If the caller's code changed OldChrom in the meantime, for instance from 4 x 3 to 5 x 3, the
    // earlier Alpha matrix no longer fits it and the call fails.
    if (type == Factor::array && !alpha.has({X.dim(0), X.dim(1)})) fail(msg_Alpha);
    // Only the array factor type passes a matrix to the kernel; the random and scalar types pass a
    // null pointer.
    const double* A = type == Factor::array ? alpha.data() : nullptr;

    // Ownership of the new matrix passes to the caller.
    return blend::recombine(kernels, half, X, type, pc, a, A, randDelta, mode).release();
}

PyDoc_STRVAR(
    midblend_doc,
    "midblend : function - 中间重组(Intermediate recombination)\n"
    "\n"
    "描述:\n"
    "    对实值编码的种群染色体矩阵进行中间重组，返回新的种群染色体矩阵。子代的每个基因都\n"
    "    位于两个父代基因的连线上:\n"
    "        子代基因 = P1 + a * (P2 - P1)\n"
    "    其中a为比例因子，对每个基因都单独在[-0.25, 1.25)中随机取值，也可以由Alpha给定。\n"
    "    当Half_N为bool类型时，种群的前一半个体按顺序与后一半个体配对(第i个与第i + Nind // 2\n"
    "    个)，每对以概率RecOpt进行重组；个体数为奇数时最后一个个体不参与配对，原样保留。\n"
    "    Half_N为False时返回Nind行的新种群(每对的两个子代)，为True时只返回每对的第一个子代，\n"
    "    共Nind // 2行。\n"
    "    当Half_N为正整数时进行全局重组: 生成Half_N个子代，子代的每个基因都从随机选出的\n"
    "    两个不同个体重组而来，因此可以来自种群的任意一行。\n"
    "\n"
    "语法:\n"
    "    NewChrom = midblend(OldChrom)\n"
    "    NewChrom = midblend(OldChrom, RecOpt)\n"
    "    NewChrom = midblend(OldChrom, RecOpt, Half_N)\n"
    "    NewChrom = midblend(OldChrom, RecOpt, Half_N, Alpha)\n"
    "    NewChrom = midblend(OldChrom, RecOpt, Half_N, Alpha, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    OldChrom : array - 实值编码的种群染色体矩阵，每一行对应一个个体。\n"
    "\n"
    "    RecOpt   : float - (可选参数)重组概率，在[0, 1]之间，缺省或为None时为0.7。\n"
    "                       全局重组时该参数不起作用。\n"
    "\n"
    "    Half_N   : bool  - (可选参数)为False(缺省)或None时返回所有子代，为True时只返回每对\n"
    "               / int    的第一个子代；为正整数时表示进行全局重组并返回Half_N个子代，\n"
    "                       大于种群个体数时按种群个体数处理。\n"
    "\n"
    "    Alpha    : float - (可选参数)比例因子，在[-0.25, 1.25]之间的一个数，所有基因都用它；\n"
    "               / array  或者与OldChrom形状相同的矩阵，其第i行给出对应行的比例因子，每个\n"
    "                       元素在[-0.25, 1.25)之间。缺省或为None时对每个基因随机取值。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 重组后的新种群染色体矩阵(float64)。种群只有一行时返回OldChrom本身。\n"
    "\n"
    "参考文献:\n"
    "    [1] H. Mühlenbein, D. Schlierkamp-Voosen. Predictive Models for the Breeder Genetic\n"
    "        Algorithm I. Continuous Parameter Optimization. Evolutionary Computation, 1993,\n"
    "        1(1): 25-49.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(midblend, midblend_doc, exec_numpy)
