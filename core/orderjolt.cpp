// orderjolt: value-replacement mutation of permutation populations.
#include "support/orvalin.hpp"
#include "front/rearrange.hpp"
#include "_check_permutation.hpp"
#include "_orderjolt.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

using namespace orv;

static const char* const msg_Encoding =
    ORV_MSG(orderjolt, "Encoding must be P. (必须为排列编码。)");
static const char* const msg_Parallel = ORV_MSG(orderjolt, ORV_TEXT_PARALLEL_SPACED);
static const char* const msg_OldChrom = ORV_MSG(orderjolt, ORV_TEXT_OLDCHROM_2D);
// This text is raised only for a MutN that was actually passed and is not a positive integer; an
// omitted MutN never reaches it.
static const char* const msg_MutN =
    ORV_MSG(orderjolt, "MutN must be an integer bigger than 0. (传入参数MutN必须是正整数。)");
static const char* const msg_Lind =
    ORV_MSG(orderjolt, "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
        "(编码长度Lind必须小于Ub - Lb + 1，详见help。)");
static const char* const msg_Chromosome = ORV_MSG(orderjolt, ORV_TEXT_CHROMOSOME);
static const char* const msg_Pm_type = ORV_MSG(orderjolt, ORV_TEXT_PM_NUMBER);
static const char* const msg_Pm_range = ORV_MSG(orderjolt, ORV_TEXT_PM_VALUE);

namespace {

// OldChrom.shape[0] and [1] as C ints (the host's errors for fewer than two entries). Further
// entries are not looked at, except that a zero among them (no genes behind the first two
// extents) fails with msg.
Shape2 measure(PyObject* OldChrom, const char* msg) {
    const Ref shape = shape_of(OldChrom);
    const Py_ssize_t n = PyObject_Length(shape.get());
    if (n < 0) throw_py();
    npy_intp v[2] = {0, 0};
    // The loop runs to at least index 1, so a shape with fewer than two entries fails inside
    // PySequence_GetItem with the host's error. Example: shape (4, 5, 0) fills {4, 5}, then fails
    // with msg at the zero; shape (4, 5, 3) gives {4, 5}.
    for (Py_ssize_t i = 0; i < n || i < 2; ++i) {
        Ref item = own(PySequence_GetItem(shape.get(), i));
        const Py_ssize_t e = PyNumber_AsSsize_t(item.get(), PyExc_OverflowError);
        // A return of -1 with no error set is a genuine extent and is kept; only -1 together with
        // a pending error, such as OverflowError, stops here.
        if (e == -1 && PyErr_Occurred()) throw_py();
        if (i < 2) v[i] = c_int(e);
        else if (e == 0) fail(msg);
    }
    return {v[0], v[1]};
}

// int(FieldDR[r, 0]) as a C int.
int32_t bound(PyObject* FieldDR, long r) {
    // The key is the tuple (r, 0), so r = 0 reads FieldDR[0, 0] and r = 1 reads FieldDR[1, 0];
    // only the first column is ever read.
    Ref key = own(Py_BuildValue("(ll)", r, 0L));
    Ref item = own(PyObject_GetItem(FieldDR, key.get()));
    return int_of(item.get());
}

}  // namespace

static PyObject* orderjolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *FieldDR, *Pm = Py_None, *MutN = nullptr, *Parallel = Py_False,
                                             *params6 = Py_None, *params7 = Py_None;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "Pm", "MutN",
                                        "Parallel", "params6",  "params7", nullptr};
    parse(args, kwargs, "OOO|OOOOO:orderjolt", names, &Encoding, &OldChrom, &FieldDR, &Pm, &MutN,
          &Parallel, &params6, &params7);

    // Encoding, then Parallel
    if (mutation::differs(Encoding, "P")) fail(msg_Encoding);
    // Encoding is tested before Parallel, so a call wrong in both reports the encoding.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);

    // the shape
    const Shape2 shape = measure(OldChrom, msg_OldChrom);
    // Lind comes from the shape alone, before any data is converted. It caps MutN, is compared
    // with the bound count, and feeds the default Pm.
    const npy_intp Lind = shape.cols;

    // MutN (omitted: 1), at most Lind
    int64_t mutN = 1;
    // MutN stays nullptr only when the argument is absent, so any explicit value, None included,
    // goes through is_positive_int.
    if (MutN) {
        if (!is_positive_int(MutN)) fail(msg_MutN);
        mutN = orv::saturated_int(MutN);
    }
    // Example: MutN = 10 with Lind = 6 becomes 6.
    mutN = std::min<int64_t>(mutN, Lind);

    // the bounds from FieldDR's first column, wide enough for Lind distinct values
    const int32_t Lb = bound(FieldDR, 0);
    const int32_t Ub = bound(FieldDR, 1);
    // The count var_num gives for [Lb, Ub] must reach Lind. The same count is recomputed below as
    // n for the per-row range test.
    if (check_permutation::var_num(Lb, Ub) < Lind) fail(msg_Lind);

    // the C-contiguous int32 population; every gene in [Lb, Ub], no value twice in a row
    const View<int32_t> working = take<int32_t>(OldChrom);
    // The converted array may not match the measured shape, so its dimension count and then its
    // element count are checked again here.
    if (working.ndim() < 2) fail(msg_OldChrom);
    const npy_intp N = working.dim(0), L = working.dim(1);
    {
        if (working.size() < N * L) fail(msg_OldChrom);
        const int32_t* g = working.data();
        const int64_t n = check_permutation::var_num(Lb, Ub);
        // in_range, given Lb and n, runs on every row before _check_permutation, and any failing
        // row stops the call with msg_Chromosome.
        for (int64_t i = 0; i < N; ++i)
            if (!check_permutation::in_range(g + i * L, L, Lb, n)) fail(msg_Chromosome);
        Status status;
        const int check = check_permutation::_check_permutation(g, N, L, Lb, Ub, mode, status);
        raise_if_failed(status);
        if (check == 0) fail(msg_Chromosome);
    }

    // Pm (None: 1 / Lind)
    double pm;
    if (Pm == Py_None) {
        // With Pm omitted or None, the rate comes from one_per_gene(Lind) and skips
        // rearrange::probability and its type and range messages.
        pm = mutation::one_per_gene(Lind);
    } else {
        pm = rearrange::probability(Pm, 1.0, msg_Pm_type, msg_Pm_range);
    }

    // the seed
    const uint32_t randDelta = draw_randDelta();

    // the result, a copy of the population as it is now, by NumPy (which refuses a
    // population of more than two dimensions here)
    View<int32_t> NewChrom = result<int32_t>({N, L});
    check_status(PyArray_CopyInto(NewChrom.arr(), working.arr()));

    // the replacements, in place
    Status status;
    std::atomic<int> outside{0};
    // L is the converted array's column count and Lind the measured one. Taking the minimum with L
    // again keeps the replacement count within a row of NewChrom. Example: mutN = 6 with L = 4
    // passes 4.
    orderjolt_k::_orderjolt(NewChrom.data(), N, L, Lb, Ub, std::min<int64_t>(mutN, L), pm,
                            randDelta, mode, status, outside);
    raise_if_failed(status);
    // A nonzero outside from the kernel fails the call with msg_Chromosome after any status error
    // has been raised; NewChrom is then dropped, not returned.
    if (outside.load()) fail(msg_Chromosome);
    return NewChrom.release();
}

PyDoc_STRVAR(
    orderjolt_doc,
    "orderjolt : function - 排列编码种群染色体变异算子(Mutation of permutation chromosomes)\n"
    "\n"
    "描述:\n"
    "    每条染色体以变异概率Pm决定是否变异；变异的染色体依次有MutN个元素发生变异：\n"
    "    随机选取一个位置，把该位置的元素替换为取值范围内的另一个随机值；若染色体中已有\n"
    "    该值，则这两个元素互换位置(匹配替换)，因此每条染色体仍然没有重复的元素。\n"
    "    这里的排列编码染色体是从N个连续整数中取出M个(M <= N)排成的序列，因此变异可以让\n"
    "    染色体获得它原来没有的值。\n"
    "\n"
    "语法:\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm)\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN)\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel)\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel, params6)\n"
    "    NewChrom = orderjolt(Encoding, OldChrom, FieldDR, Pm, MutN, Parallel, params6, params7)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，该函数只允许'P'(排列编码)。\n"
    "\n"
    "    OldChrom : array - 排列编码的种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体，\n"
    "                       每一行的元素互不相同且都在[Lb, Ub]之内。\n"
    "\n"
    "    FieldDR  : array - 译码矩阵，第一行为下界Lb，第二行为上界Ub，第三行全为1；\n"
    "                       只读取第一列的Lb和Ub。Ub - Lb + 1不能小于染色体长度。\n"
    "\n"
    "    Pm       : float - (可选参数)整条染色体发生变异的概率，在[0, 1]之间，\n"
    "                       缺省或为None时为1 / 染色体长度。\n"
    "\n"
    "    MutN     : int   - (可选参数)变异的染色体中发生变异的元素个数，必须是正整数，\n"
    "                       缺省时为1，超过染色体长度时按染色体长度处理。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "    params6  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params7  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵(int32)。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(orderjolt, orderjolt_doc, exec_numpy)
