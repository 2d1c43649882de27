// ordercross: order crossover of permutation populations.
#include "support/orvalin.hpp"
#include "front/permcross.hpp"
#include "_ordercross.hpp"
#include "_ordercross_gb.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(ordercross, ORV_TEXT_PARALLEL);
static const char* const msg_ndim = ORV_MSG(ordercross, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_Chromosome = ORV_MSG(ordercross, ORV_TEXT_CHROMOSOME);
static const char* const msg_Half_N = ORV_MSG(ordercross, ORV_TEXT_HALF_N);
static const char* const msg_XOVR = ORV_MSG(ordercross, ORV_TEXT_XOVR);

// Checks run in this order: Parallel, OldChrom's shape, the bounds, the permutation test, Half_N,
// then the rate. A failure at one step hides any later fault.
static PyObject* ordercross(PyObject* args, PyObject* kwargs) {
    PyObject *OldChrom, *XOVR = Py_None, *Half_N = Py_False, *Parallel = Py_False,
                        *params4 = Py_None;
    static const char* const names[] = {"OldChrom", "XOVR", "Half_N", "Parallel", "params4",
                                        nullptr};
    parse(args, kwargs, "O|OOOO:ordercross", names, &OldChrom, &XOVR, &Half_N, &Parallel,
          &params4);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const Shape2Int shape = shape2_int(OldChrom, msg_ndim);
    // bounds, take and the permutation test all read held rather than OldChrom, so each of them
    // sees the same object.
    const Ref held = hold_objects(Ref::borrow(OldChrom));
    const permcross::Bounds b = permcross::bounds(held.get());
    // working is the two-dimensional int32 view that the permutation test, the early return and
    // the kernels all share.
    View<int32_t> working = take<int32_t>(held.get(), {kAny, kAny}, msg_ndim);
    {
        Status status;
        // Any error recorded in status is raised first. Only then does a zero result fail the call
        // with msg_Chromosome.
        const int check = check_permutation::_check_permutation(
            working.data(), working.dim(0), working.dim(1), b.Lb, b.Ub, mode, status);
        raise_if_failed(status);
        if (check == 0) fail(msg_Chromosome);
    }
    const pairing::HalfN half = pairing::half_n(Half_N, msg_Half_N);
    // Fewer than two rows, or a single column in paired mode, leaves nothing that can change, so
    // working comes back as it is. Example: a 5×1 population in paired mode is returned unchanged,
    // while with Half_N set it still goes on to the kernels.
    if (shape.rows < 2 || (shape.cols < 2 && !half.global && !half.half))
        return working.release();
    const double pc = permcross::rate(XOVR, msg_XOVR, false);  // NaN passes: no pair crosses
    // One seed per call is drawn only after every check has passed, and it feeds whichever kernel
    // runs.
    const uint32_t randDelta = draw_randDelta();

    permcross::Kernel k(working.get(), msg_ndim);
    const int64_t Nind = k.Nind(), Lind = k.Lind();
    if (half.global) {
        // the partner draw needs two rows
        if (Nind < 2) return k.Chrom.release();
        // In global mode the child count comes from pairing::rows, and pc is not passed to the
        // kernel.
        const int64_t Num = pairing::rows(half, Nind);
        View<int32_t> NewChrom = result<int32_t>({Num, Lind});
        ordercross_k::_ordercross_gb(k.Chrom.data(), Nind, Lind, b.Lb, b.Ub, NewChrom.data(),
                                     Num, randDelta, mode, k.status, k.outside);
        return k.done(NewChrom, msg_Chromosome);
    }
    // Half mode gives one child per pair: Nind = 7 yields 7 / 2 = 3 rows; otherwise every parent
    // row gets a child row. The two paired kernels share a signature, so the conditional picks the
    // function and one call serves both.
    View<int32_t> NewChrom = result<int32_t>({half.half ? Nind / 2 : Nind, Lind});
    (half.half ? ordercross_k::_ordercross_half : ordercross_k::_ordercross)(
        k.Chrom.data(), Nind, Lind, b.Lb, b.Ub, NewChrom.data(), pc, randDelta, mode, k.status,
        k.outside);
    return k.done(NewChrom, msg_Chromosome);
}

PyDoc_STRVAR(
    ordercross_doc,
    "ordercross : function - 顺序交叉(Order crossover: OX)\n"
    "\n"
    "描述:\n"
    "    对排列编码的种群进行顺序交叉：子代保留第一个父代中随机选取的一段连续基因(位置不变)，\n"
    "    其余位置从第一个位置开始、跳过保留段，依次填入第二个父代中去掉保留段各值之后剩下的\n"
    "    基因(保持它们在第二个父代中的顺序)，因此子代的每一行仍然没有重复的元素。\n"
    "    配对交叉时，种群的前一半个体依次与后一半个体配对(第i个与第i + floor(Nind/2)个)，\n"
    "    每对以概率XOVR进行交叉；个体数为奇数时，最后一个个体不参与交叉。\n"
    "    Half_N为正整数时进行全局交叉：每个子代的两个父代从整个种群中随机抽取，且一定交叉。\n"
    "\n"
    "语法:\n"
    "    NewChrom = ordercross(OldChrom)\n"
    "    NewChrom = ordercross(OldChrom, XOVR)\n"
    "    NewChrom = ordercross(OldChrom, XOVR, Half_N)\n"
    "    NewChrom = ordercross(OldChrom, XOVR, Half_N, Parallel)\n"
    "    NewChrom = ordercross(OldChrom, XOVR, Half_N, Parallel, params4)\n"
    "\n"
    "输入参数:\n" ORV_DOC_PERM_OLDCHROM
    "\n"
    "    XOVR     : float - (可选参数)每对个体进行交叉的概率，在[0, 1]之间，缺省或为None时\n"
    "               为0.7；全局交叉时XOVR不起作用。\n"
    "\n" ORV_DOC_PERM_HALF_N
    "\n" ORV_DOC_PERM_PARALLEL
    "\n"
    "    params4  : 无用参数，仅用于与其他同类函数保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 交叉后得到的新种群染色体矩阵(int32)。\n"
    "\n"
    "参考文献:\n" ORV_DOC_PERM_REFERENCE
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(ordercross, ordercross_doc, exec_numpy)
