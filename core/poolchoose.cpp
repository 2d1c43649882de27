// poolchoose: selection over several sub-populations at once, by an operator's name.
#include "support/orvalin.hpp"
#include "front/dispatchers.hpp"

#include <cstdint>

using namespace orv;

static const char* const msg_FitnVs =
    ORV_MSG(poolchoose, "FitnVs must be a list. (输入参数FitnVs的类型必须为list。)");
static const char* const msg_NSel = ORV_MSG(poolchoose, ORV_TEXT_NSEL_POSITIVE);
static const char* const msg_MSel =
    ORV_MSG(poolchoose, "MSel must be bigger than 0. (输入参数MSel必须不小于0。)");
static const char* const msg_Separate = ORV_MSG(poolchoose, ORV_TEXT_SEPARATE);

namespace {

// The minimum count of a sub-population of n rows: min(int(ceil(MSel)), n) for a count,
// int(ceil(n * MSel)) for a fraction.
Ref minimum(PyObject* MSel, PyObject* n) {
    if (compare_int(MSel, 1, Py_GE)) {
        Ref c = dispatchers::int_ceil(MSel);
        return rich_compare(n, c.get(), Py_LT) ? Ref::borrow(n) : c;
    }
    return dispatchers::ceil_share(n, MSel);
}

// The picks of `idx` within lo .. hi (both included), in their order, repeats kept.
Ref picks_in(PyObject* idx, PyObject* lo, PyObject* hi) {
    Ref ge = own(PyObject_RichCompare(idx, lo, Py_GE));
    Ref le = own(PyObject_RichCompare(idx, hi, Py_LE));
    Ref mask = own(PyNumber_And(ge.get(), le.get()));
    Ref where = call_method(numpy(), "where", {mask.get()});
    Ref positions = own(PySequence_GetItem(where.get(), 0));
    return own(PyObject_GetItem(idx, positions.get()));
}

// np.vstack(subpops) for sub-populations that are all two-dimensional ndarrays: NumPy's
// concatenation along the rows, as vstack ends in; anything else goes to vstack itself.
Ref stack(PyObject* subpops) {
    const Py_ssize_t n = PyTuple_GET_SIZE(subpops);
    bool arrays = n > 0;
    for (Py_ssize_t i = 0; i < n && arrays; ++i) {
        PyObject* a = PyTuple_GET_ITEM(subpops, i);
        arrays = PyArray_CheckExact(a) && PyArray_NDIM(reinterpret_cast<PyArrayObject*>(a)) == 2;
    }
    if (!arrays) return call_method(numpy(), "vstack", {subpops});
    return own(PyArray_Concatenate(subpops, 0));
}

// picks_in(idx, lo, hi) minus lo (local) or as it is, as a list of host ints, read directly
// from an operator's result of native int32 or int64 entries; an empty Ref for any other.
Ref direct_picks(PyObject* idx, Py_ssize_t lo, Py_ssize_t hi, bool local) {
    if (!PyArray_CheckExact(idx)) return Ref();
    auto* a = reinterpret_cast<PyArrayObject*>(idx);
    const int t = PyArray_TYPE(a);
    const bool i32 = t == NPY_INT32, i64 = (t == NPY_LONG || t == NPY_LONGLONG) &&
                                           PyArray_ITEMSIZE(a) == 8;
    if (PyArray_NDIM(a) != 1 || !(i32 || i64) || !PyArray_ISALIGNED(a) ||
        !PyArray_ISNOTSWAPPED(a))
        return Ref();
    const char* p = static_cast<const char*>(PyArray_DATA(a));
    const npy_intp n = PyArray_DIM(a, 0), stride = PyArray_STRIDE(a, 0);
    Ref out = own(PyList_New(0));
    for (npy_intp k = 0; k < n; ++k) {
        const int64_t v = i32 ? *reinterpret_cast<const int32_t*>(p + k * stride)
                              : *reinterpret_cast<const int64_t*>(p + k * stride);
        if (v < lo || v > hi) continue;
        Ref item = py_int(local ? v - lo : v);
        check_status(PyList_Append(out.get(), item.get()));
    }
    return out;
}

}  // namespace

static PyObject* poolchoose(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *SEL_F, *FitnVs, *NSel = Py_None, *MSel = Py_None, *Separate = Py_True;
    static const char* const names[] = {"SEL_F", "FitnVs", "NSel", "MSel", "Separate", nullptr};
    parse(args, kwargs, "OO|OOO:poolchoose", names, &SEL_F, &FitnVs, &NSel, &MSel, &Separate);

    if (!PyList_Check(FitnVs)) fail(msg_FitnVs);
    // the sub-populations as they are now: the caller's code may change the list later
    const Ref subpops = snapshot(FitnVs);
    const Py_ssize_t SUBPOP = PyTuple_GET_SIZE(subpops.get());
    Ref FitnV_All = stack(subpops.get());
    Ref Nind_All = py_int(shape_at(FitnV_All.get(), 0));

    Ref count = NSel == Py_None ? Nind_All : Ref::borrow(NSel);
    count = dispatchers::resolve_count(count.get(), Nind_All.get(), msg_NSel);

    Ref least = MSel == Py_None ? py_float(0.1) : Ref::borrow(MSel);
    if (compare_int(least.get(), 0, Py_LE)) fail(msg_MSel);
    Ref MSels = own(PyList_New(SUBPOP));
    Ref total = py_int(0);
    for (Py_ssize_t i = 0; i < SUBPOP; ++i) {
        Ref n = py_int(shape_at(PyTuple_GET_ITEM(subpops.get(), i), 0));
        Ref m = minimum(least.get(), n.get());
        total = own(PyNumber_Add(total.get(), m.get()));
        PyList_SET_ITEM(MSels.get(), i, m.release());
    }
    // NSel is raised to the sum of the minimums, never lowered
    if (rich_compare(total.get(), count.get(), Py_GT)) count = total;

    if (!PyBool_Check(Separate)) fail(msg_Separate);
    const bool local = Separate == Py_True;

    Ref fselect = dispatchers::lookup(module, SEL_F);
    Ref ChooseIdxs =
        own(PyObject_CallFunctionObjArgs(fselect.get(), FitnV_All.get(), count.get(), nullptr));

    Ref NewChrIxs = own(PyList_New(SUBPOP));
    Py_ssize_t start = 0;
    for (Py_ssize_t i = 0; i < SUBPOP; ++i) {
        PyObject* FitnV = PyTuple_GET_ITEM(subpops.get(), i);
        const Py_ssize_t n = shape_at(FitnV, 0);
        Ref lo = py_int(start), hi = py_int(start + n - 1);
        Ref chosen;
        if (n == 0) {
            // an empty sub-population has no rows to choose
            chosen = own(PyList_New(0));
        } else if (Ref picks = direct_picks(ChooseIdxs.get(), start, start + n - 1, local);
                   picks && PyList_GET_SIZE(picks.get()) > 0) {
            chosen = picks;
        } else {
            // no picks read directly: the second selection follows without asking NumPy again
            if (!picks) chosen = picks_in(ChooseIdxs.get(), lo.get(), hi.get());
            const Py_ssize_t got = picks ? 0 : PyObject_Length(chosen.get());
            if (got < 0) throw_py();
            if (got == 0) {
                chosen = own(PyObject_CallFunctionObjArgs(
                    fselect.get(), FitnV, PyList_GET_ITEM(MSels.get(), i), nullptr));
                if (!local) chosen = own(PyNumber_Add(chosen.get(), lo.get()));
            } else if (local) {
                chosen = own(PyNumber_Subtract(chosen.get(), lo.get()));
            }
            chosen = own(PyObject_CallMethod(chosen.get(), "tolist", nullptr));
        }
        PyList_SET_ITEM(NewChrIxs.get(), i, chosen.release());
        start += n;
    }
    return NewChrIxs.release();
}

PyDoc_STRVAR(
    poolchoose_doc,
    "poolchoose : function - 多种群选择函数\n"
    "\n"
    "描述:\n"
    "    该函数把各个种群的适应度列向量合并成一个列向量，用低级选择函数对整体进行选择，\n"
    "    再把选出的个体按所属的种群拆分开。若某个种群没有任何个体被选中，\n"
    "    则在该种群内部再用同一个低级选择函数选择MSel对应数量的个体。\n"
    "    低级选择函数只以两个参数(适应度列向量和个数)被调用，其余参数均取缺省值。\n"
    "\n"
    "语法:\n"
    "    NewChrIxs = poolchoose(SEL_F, FitnVs)\n"
    "    NewChrIxs = poolchoose(SEL_F, FitnVs, NSel)\n"
    "    NewChrIxs = poolchoose(SEL_F, FitnVs, NSel, MSel)\n"
    "    NewChrIxs = poolchoose(SEL_F, FitnVs, NSel, MSel, Separate)\n"
    "\n"
    "输入参数:\n"
    "    SEL_F    : str - 低级选择函数的名称，可以是:\n"
    "               'rankclone', 'bestclone', 'eliteduel', 'pairsurvive', 'fillpick',\n"
    "               'permpick', 'wheelpick', 'spokepick', 'tour', 'blindpick'。\n"
    "\n"
    "    FitnVs   : list - 存储各个种群适应度列向量的列表，每个元素是n行1列的Numpy ndarray。\n"
    "\n"
    "    NSel     : int/float - (可选参数)总共要选择的个体数。\n"
    "               当NSel不小于1时，表示选择的个数(向上取整)；\n"
    "               当NSel在0和1之间时，表示选择的个数占全部个体数的比例(向上取整)。\n"
    "               缺省或为None时选择与全部个体数相同数目的个体。\n"
    "\n"
    "    MSel     : int/float - (可选参数)每个种群至少要选择的个体数。\n"
    "               当MSel不小于1时，表示个数(向上取整，且不超过该种群的个体数)；\n"
    "               当MSel在0和1之间时，表示占该种群个体数的比例(向上取整)。\n"
    "               缺省或为None时为0.1。若各种群最少个数之和大于NSel，则NSel取该和。\n"
    "\n"
    "    Separate : bool - (可选参数)True表示返回的索引以各自种群为基准(局部索引)，\n"
    "               False表示以合并后的整体种群为基准(全局索引)。缺省为True。\n"
    "\n"
    "返回参数:\n"
    "    NewChrIxs : list - 由各个种群被选中个体的索引列表组成的列表。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(poolchoose, poolchoose_doc, dispatchers::exec)
