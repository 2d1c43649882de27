// mapcross: partially matched crossover of permutation populations.
#include "support/orvalin.hpp"
#include "front/permcross.hpp"
#include "_mapcross.hpp"
#include "_mapcross_gb.hpp"

using namespace orv;

// Each message is built once at load time, and the checks below raise them in the order the
// arguments are examined: Parallel, Method, the array's shape, then the permutation test.
static const char* const msg_Parallel = ORV_MSG(mapcross, ORV_TEXT_PARALLEL);
static const char* const msg_Method =
    ORV_MSG(mapcross, "Method must be 1 or 2. (传入参数Method必须是1或者2。)");
static const char* const msg_ndim = ORV_MSG(mapcross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_Chromosome = ORV_MSG(mapcross, ORV_TEXT_CHROMOSOME);
static const char* const msg_Half_N = ORV_MSG(mapcross, ORV_TEXT_HALF_N);
static const char* const msg_XOVR = ORV_MSG(mapcross, ORV_TEXT_XOVR);

namespace {

// Method: None means 1; otherwise a value equal to 1 or to 2, as the host compares. True for
// the segment method (equal to 1).
bool segment_method(PyObject* Method) {
    if (Method == Py_None) return true;
    // A value that compares equal to 1 or 2 is accepted even if it is not a host int.
    if (compare_int(Method, 1, Py_EQ)) return true;
    if (compare_int(Method, 2, Py_EQ)) return false;
    // Any other value, including one whose comparison is false for both 1 and 2, ends the call
    // here.
    fail(msg_Method);
}

}  // namespace

static PyObject* mapcross(PyObject* args, PyObject* kwargs) {
    PyObject *OldChrom, *XOVR = Py_None, *Half_N = Py_False, *Method = Py_None,
                        *Parallel = Py_False;
    static const char* const names[] = {"OldChrom", "XOVR", "Half_N", "Method", "Parallel",
                                        nullptr};
    // Only OldChrom is required; each omitted optional argument keeps the default it was
    // initialised with above.
    parse(args, kwargs, "O|OOOO:mapcross", names, &OldChrom, &XOVR, &Half_N, &Method, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // Method is validated before OldChrom, so a bad Method is reported even when the array is also
    // invalid.
    const bool segment = segment_method(Method);
    const Shape2Int shape = shape2_int(OldChrom, msg_ndim);
    const Ref held = hold_objects(Ref::borrow(OldChrom));
    const permcross::Bounds b = permcross::bounds(held.get());
    // The population is read as int32, so every later kernel sees int32 genes no matter what dtype
    // the caller passed.
    View<int32_t> working = prepared<int32_t>(held.get(), {kAny, kAny}, msg_ndim);
    {
        Status status;
        // A zero result means some row is not a valid permutation within the bounds from b.
        const int check = check_permutation::_check_permutation(
            working.data(), working.dim(0), working.dim(1), b.Lb, b.Ub, mode, status);
        // A failure recorded in status by the check itself is raised before its result is looked
        // at.
        raise_if_failed(status);
        if (check == 0) fail(msg_Chromosome);
    }
    const pairing::HalfN half = pairing::half_n(Half_N, msg_Half_N);
    // With fewer than two rows there is nothing to pair. With a single column and all offspring
    // requested, a crossover cannot change anything, so the checked array is returned as is and
    // XOVR is never read.
    if (shape.rows < 2 || (shape.cols < 2 && !half.global && !half.half))
        return working.release();
    // XOVR is only parsed once crossover will run, so an invalid rate goes unreported on the early
    // return above.
    const double pc = permcross::rate(XOVR, msg_XOVR, true);
    const uint32_t randDelta = draw_randDelta();

    permcross::Kernel k(working.get(), msg_ndim);
    const int64_t Nind = k.Nind(), Lind = k.Lind();
    if (half.global) {
        // the partner draw needs two rows
        if (Nind < 2) return k.Chrom.release();
        const int64_t Num = pairing::rows(half, Nind);
        View<int32_t> NewChrom = result<int32_t>({Num, Lind});
        (segment ? mapcross_k::_mapcross_gb : mapcross_k::_evenmapcross_gb)(
            k.Chrom.data(), Nind, Lind, b.Lb, b.Ub, NewChrom.data(), Num, randDelta, mode,
            k.status, k.outside);
        // done turns any failure recorded in k.status or k.outside into an error, then hands back
        // NewChrom.
        return k.done(NewChrom, msg_Chromosome);
    }
    // With Half_N True each pair contributes only its first child, so 5 rows give 5 / 2 = 2 rows;
    // otherwise the row count is kept.
    View<int32_t> NewChrom = result<int32_t>({half.half ? Nind / 2 : Nind, Lind});
    if (half.half)
        (segment ? mapcross_k::_mapcross_half : mapcross_k::_evenmapcross_half)(
            k.Chrom.data(), Nind, Lind, b.Lb, b.Ub, NewChrom.data(), pc, randDelta, mode,
            k.status, k.outside);
    else
        (segment ? mapcross_k::_mapcross : mapcross_k::_evenmapcross)(
            k.Chrom.data(), Nind, Lind, b.Lb, b.Ub, NewChrom.data(), pc, randDelta, mode,
            k.status, k.outside);
    return k.done(NewChrom, msg_Chromosome);
}

PyDoc_STRVAR(
    mapcross_doc,
    "mapcross : function - 部分匹配交叉(Partially matched crossover)\n"
    "\n"
    "描述:\n"
    "    对排列编码的种群进行部分匹配交叉。配对交叉时，种群的前一半个体依次与后一半个体配对\n"
    "    (第i个与第i + floor(Nind/2)个)；个体数为奇数时，最后一个个体不参与交叉。\n"
    "    Half_N为False时返回与OldChrom个体数相同的新种群，为True时每对只返回第一个子代，\n"
    "    新种群有floor(Nind/2)个个体。Half_N为正整数时进行全局交叉：每个子代的两个父代\n"
    "    从整个种群中随机抽取，因此子代的基因可以来自任意染色体。\n"
    "    交叉时两个子代在选定的位置上交换基因，并各自把换出的基因移到换入的基因原来所在的\n"
    "    位置，因此子代的每一行仍然没有重复的元素。\n"
    "\n"
    "语法:\n"
    "    NewChrom = mapcross(OldChrom)\n"
    "    NewChrom = mapcross(OldChrom, XOVR)\n"
    "    NewChrom = mapcross(OldChrom, XOVR, Half_N)\n"
    "    NewChrom = mapcross(OldChrom, XOVR, Half_N, Method)\n"
    "    NewChrom = mapcross(OldChrom, XOVR, Half_N, Method, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_PERM_OLDCHROM
    "\n"
    "    XOVR     : float - (可选参数)交叉概率，在[0, 1]之间，缺省或为None或NaN时为0.7；\n"
    "               全局交叉时XOVR不起作用。\n"
    "\n" ORV_DOC_PERM_HALF_N
    "\n"
    "    Method   : int - (可选参数)交叉方法，缺省或为None时为1。\n"
    "               1: 仿照两点交叉(twocutcross)，随机选取一段连续的位置进行交换；\n"
    "               2: 仿照均匀交叉(evencross)，每个位置以概率XOVR进行交换，全局交叉时\n"
    "               每个位置都进行交换。\n"
    "\n" ORV_DOC_PERM_PARALLEL
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 交叉后得到的新种群染色体矩阵(int32)。\n"
    "\n"
    "参考文献:\n" ORV_DOC_PERM_REFERENCE
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(mapcross, mapcross_doc, exec_numpy)
