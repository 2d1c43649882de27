// guidechoose: reference-vector guided selection by angle-penalised distance, one survivor per
// occupied reference vector; cos_gapmatrix and cos_simularity_self_and_modify_the_eye_elements:
// the cosine helpers it calls.
#include "support/orvalin.hpp"
#include "front/reference.hpp"
#include "_matcore.hpp"
#include "_guidechoose.hpp"

using namespace orv;

// Selects one individual for each reference vector that some individual is closest to. guidechoose
// puts ObjV in minimisation form, converts refPoint to float and P_theta to single precision, and
// hands them to select. select obtains Gamma, sums CV and shifts the objectives to their column
// minima. It calls cos_gapmatrix and cos_simularity_self_and_modify_the_eye_elements through the
// module's globals, so whatever those names are bound to is what runs. select rechecks extents
// after each call into the host and returns the boolean mask together with Gamma.
static const char* const msg_Parallel = ORV_MSG(guidechoose, ORV_TEXT_PARALLEL);
static const char* const msg_maxormins = ORV_MSG(guidechoose, ORV_TEXT_MAXORMINS);
static const char* const msg_rows = ORV_MSG(guidechoose, ORV_TEXT_REF_ROWS);
static const char* const msg_Gamma =
    ORV_MSG(guidechoose, "Gamma must have an entry for every reference point. "
        "(Gamma的元素个数不能少于参考点的个数。)");
static const char* const msg_self =
    ORV_MSG(guidechoose, "cos_simularity_self_and_modify_the_eye_elements must give one row and "
        "one column per reference point. "
        "(cos_simularity_self_and_modify_the_eye_elements返回的矩阵必须每个参考点一行一列。)");
static const char* const msg_CV =
    ORV_MSG(guidechoose, "CV must have a row for every individual. "
        "(CV的行数不能少于ObjV的行数。)");
static const char* const msg_gap =
    ORV_MSG(guidechoose, "cos_gapmatrix must give one row per individual and one column per "
        "reference point, and one length per individual. "
        "(cos_gapmatrix返回的矩阵必须每个个体一行、每个参考点一列，并为每个个体返回一个长度。)");
static const char* const msg_warning =
    "Warning in guidechoose: Some reference points are so close to the original point."
    "(部分参考点过于接近坐标原点，此时将受到浮点精度限制的影响。)";

namespace {

// A matrix a cosine helper returned, as the kernels change it in place.
View<double> writable_matrix(PyObject* obj, const char* name) {
    // The view is refused when NumPy marks it read-only, because select writes zeros into it in
    // place.
    View<double> v = reference::typed(obj, 2, name, true);
    if (!PyArray_ISWRITEABLE(v.arr())) read_only_buffer();
    return v;
}

// The caller's CV with its negative entries set to 0 in place, then its row sums. An object
// array's elements compare and add from private copies, so that one resizing CV frees nothing
// being read.
Ref violations(PyObject* CV) {
    Ref zero = py_int(0);
    Ref held = hold_objects(Ref::borrow(CV));
    Ref negative = own(PyObject_RichCompare(held.get(), zero.get(), Py_LT));
    Ref where = attribute(numpy(), "where");
    Ref at = own(PyObject_CallFunctionObjArgs(where.get(), negative.get(), nullptr));
    // The indices come from the held copy, but the zeros are written into the caller's CV itself,
    // so its negative entries are gone after the call.
    check_status(PyObject_SetItem(CV, at.get(), zero.get()));
    Ref sum = attribute(numpy(), "sum");
    // CV is held afresh after the write, so the sums read the cleared values.
    held = hold_objects(Ref::borrow(CV));
    Ref args = own(PyTuple_Pack(1, held.get()));
    Ref kwargs = own(Py_BuildValue("{s:i}", "axis", 1));
    return own(PyObject_Call(sum.get(), args.get(), kwargs.get()));
}

// The selection behind guidechoose: (mask, Gamma).
PyObject* select(PyObject* module, const View<double>& X0, PyObject* refPoint, float P_theta,
                 PyObject* CV, PyObject* Gamma, PyObject* Parallel) {
    // By here Parallel is True or False, since guidechoose has already validated it and turned
    // None into False.
    const Mode mode = Parallel == Py_True ? Mode::parallel : Mode::serial;
    const View<double> Z = reference::typed(refPoint, 2, "refPoint", true);
    View<double> G;
    if (Gamma != Py_None) G = reference::typed(Gamma, 1, "Gamma", true);
    const npy_intp N = X0.dim(0), M = X0.dim(1), NZ = Z.dim(0);
    // At least one reference point is needed; Gamma may be longer than NZ but not shorter.
    if (NZ < 1) fail(msg_rows);
    if (G && G.dim(0) < NZ) fail(msg_Gamma);

    // the smallest angle of every reference vector to the others
    Ref gamma;
    if (G) {
        gamma = Ref::borrow(Gamma);
    } else {
        Ref self = orv::module_global(module, "cos_simularity_self_and_modify_the_eye_elements");
        // The helper is looked up in the module at call time and is given the converted refPoint
        // and Parallel.
        Ref got = orv::call(self.get(), {refPoint, Parallel});
        View<double> cos = writable_matrix(got.get(), "cos");
        if (!cos.has({NZ, NZ})) fail(msg_self);
        double* c = cos.data();
        bool ones = false;
        // Only exact equality with 1.0 triggers the warning and the zeroing.
        for (npy_intp k = 0; k < NZ * NZ; ++k) ones = ones || c[k] == 1.0;
        if (ones) {
            // The warning can run host code, including a filter that turns it into an error. The
            // extents and the data pointer are therefore read again before the matrix is written.
            check_status(PyErr_WarnEx(PyExc_RuntimeWarning, msg_warning, 1));
            if (!cos.has({NZ, NZ})) fail(msg_self);
            c = cos.data();
            for (npy_intp k = 0; k < NZ * NZ; ++k)
                if (c[k] == 1.0) c[k] = 0.0;
        }
        G = result<double>({NZ});
        // calGamma reduces the NZ by NZ matrix to one value per reference vector in G, which is
        // also what gets returned as gamma.
        guidechoose_k::calGamma(c, NZ, NZ, G.data(), mode);
        gamma = Ref::borrow(G.get());
    }

    // total violations, the caller's CV cleared of negative entries
    View<double> cv;
    if (CV == Py_None) {
        // Without CV every individual has a total violation of zero.
        cv = result_zeros<double>({N});
    } else {
        Ref sums = violations(CV);
        cv = reference::typed(sums.get(), 1, "_CV", false);
        // More sums than individuals are allowed; fewer fail.
        if (cv.dim(0) < N) fail(msg_CV);
    }
    // With no individuals the mask is empty and nothing else is computed. N in the format hands
    // over the mask's reference, while O adds a reference to gamma.
    if (N == 0) {
        View<bool> none = result<bool>({0});
        return Py_BuildValue("(NO)", none.release(), gamma.get());
    }

    // translated to the ideal point (every individual, feasible or not)
    if (!X0.has({N, M})) ndim_error(2, X0.ndim());
    View<double> Zmin = result<double>({M});
    // Zmin is each column's minimum over all N rows, and X0 minus Zmin moves that point to the
    // origin. For example, rows (1,4) and (3,2) give Zmin (1,2) and X rows (0,2) and (2,0).
    matcore::m_min_axis(X0.data(), N, M, 0, Zmin.data(), mode);
    View<double> X = result<double>({N, M});
    matcore::m_sub_row(X0.data(), Zmin.data(), X.data(), N, M, mode);

    // cosine distances to the reference vectors and lengths, through the module's helper
    Ref gap = orv::module_global(module, "cos_gapmatrix");
    Ref pair = orv::call(gap.get(), {X.get(), refPoint, Parallel});
    Ref cos_obj, norm_obj;
    unpack_pair(pair.get(), cos_obj, norm_obj);
    const View<double> cosDist = reference::typed(cos_obj.get(), 2, "cos", false);
    const View<double> norm = reference::typed(norm_obj.get(), 1, "ObjV_norm", false);
    // The helper's results must be exactly N by NZ and exactly N long.
    if (!cosDist.has({N, NZ}) || !norm.has({N})) fail(msg_gap);
    // Gamma and the sums are checked again because the helper is host code and may have resized
    // arrays taken earlier.
    if (!G.has({kAny}) || G.dim(0) < NZ) fail(msg_Gamma);
    if (!cv.has({kAny}) || cv.dim(0) < N) fail(msg_CV);

    // the reference vector of every individual: its largest cosine, ties to the lowest index
    const double* cd = cosDist.data();
    Buffer<int32_t> associate = table<int32_t>(static_cast<size_t>(N), "the associations");
    matcore::m_argmin_axis(cd, N, NZ, 1, associate.get(), mode);
    const npy_intp nG = G.dim(0);
    View<double> penalty = result<double>({nG});
    // penalty holds one value per Gamma entry, computed from P_theta and that entry, so its length
    // is nG, which may exceed NZ.
    matcore::m_num_1d_div(static_cast<double>(P_theta), G.data(), penalty.data(), nG, mode);

    // the occupied reference vectors, ascending, and each individual's place among them
    Buffer<int32_t> place = table<int32_t>(static_cast<size_t>(NZ), "the reference groups");
    for (npy_intp r = 0; r < NZ; ++r) place[r] = -1;
    for (npy_intp j = 0; j < N; ++j) place[associate[j]] = 0;
    Buffer<int32_t> uniIdxs = table<int32_t>(static_cast<size_t>(NZ), "the reference groups");
    int64_t lens = 0;
    // place first marks occupied vectors with 0 and the rest with -1; this pass then renumbers the
    // occupied ones in ascending order. With NZ 5 and associate (3,1,3), place becomes
    // (-1,0,-1,1,-1), uniIdxs (1,3), lens 2 and Loc (1,0,1). A rank is written only to place[r]
    // itself, so later marks are unaffected.
    for (npy_intp r = 0; r < NZ; ++r)
        if (place[r] == 0) {
            place[r] = static_cast<int32_t>(lens);
            uniIdxs[lens++] = static_cast<int32_t>(r);
        }
    Buffer<int32_t> Loc = table<int32_t>(static_cast<size_t>(N), "the reference groups");
    for (npy_intp j = 0; j < N; ++j) Loc[j] = place[associate[j]];

    View<bool> chooseFlag = result<bool>({N});
    Status status;
    // The kernel sets chooseFlag from the groups, the lengths, the summed violations, the cosine
    // distances and the penalties; errors come back in status.
    guidechoose_k::cal_choose_flag(chooseFlag.data(), N, lens, uniIdxs.get(), Loc.get(),
                                   norm.data(), cv.data(), cd, NZ, penalty.data(), status);
    raise_if_failed(status);
    return Py_BuildValue("(NO)", chooseFlag.release(), gamma.get());
}

}  // namespace

static PyObject* cos_gapmatrix(PyObject* args, PyObject* kwargs) {
    PyObject *A, *B, *Parallel;
    static const char* const names[] = {"A", "B", "Parallel", nullptr};
    parse(args, kwargs, "OOO:cos_gapmatrix", names, &A, &B, &Parallel);
    const View<double> a = reference::helper_argument(A);
    const View<double> b = reference::helper_argument(B);
    // Both arguments must be 2-D before anything is computed; the mode comes from helper_mode
    // rather than parallel_mode.
    reference::matrix(a);
    reference::matrix(b);
    const Mode mode = reference::helper_mode(Parallel);
    const npy_intp row_a = a.dim(0), col_a = a.dim(1);
    View<double> A_unit = result<double>({row_a, col_a});
    View<double> A_norm = result<double>({row_a});
    // One kernel pass gives both A's unit rows and its row norms; the norms are returned so that
    // select does not compute them again.
    guidechoose_k::_matrix_normalize_and_get_norm(a.data(), A_unit.data(), A_norm.data(), row_a,
                                                  col_a, mode);
    const View<double> B_unit = reference::unit_rows(b, mode);
    View<double> C = reference::product_with_transpose(A_unit, B_unit, mode);
    // C becomes 1 minus each cosine, a distance where smaller means closer.
    matcore::m_num_sub(1.0, C.data(), C.data(), C.dim(0), C.dim(1), mode);
    return Py_BuildValue("(NN)", C.release(), A_norm.release());
}

static PyObject* cos_simularity_self_and_modify_the_eye_elements(PyObject* args,
                                                                 PyObject* kwargs) {
    PyObject *A, *Parallel;
    static const char* const names[] = {"A", "Parallel", nullptr};
    parse(args, kwargs, "OO:cos_simularity_self_and_modify_the_eye_elements", names, &A,
          &Parallel);
    const View<double> a = reference::helper_argument(A);
    reference::matrix(a);
    const Mode mode = reference::helper_mode(Parallel);
    const View<double> A_unit = reference::unit_rows(a, mode);
    // A's unit rows are multiplied by their own transpose, giving the NZ by NZ matrix that select
    // expects; the kernel named for the eye elements then changes C in place.
    View<double> C = reference::product_with_transpose(A_unit, A_unit, mode);
    guidechoose_k::modify_the_eye_elements(C.data(), C.dim(0), mode);
    return C.release();
}

static PyObject* guidechoose(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *refPoint, *P_theta, *CV = Py_None, *Gamma = Py_None, *maxormins = Py_None,
                                          *Parallel = Py_False;
    static const char* const names[] = {"ObjV",  "refPoint",  "P_theta",  "CV",
                                        "Gamma", "maxormins", "Parallel", nullptr};
    parse(args, kwargs, "OOO|OOOO:guidechoose", names, &ObjV, &refPoint, &P_theta, &CV, &Gamma,
          &maxormins, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    // Parallel is validated first; None then becomes False, so select and the helpers see False
    // rather than None.
    if (Parallel == Py_None) Parallel = Py_False;
    const View<double> X = reference::minimisation_form(ObjV, maxormins, mode, msg_maxormins);
    // an object array converts from a private copy: an element resizing the array frees
    // nothing being read
    const Ref held = hold_objects(Ref::borrow(refPoint));
    // astype(float) yields a new array, so select and the helpers never work on the caller's
    // refPoint.
    Ref converted = own(PyObject_CallMethod(held.get(), "astype", "O", &PyFloat_Type));
    Ref theta = own(PyNumber_Float(P_theta));
    // P_theta goes through the host's float and is then narrowed to single precision, the form in
    // which the penalty is computed.
    const float P = to_single(PyFloat_AS_DOUBLE(theta.get()));
    return select(module, X, converted.get(), P, CV, Gamma, Parallel);
}

PyDoc_STRVAR(cos_gapmatrix_doc, "\n    顺便返回a的norm，避免后面重复计算\n    ");

PyDoc_STRVAR(
    guidechoose_doc,
    "guidechoose : function - 根据参考点引导的个体筛选(Reference points guide selection)\n"
    "\n"
    "描述:\n"
    "    本函数实现参考文献[1]中方法的参考点引导的个体筛选：每个个体(平移到理想点之后)与\n"
    "    夹角最小的参考点关联，每个被关联的参考点选出一个个体：可行个体中角度惩罚距离(APD)\n"
    "    最小的个体；若没有可行个体，则选违反约束程度之和最小的个体。\n"
    "    注意：被选中的个体数目等于被关联的参考点数目，往往少于候选个体的数目。\n"
    "\n"
    "语法:\n"
    "    chooseFlag, Gamma = guidechoose(ObjV, refPoint, P_theta)\n"
    "    chooseFlag, Gamma = guidechoose(ObjV, refPoint, P_theta, CV)\n"
    "    chooseFlag, Gamma = guidechoose(ObjV, refPoint, P_theta, CV, Gamma)\n"
    "    chooseFlag, Gamma = guidechoose(ObjV, refPoint, P_theta, CV, Gamma, maxormins, Parallel)\n"
    "    chooseFlag, Gamma = guidechoose(ObjV, refPoint, P_theta, CV, Gamma, maxormins, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    ObjV      : array - 目标函数值矩阵，每一行对应一个个体，其行数即待筛选的个体数。\n"
    "    refPoint  : array - 参考点矩阵，每一行是一个参考点，列数必须与ObjV的列数相等。\n"
    "    P_theta   : float - 参考文献[1]中的过程参数，等于 目标个数 * (当前代数 / 最大代数)\n"
    "                * 参考文献[1]中的参数alpha，按单精度浮点数参与计算。\n"
    "    CV        : array - (可选参数)违反约束程度矩阵，给定时按参考文献[1]的方法处理约束；\n"
    "                其中的负数会被置为0(直接修改传入的矩阵)。\n"
    "    Gamma     : array - (可选参数)参考文献[1]中式(10)的参数，即每个参考点与其他参考点\n"
    "                的最小夹角。缺省或为None时重新计算；运行过程中参考点被改变时必须重新计算，\n"
    "                参考点不变时可以传入之前计算得到的Gamma以避免重复计算。\n"
    "    maxormins : array - (可选参数)一维数组，元素为1表示对应的目标是最小化目标，\n"
    "                为-1表示是最大化目标，例如array([1,1,-1,-1])；缺省或为None时表示\n"
    "                所有目标都是最小化目标。\n"
    "    Parallel  : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    chooseFlag : array - 一维bool数组，True表示对应的个体被选中。\n"
    "    Gamma      : array - 同输入参数Gamma。\n"
    "\n"
    "参考文献:\n"
    "    [1] Cheng R, Jin Y, Olhofer M, et al. A Reference Vector Guided Evolutionary\n"
    "    Algorithm for Many-Objective Optimization[J]. IEEE Transactions on Evolutionary\n"
    "    Computation, 2016, 20(5): 773-791.\n"
    "\n"
    "Core version: 2.7");

static PyMethodDef guidechoose_methods[] = {
    ORV_FUNCTION("cos_gapmatrix", cos_gapmatrix, cos_gapmatrix_doc),
    ORV_FUNCTION("cos_simularity_self_and_modify_the_eye_elements",
                 cos_simularity_self_and_modify_the_eye_elements, nullptr),
    ORV_FUNCTION("guidechoose", guidechoose, guidechoose_doc),
    {nullptr, nullptr, 0, nullptr}};

// Binds `np` and `warnings` as the module body does.
static int guidechoose_exec(PyObject* module) {
    // A failure in either step returns -1, and the module is not created.
    if (exec_numpy(module) < 0) return -1;
    if (!import_as(module, "warnings", "warnings")) return -1;
    return 0;
}

ORV_MODULE(guidechoose, guidechoose_methods, guidechoose_exec)
