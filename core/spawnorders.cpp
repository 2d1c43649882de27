// spawnorders: a random permutation ("P") population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "front/spawn.hpp"
#include "_spawnorders.hpp"

using namespace orv;

static const char* const msg_Nind = ORV_MSG(spawnorders, ORV_TEXT_NIND);
static const char* const msg_syntax =
    "error in spawnorders: Invalid syntax of FieldDR. (FieldDR的格式错误。)";
static const char* const msg_FieldDR = ORV_MSG(spawnorders, ORV_TEXT_FIELDDR);
static const char* const msg_Lind =
    "error in spawnorders: Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
    "(编码长度Lind必须不大于Ub - Lb + 1，详见help(spawnorders)。)";
static const char* const msg_Parallel = ORV_MSG(spawnorders, ORV_TEXT_PARALLEL);

namespace {

// A C int from any object with an integer conversion (floats truncate toward zero), as the
// host's "i" conversion of a native int argument does.
int native_int(PyObject* o) {
    if (PyLong_Check(o)) return as_int(o);
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    unaryfunc conv = nb ? (nb->nb_int ? nb->nb_int : nb->nb_index) : nullptr;
    if (!conv) fail_as(PyExc_TypeError, "an integer is required");
    Ref v = own(conv(o));
    return as_int(v.get());
}

// FieldDR[i, j]
Ref element(PyObject* FieldDR, Py_ssize_t i, Py_ssize_t j) {
    Ref key = own(Py_BuildValue("(nn)", i, j));
    return own(PyObject_GetItem(FieldDR, key.get()));
}

// every element of FieldDR[i] equals FieldDR[i, 0]
bool row_constant(PyObject* FieldDR, Py_ssize_t i) {
    Ref row = own(PySequence_GetItem(FieldDR, i));
    Ref first = element(FieldDR, i, 0);
    Ref eq = own(PyObject_RichCompare(row.get(), first.get(), Py_EQ));
    Ref np = numpy();
    Ref all = own(PyObject_CallMethod(np.get(), "all", "O", eq.get()));
    return truth(PyObject_IsTrue(all.get()));
}

// int(FieldDR[i, 0]) as a C int
int bound(PyObject* FieldDR, Py_ssize_t i) {
    Ref v = own(PyNumber_Long(element(FieldDR, i, 0).get()));
    return as_int(v.get());
}

}  // namespace

static PyObject* spawnorders(PyObject* args, PyObject* kwargs) {
    PyObject *NindArg, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:spawnorders", names, &NindArg, &FieldDR, &Parallel);
    const Ref field = hold_objects(Ref::borrow(FieldDR));
    const int Nind = native_int(NindArg);

    if (Nind < 1) fail(msg_Nind);
    if (!row_constant(field.get(), 0) || !row_constant(field.get(), 1)) fail(msg_syntax);
    // rows and columns are the first two entries of the shape, whatever follows them
    const int mF = shape_at_int(field.get(), 0), Lind = shape_at_int(field.get(), 1);
    if (mF != 3) fail(msg_FieldDR);
    const int Lb = bound(field.get(), 0), Ub = bound(field.get(), 1);
    // pool size in wrapping 32-bit arithmetic: ranges of 2^31 values or more, and reversed ones
    // that do not wrap to a pool of Lind values, fail here
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(Ub) - static_cast<uint32_t>(Lb) + 1u);
    if (Lind > n) fail(msg_Lind);
    const Mode mode = parallel_mode(Parallel, msg_Parallel);

    const uint32_t randDelta = draw_randDelta();

    View<int32_t> Chrom = result<int32_t>({Nind, Lind});
    Status status;
    spawnorders_k::_spawnorders(Chrom.data(), Chrom.dim(0), Chrom.dim(1), Lb, Ub, randDelta, mode,
                                status);
    raise_if_failed(status);
    return Chrom.release();
}

PyDoc_STRVAR(
    spawnorders_doc,
    "spawnorders : function - 创建排列编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个排列编码的种群染色体矩阵，每条染色体从集合{Lb, Lb+1, ..., Ub}中\n"
    "    不重复地随机选取Lind个数排列而成。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnorders(Nind, FieldDR)\n"
    "    Chrom = spawnorders(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_NIND
    "\n"
    "    FieldDR  : array - 译码矩阵，结构与实值编码的译码矩阵相同，共3行Lind列:\n"
    "               第1行每一列都是排列的下界Lb；\n"
    "               第2行每一列都是排列的上界Ub；\n"
    "               第3行每一列都是1。\n"
    "               染色体从{Lb, Lb+1, ..., Ub}中选取Lind个数，因此Ub - Lb + 1不能小于Lind。\n"
    "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom    : array - int32类型的种群染色体矩阵，每一行对应一个个体的一条染色体，\n"
    "               每一行的元素互不相同。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnorders, spawnorders_doc, exec_numpy)
