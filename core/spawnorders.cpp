// spawnorders: a random permutation ("P") population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnorders.hpp"

#include <cmath>
#include <cstdint>

using namespace orv;

static const char* const msg_Nind = ORV_MSG(spawnorders, ORV_TEXT_NIND);
static const char* const msg_syntax =
    ORV_MSG(spawnorders, "Invalid syntax of FieldDR. (FieldDR的格式错误。)");
static const char* const msg_FieldDR = ORV_MSG(spawnorders, ORV_TEXT_FIELDDR);
static const char* const msg_Lind =
    ORV_MSG(spawnorders, "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
        "(编码长度Lind必须不大于Ub - Lb + 1，详见help(spawnorders)。)");
static const char* const msg_Parallel = ORV_MSG(spawnorders, ORV_TEXT_PARALLEL);

namespace {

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
    return int_of(element(FieldDR, i, 0).get());
}

// The same steps read directly from an ndarray of native float64, int64 or int32 with at least
// two rows and a column: nothing there can run Python code or fail in another way than the
// steps say, so they are answered from the buffer. Other arrays and objects take the steps
// above.
struct Direct {
    PyArrayObject* a = nullptr;
    int type = NPY_NOTYPE;

    explicit Direct(PyObject* FieldDR) {
        if (!PyArray_CheckExact(FieldDR)) return;
        auto* arr = reinterpret_cast<PyArrayObject*>(FieldDR);
        const int t = PyArray_TYPE(arr);
        if (PyArray_NDIM(arr) != 2 || PyArray_DIM(arr, 0) < 2 || PyArray_DIM(arr, 1) < 1 ||
            !PyArray_ISALIGNED(arr) || !PyArray_ISNOTSWAPPED(arr))
            return;
        if (t == NPY_DOUBLE || (t == NPY_INT64 && PyArray_ITEMSIZE(arr) == 8) || t == NPY_INT32)
            a = arr, type = t;
    }
    explicit operator bool() const { return a != nullptr; }

    template <class T>
    T at(npy_intp i, npy_intp j) const {
        return *reinterpret_cast<const T*>(static_cast<const char*>(PyArray_DATA(a)) +
                                           i * PyArray_STRIDE(a, 0) + j * PyArray_STRIDE(a, 1));
    }
    template <class T>
    bool constant(npy_intp i) const {
        const T first = at<T>(i, 0);
        for (npy_intp j = 0; j < PyArray_DIM(a, 1); ++j)
            if (!(at<T>(i, j) == first)) return false;  // a NaN equals nothing
        return true;
    }
    bool row_constant(npy_intp i) const {
        if (type == NPY_DOUBLE) return constant<double>(i);
        if (type == NPY_INT32) return constant<int32_t>(i);
        return constant<int64_t>(i);
    }
    // int(FieldDR[i, 0]) when it is a C int; otherwise false (the host's conversion answers)
    bool bound(npy_intp i, int& out) const {
        double v;
        if (type == NPY_DOUBLE) v = std::trunc(at<double>(i, 0));
        else if (type == NPY_INT32) v = at<int32_t>(i, 0);
        else {
            const int64_t w = at<int64_t>(i, 0);
            if (w < INT32_MIN || w > INT32_MAX) return false;
            v = static_cast<double>(w);
        }
        if (!(v >= INT32_MIN && v <= INT32_MAX)) return false;
        out = static_cast<int>(v);
        return true;
    }
};

}  // namespace

static PyObject* spawnorders(PyObject* args, PyObject* kwargs) {
    PyObject *Nind, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:spawnorders", names, &Nind, &FieldDR, &Parallel);
    const Ref field = hold_objects(Ref::borrow(FieldDR));
    const int rows = native_int(Nind);

    if (rows < 1) fail(msg_Nind);
    const Direct direct(field.get());
    if (direct) {
        if (!direct.row_constant(0) || !direct.row_constant(1)) fail(msg_syntax);
    } else if (!row_constant(field.get(), 0) || !row_constant(field.get(), 1)) {
        fail(msg_syntax);
    }
    // rows and columns are the first two entries of the shape, whatever follows them
    const int mF = direct ? c_int(PyArray_DIM(direct.a, 0)) : shape_at_int(field.get(), 0);
    const int Lind = direct ? c_int(PyArray_DIM(direct.a, 1)) : shape_at_int(field.get(), 1);
    if (mF != 3) fail(msg_FieldDR);
    int Lb, Ub;
    if (!direct || !direct.bound(0, Lb)) Lb = bound(field.get(), 0);
    if (!direct || !direct.bound(1, Ub)) Ub = bound(field.get(), 1);
    // pool size in wrapping 32-bit arithmetic: ranges of 2^31 values or more, and reversed ones
    // that do not wrap to a pool of Lind values, fail here
    const auto n = static_cast<int32_t>(static_cast<uint32_t>(Ub) - static_cast<uint32_t>(Lb) + 1u);
    if (Lind > n) fail(msg_Lind);
    const Mode mode = parallel_mode(Parallel, msg_Parallel);

    const uint32_t randDelta = draw_randDelta();

    View<int32_t> Chrom = result<int32_t>({rows, Lind});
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
