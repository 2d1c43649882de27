// elbowroom: crowding distances within the fronts of a levels vector.
#include "support/orvalin.hpp"
#include "_elbowroom.hpp"

#include <cmath>

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(elbowroom, ORV_TEXT_PARALLEL);
static const char* const msg_disagree =
    ORV_MSG(elbowroom, "ObjV and levels disagree. "
        "(目标函数矩阵ObjV行数必须和帕累托分级Numpy ndarray一维数组levels的长度相同。)");

namespace {

// The buffer of the crowding routine's `levels`: one dimension, one entry per row of ObjV. A
// NaN there makes a front no individual belongs to, and setting its ends fails as indexing
// an empty front fails.
View<double> front_numbers(PyObject* levels_f, const View<double>& X) {
    View<double> L = take<double>(levels_f);
    if (L.ndim() != 1) ndim_error(1, L.ndim());
    if (L.dim(0) != X.dim(0)) fail(msg_disagree);
    const double* p = L.data();
    for (npy_intp i = 0; i < L.dim(0); ++i)
        if (std::isnan(p[i]))
            fail_as(PyExc_IndexError, "index 0 is out of bounds for axis 1 with size 0");
    return L;
}

// obj.astype(float): a float64 copy.
Ref as_float(PyObject* obj) {
    const Ref held = hold_objects(Ref::borrow(obj));
    return own(PyObject_CallMethod(held.get(), "astype", "O",
                                   reinterpret_cast<PyObject*>(&PyFloat_Type)));
}

}  // namespace

static PyObject* elbowroom(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *levels, *enhanceFlag = Py_False, *Parallel = Py_False;
    static const char* const names[] = {"ObjV", "levels", "enhanceFlag", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:elbowroom", names, &ObjV, &levels, &enhanceFlag, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const npy_intp Nind = shape_at(ObjV, 0);
    const Py_ssize_t len = PyObject_Length(levels);
    if (len < 0) throw_py();
    if (Nind != len) fail(msg_disagree);
    // NumPy calls on the caller's arrays read object arrays from private copies
    const Ref levels_f = as_float(levels);

    if (rich_compare(enhanceFlag, Py_False, Py_EQ)) {
        const Ref work = as_float(ObjV);
        const View<double> X = take<double>(work.get());
        if (X.ndim() != 2) ndim_error(2, X.ndim());
        const View<double> L = front_numbers(levels_f.get(), X);
        View<double> dis = result<double>({X.dim(0)});
        Status status;
        elbowroom_k::crowd(X.data(), X.dim(1), nullptr, L.data(), X.dim(0), dis.data(), mode,
                           status);
        raise_if_failed(status);
        return dis.release();
    }

    // the distinct rows as the caller gave them, each by its first occurrence, in row order;
    // NumPy reads an array through views of its buffer while its own Python code runs (and
    // with it a caller's code, at a garbage collection, that may resize the array): it gets a
    // private copy
    Ref np = numpy();
    Ref unique = own(PyObject_GetAttrString(np.get(), "unique"));
    const Ref held = PyArray_Check(ObjV)
                         ? own(PyArray_NewCopy(reinterpret_cast<PyArrayObject*>(ObjV), NPY_KEEPORDER))
                         : hold_objects(Ref::borrow(ObjV));
    Ref uargs = own(PyTuple_Pack(1, held.get()));
    Ref ukw = own(Py_BuildValue("{s:O,s:i}", "return_index", Py_True, "axis", 0));
    Ref found = own(PyObject_Call(unique.get(), uargs.get(), ukw.get()));
    Ref first = own(PySequence_GetItem(found.get(), 1));

    const View<double> X = take<double>(ObjV);
    if (X.ndim() < 2) {
        PyErr_Format(PyExc_IndexError,
                     "too many indices for array: array is %d-dimensional, but 2 were indexed",
                     X.ndim());
        throw_py();
    }
    if (X.ndim() != 2) ndim_error(2, X.ndim());
    const View<int64_t> uniIdx = take<int64_t>(first.get());
    const View<double> L = front_numbers(levels_f.get(), X);
    const npy_intp N = X.dim(0), K = uniIdx.size();
    Buffer<unsigned char> seen = table<unsigned char>(static_cast<size_t>(N), "the first rows");
    std::fill(seen.get(), seen.get() + N, 0);
    for (npy_intp k = 0; k < K; ++k) {
        const int64_t i = uniIdx.data()[k];
        if (i < 0 || i >= N || seen[i]) index_out_of_bounds(i, N);
        seen[i] = 1;
    }
    View<double> dis = result<double>({N});
    Status status;
    elbowroom_k::enhanced(X.data(), N, X.dim(1), L.data(), uniIdx.data(), K, dis.data(), mode,
                          status);
    raise_if_failed(status);
    return dis.release();
}

PyDoc_STRVAR(
    elbowroom_doc,
    "elbowroom : function - 拥挤距离计算(Crowding distance)\n"
    "\n"
    "描述:\n"
    "    该函数根据帕累托分级levels，在每一层内部计算各个体的拥挤距离。\n"
    "    对于每个目标，个体的拥挤距离为该层内在该目标上与其相邻的两个个体的目标值之差，\n"
    "    除以该目标在该层内的最大值与最小值之差(再加上1e-6)，然后对所有目标求和。\n"
    "    在任一目标上处于该层两端的个体，以及只有1个或2个个体的层中的个体，拥挤距离为Inf。\n"
    "    拥挤距离越大，个体周围越稀疏。\n"
    "\n"
    "语法:\n"
    "    dis = elbowroom(ObjV, levels)\n"
    "    dis = elbowroom(ObjV, levels, enhanceFlag)\n"
    "    dis = elbowroom(ObjV, levels, enhanceFlag, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    ObjV        : array - 目标函数值矩阵(Nind行M列的Numpy ndarray)，每行对应一个个体。\n"
    "\n"
    "    levels      : array - 一维Numpy ndarray，各个体所在的帕累托层级，\n"
    "                  未被划分层级的个体的层级为Inf。\n"
    "\n"
    "    enhanceFlag : bool  - (可选参数)是否采用增强策略，缺省为False。\n"
    "                  采用增强策略时，目标函数值重复的个体与首次出现的个体分开计算拥挤距离，\n"
    "                  并把重复个体中最大的非Inf拥挤距离加到每个首次出现的个体上，\n"
    "                  使得后续的选择能选出分布更均匀的个体。\n"
    "\n"
    "    Parallel    : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    dis         : array - 一维Numpy ndarray，各个体的拥挤距离，\n"
    "                  未被划分层级的个体的拥挤距离为0。\n"
    "\n"
    "注意:\n"
    "    目标是最小化还是最大化不影响拥挤距离。\n"
    "\n"
    "参考文献:\n"
    "    [1] Deb K, Pratap A, Agarwal S, et al. A fast and elitist multiobjective genetic\n"
    "        algorithm: NSGA-II[J]. IEEE Transactions on Evolutionary Computation, 2002, 6(2):\n"
    "        182-197.\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(elbowroom, elbowroom_doc, exec_numpy)
