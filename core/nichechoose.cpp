// nichechoose: reference-point niche selection (the fronts before the critical front kept,
// the critical front cut by niching on reference points); cos_simularity: the cosines between
// the rows of two matrices.
#include "support/orvalin.hpp"
#include "front/reference.hpp"
#include "_matcore.hpp"
#include "_nichechoose.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(nichechoose, ORV_TEXT_PARALLEL);
static const char* const msg_maxormins = ORV_MSG(nichechoose, ORV_TEXT_MAXORMINS);
static const char* const msg_rows = ORV_MSG(nichechoose, ORV_TEXT_REF_ROWS);
static const char* const msg_count =
    ORV_MSG(nichechoose, "The number of individuals which are in and below the critical level "
        "is less than the required number. (处于临界层及其前面各层的个体总数不能小于所需要选择的个体数目。)");
static const char* const msg_cosines =
    ORV_MSG(nichechoose, "cos_simularity must give one row per candidate and one column per "
        "reference point. (cos_simularity返回的矩阵必须每个候选个体一行、每个参考点一列。)");

namespace {

// levels <op> criLevel as a bool vector.
View<bool> level_mask(PyObject* levels, PyObject* criLevel, int op) {
    Ref cmp = own(PyObject_RichCompare(levels, criLevel, op));
    View<bool> mask = take<bool>(cmp.get());
    if (mask.ndim() != 1) ndim_error(1, mask.ndim());
    return mask;
}

// NumPy's own error for a boolean index of another length than X's rows.
[[noreturn]] void index_mismatch(const View<double>& X, const View<bool>& mask) {
    Ref base = own(PyArray_View(X.arr(), nullptr, &PyArray_Type));
    Ref taken = own(PyObject_GetItem(base.get(), mask.get()));
    fail_as(PyExc_IndexError, "boolean index did not match indexed array");
}

// The selection behind nichechoose, on the objective matrix in minimisation form.
PyObject* select(PyObject* module, const View<double>& X, PyObject* levels, int criLevel,
                 int needNum, PyObject* refPoint, PyObject* Parallel) {
    // The steps run on the calling thread in both modes (they draw nothing: the same values):
    // they alternate with NumPy's linear algebra and matrix product, whose own threads an
    // OpenMP team left spinning after a step would compete with.
    const Mode mode = Mode::serial;
    View<double> Z;
    if (refPoint != Py_None) Z = reference::typed(refPoint, 2, "refPoint", false);
    if (!Z || Z.dim(0) < 1) fail(msg_rows);
    // the reference points as they are now: the cosines must come back with a column for each
    const int64_t NZ = Z.dim(0);
    const uint32_t randDelta = draw_randDelta();

    Ref level = py_int(criLevel);
    // an object array's elements compare from a private copy, so that one resizing the array
    // frees nothing being read
    const Ref held = hold_objects(Ref::borrow(levels));
    View<bool> before = level_mask(held.get(), level.get(), Py_LT);
    View<bool> at = level_mask(held.get(), level.get(), Py_EQ);
    // no Python code runs from here until the candidates are copied: the sizes hold
    const npy_intp Npop = X.dim(0), M = X.dim(1);
    if (before.dim(0) != Npop) index_mismatch(X, before);
    if (at.dim(0) != Npop) index_mismatch(X, at);
    const bool* lt = before.data();
    const bool* eq = at.data();
    int64_t N1 = 0, N2 = 0;
    for (npy_intp i = 0; i < Npop; ++i) {
        N1 += lt[i] ? 1 : 0;
        N2 += eq[i] ? 1 : 0;
    }
    const int64_t N = N1 + N2;
    const int64_t NUM = static_cast<int64_t>(needNum) - N1;
    if (N < needNum) fail(msg_count);

    View<bool> Next = result<bool>({Npop});
    bool* next = Next.data();
    for (npy_intp i = 0; i < Npop; ++i) next[i] = lt[i];
    if (N == 0 || needNum <= 0) {
        std::srand(randDelta);
        return Next.release();
    }

    // the candidates: the rows before and in the critical front, in population order
    Buffer<int64_t> Last = table<int64_t>(static_cast<size_t>(N2), "the critical front");
    View<double> Cand = result<double>({N, M});
    {
        const double* x = X.data();
        double* c = Cand.data();
        int64_t* last = Last.get();
        int64_t r = 0, q = 0;
        for (npy_intp i = 0; i < Npop; ++i) {
            if (eq[i]) last[q++] = i;
            if (lt[i] || eq[i]) {
                for (npy_intp j = 0; j < M; ++j) c[r * M + j] = x[i * M + j];
                ++r;
            }
        }
    }
    // the place of each candidate in pi and d: the kept candidates first, then the critical
    // front, each in population order
    Buffer<int64_t> order = table<int64_t>(static_cast<size_t>(N), "the candidate order");
    {
        int64_t a = 0, b = N1, r = 0;
        for (npy_intp i = 0; i < Npop; ++i) {
            if (lt[i])
                order[r++] = a++;
            else if (eq[i])
                order[r++] = b++;
        }
    }

    // ideal point, translation, extreme points
    double* cand = Cand.data();
    View<double> Zmin = result<double>({M});
    matcore::m_min_axis(cand, N, M, 0, Zmin.data(), mode);
    matcore::m_sub_row(cand, Zmin.data(), cand, N, M, mode);
    Status status;
    View<int32_t> extreme = result<int32_t>({M});
    nichechoose_k::cal_extreme(cand, N, M, extreme.data(), mode, status);
    raise_if_failed(status);
    View<double> tmp = result<double>({M, M});
    for (npy_intp j = 0; j < M; ++j)
        for (npy_intp k = 0; k < M; ++k)
            tmp.data()[j * M + k] = cand[extreme.data()[j] * M + k];

    // intercepts: the hyperplane through the extreme points, or the column maxima
    Ref np = numpy();
    Ref linalg = own(PyObject_GetAttrString(np.get(), "linalg"));
    Ref det = own(PyObject_CallMethod(linalg.get(), "det", "O", tmp.get()));
    Ref zero = py_int(0);
    View<double> a;
    if (rich_compare(det.get(), zero.get(), Py_EQ)) {
        a = result<double>({M});
        nichechoose_k::cal_a(Cand.data(), a.data(), N, M, mode);
    } else {
        Ref ones = own(PyObject_CallMethod(np.get(), "ones", "((ni))", M, 1));
        Ref x = own(PyObject_CallMethod(linalg.get(), "solve", "OO", tmp.get(), ones.get()));
        Ref flat = own(PyObject_CallMethod(x.get(), "reshape", "n", M));
        a = reference::typed(flat.get(), 1, "a", false);
        if (a.dim(0) != M) ndim_error(1, 0);
    }
    cand = Cand.data();
    matcore::m_mul_row(cand, a.data(), cand, N, M, mode);

    // cosines to the reference points through the module's own cos_simularity, as it is now
    Ref cos_simularity = orv::module_global(module, "cos_simularity");
    Ref got = orv::call(cos_simularity.get(), {Cand.get(), refPoint, Parallel});
    View<double> CM = reference::typed(got.get(), 2, "CM", true);
    if (!PyArray_ISWRITEABLE(CM.arr())) read_only_buffer();
    if (!CM.has({N, NZ})) fail(msg_cosines);
    if (!Cand.has({N, M})) ndim_error(2, Cand.ndim());
    cand = Cand.data();
    double* cm = CM.data();
    nichechoose_k::do_one_minus_cos_square(cm, N, NZ, mode);
    View<int32_t> assoc = result<int32_t>({N});
    matcore::m_argmin_axis(cm, N, NZ, 1, assoc.data(), mode);
    View<double> dist = result<double>({N});
    nichechoose_k::cal_d(cand, cm, assoc.data(), dist.data(), N, M, NZ, mode);

    // niching over the critical front
    Buffer<int32_t> pi = table<int32_t>(static_cast<size_t>(N), "the associations");
    Buffer<double> d = table<double>(static_cast<size_t>(N), "the distances");
    for (int64_t r = 0; r < N; ++r) {
        pi[order[r]] = assoc.data()[r];
        d[order[r]] = dist.data()[r];
    }
    View<int32_t> criChoose = result_zeros<int32_t>({N2});
    nichechoose_k::cal_Crichoose(criChoose.data(), NUM, N1, N2, NZ, pi.get(), d.get(), randDelta,
                                 status);
    raise_if_failed(status);
    const int32_t* chosen = criChoose.data();
    const int64_t* last = Last.get();
    next = Next.data();
    for (int64_t k = 0; k < N2; ++k)
        if (chosen[k] == 1) next[last[k]] = true;
    return Next.release();
}

}  // namespace

static PyObject* cos_simularity(PyObject* args, PyObject* kwargs) {
    PyObject *A, *B, *Parallel;
    static const char* const names[] = {"A", "B", "Parallel", nullptr};
    parse(args, kwargs, "OOO:cos_simularity", names, &A, &B, &Parallel);
    const View<double> a = reference::helper_argument(A);
    const View<double> b = reference::helper_argument(B);
    reference::matrix(a);
    reference::matrix(b);
    // the truth of Parallel is still taken; the normalisations run on the calling thread in
    // both modes (the same values), so that no OpenMP team spins beside NumPy's product
    reference::helper_mode(Parallel);
    const Mode mode = Mode::serial;
    const View<double> A_unit = reference::unit_rows(a, mode);
    const View<double> B_unit = reference::unit_rows(b, mode);
    // the cosines are NumPy's matrix product of the unit rows (its own summation order)
    Ref B_unit_T = own(PyArray_Transpose(B_unit.arr(), nullptr));
    return own(PyNumber_MatrixMultiply(A_unit.get(), B_unit_T.get())).release();
}

static PyObject* nichechoose(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *levels, *criLevel, *needNum, *refPoint, *maxormins = Py_None,
                                                            *Parallel = Py_False;
    static const char* const names[] = {"ObjV",     "levels",    "criLevel", "needNum",
                                        "refPoint", "maxormins", "Parallel", nullptr};
    parse(args, kwargs, "OOOOO|OO:nichechoose", names, &ObjV, &levels, &criLevel, &needNum,
          &refPoint, &maxormins, &Parallel);

    parallel_mode(Parallel, msg_Parallel);
    if (Parallel == Py_None) Parallel = Py_False;
    const View<double> X =
        reference::minimisation_form(ObjV, maxormins, Mode::serial, msg_maxormins);

    // no more individuals than wanted: all of them, as indices
    Ref Npop = py_int(X.dim(0));
    if (rich_compare(Npop.get(), needNum, Py_LE)) {
        View<int32_t> all = result<int32_t>({X.dim(0)});
        int32_t* p = all.data();
        for (npy_intp i = 0; i < all.dim(0); ++i) p[i] = static_cast<int32_t>(i);
        return all.release();
    }
    const int cri = orv::native_int(criLevel);
    const int need = orv::native_int(needNum);
    if (refPoint != Py_None) reference::require_ndarray(refPoint, "refPoint");
    if (!X.has({kAny, kAny})) ndim_error(2, X.ndim());
    return select(module, X, levels, cri, need, refPoint, Parallel);
}

PyDoc_STRVAR(cos_simularity_doc, "\n    本函数计算两个矩阵的余弦相似度。\n    ");

PyDoc_STRVAR(
    nichechoose_doc,
    "nichechoose : function - 根据参考点的“入龛”个体筛选(Niche-selection based on reference points)\n"
    "\n"
    "描述:\n"
    "    本函数根据参考点从种群中选出needNum个个体，被选中的个体有三类:\n"
    "    1. 临界层之前各层的全部个体；\n"
    "    2. 临界层中与参考点关联的个体：从关联个体最少的参考点开始，每次为一个参考点选出一个\n"
    "       与之关联的临界层个体，直到选够所需的个数；\n"
    "    3. 若某个参考点还没有任何个体与之关联，则选择临界层中与之关联且离它最近的个体。\n"
    "    当种群的个体数不多于needNum时，不做筛选，直接返回全部个体的下标0, 1, ..., N-1。\n"
    "\n"
    "语法:\n"
    "    chooseFlag = nichechoose(ObjV, levels, criLevel, needNum, refPoint)\n"
    "    chooseFlag = nichechoose(ObjV, levels, criLevel, needNum, refPoint, maxormins)\n"
    "    chooseFlag = nichechoose(ObjV, levels, criLevel, needNum, refPoint, maxormins, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    ObjV      : array - 种群的目标函数值矩阵，每一行对应一个个体，每一列对应一个目标。\n"
    "    levels    : array - 每个个体所在的非支配层的层号(第1层为1，未排序的为inf)，\n"
    "                长度等于ObjV的行数。\n"
    "    criLevel  : int   - 临界层的层号。\n"
    "    needNum   : int   - 需要选择的个体数。\n"
    "    refPoint  : array - 参考点矩阵，每一行是一个参考点，列数等于ObjV的列数，\n"
    "                可由spawnspread生成。\n"
    "    maxormins : array - (可选参数)一维数组，元素为1表示对应的目标是最小化目标，\n"
    "                为-1表示是最大化目标，例如array([1,1,-1,-1])；缺省或为None时表示\n"
    "                所有目标都是最小化目标。\n"
    "    Parallel  : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    chooseFlag : array - 一维bool数组，True表示对应的个体被选中；当种群的个体数不多于\n"
    "                 needNum时为全部个体的下标(int32)。\n"
    "\n"
    "注意:\n"
    "    1. 目标函数值先按maxormins转为最小化形式，再以候选个体的理想点和极值点构成的超平面\n"
    "       进行归一化，然后与参考点按夹角关联。\n"
    "    2. 筛选是确定性的，不使用随机数。\n"
    "\n"
    "参考文献:\n"
    "    [1] Deb K, Jain H. An Evolutionary Many-Objective Optimization Algorithm Using\n"
    "    Reference-Point-Based Nondominated Sorting Approach, Part I: Solving Problems With\n"
    "    Box Constraints[J]. IEEE Transactions on Evolutionary Computation, 2014, 18(4):\n"
    "    577-601.\n"
    "\n"
    "Core version: 2.7");

static PyMethodDef nichechoose_methods[] = {
    ORV_FUNCTION("cos_simularity", cos_simularity, cos_simularity_doc),
    ORV_FUNCTION("nichechoose", nichechoose, nichechoose_doc),
    {nullptr, nullptr, 0, nullptr}};

ORV_MODULE(nichechoose, nichechoose_methods, exec_numpy)
