// diffjolt: differential-evolution mutation of real/integer populations.
#include "support/orvalin.hpp"
#include "front/mutation.hpp"
#include "_diffjolt.hpp"
#include "_diffjolt_mask.hpp"

#include <cstdint>

using namespace orv;

// Each message carries diffjolt as the function name.
static const char* const msg_Encoding = ORV_MSG(diffjolt, ORV_TEXT_ENCODING_RI);
static const char* const msg_FieldDR =
    ORV_MSG(diffjolt, "FieldDR must be a Numpy ndarray in 'diffjolt'. "
        "(译码矩阵FieldDR必须是numpy的array类型。)");
static const char* const msg_Parallel = ORV_MSG(diffjolt, ORV_TEXT_PARALLEL);
static const char* const msg_FixType = ORV_MSG(diffjolt, ORV_TEXT_FIXTYPE);
static const char* const msg_OldChrom = ORV_MSG(diffjolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_Mask_int =
    ORV_MSG(diffjolt, "Mask_N must be bigger than 0 when it is a integer. "
        "(当传入参数Mask_N是int类型时，它必须是正整数。)");
static const char* const msg_Mask_ndim =
    ORV_MSG(diffjolt, "The dimension of Mask_N must be 2 when it is a Numpy ndarray. "
        "(当传入参数Mask_N是Numpy ndarray类型时，它必须是2维的。)");
static const char* const msg_Mask_bool =
    ORV_MSG(diffjolt, "The element of Mask_N must be True or False when Mask_N is a Numpy "
        "ndarray. (当传入参数Mask_N是Numpy ndarray类型时，它的元素必须是True或False。)");
static const char* const msg_Mask_cols =
    ORV_MSG(diffjolt, "Mask_N must have as many columns as OldChrom. "
        "(掩码矩阵Mask_N的列数必须与种群染色体矩阵OldChrom的列数相同。)");
static const char* const msg_Mask_type =
    ORV_MSG(diffjolt, "Mask_N type error. (传入参数Mask_N的类型错误，详见API文档。)");
static const char* const msg_FieldDR_rows = ORV_MSG(diffjolt, ORV_TEXT_FIELDDR_3ROWS);
static const char* const msg_FieldDR_cols = ORV_MSG(diffjolt, ORV_TEXT_FIELDDR_CHROM_COLS);
static const char* const msg_F1 =
    ORV_MSG(diffjolt, "F1 must be a scalar. (变异缩放因子F1必须是一个标量。)");
static const char* const msg_F2 =
    ORV_MSG(diffjolt, "F2 must be a scalar. (变异缩放因子F2必须是一个标量。)");
static const char* const msg_F_type =
    ORV_MSG(diffjolt, "F must be a scalar or a list. (输入参数F必须是一个标量或者list列表。)");
static const char* const msg_F_negative =
    ORV_MSG(diffjolt, "All the F must be a bigger than 0. (所有的缩放因子F必须大于0。)");
static const char* const msg_XrList = ORV_MSG(diffjolt, "XrList must be a list. (XrList必须是list类型。)");
static const char* const msg_XrList_len =
    ORV_MSG(diffjolt, "The length of XrList must not be over than 5. "
        "(输入参数XrList所包含的元素个数必须不超过5个)");

// The vector sources' messages, r0 to r4: length of an index vector, an illegal index, the
// shape of a matrix, anything else.
#define ORV_DIFF_LENGTH(k)                                                                 \
    ORV_MSG(diffjolt, "The length of r") #k " must be equal to others. "                    \
    "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)"
// #k turns the source index into text, and the adjacent string literals join.
// ORV_DIFF_BASE_SHAPE(0) therefore names Xr0 in its message.
#define ORV_DIFF_BASE_SHAPE(k)                                                               \
    ORV_MSG(diffjolt, "The row number of Xr") #k                                            \
    " must be equal to others, and its column number must be equal to Lind. "               \
    "(基向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，则" \
    "传入的基向量组成的矩阵的行数必须等于Mask_N。)"
#define ORV_DIFF_SHAPE(k)                                                                    \
    ORV_MSG(diffjolt, "The row number of Xr") #k                                            \
    " must be equal to others, and its column number must be equal to Lind. "               \
    "(差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，如果Mask_N为int，" \
    "则传入的差分向量组成的矩阵的行数必须等于Mask_N。)"
#define ORV_DIFF_ILLEGAL(k)                           \
    ORV_MSG(diffjolt, "Some elements of r") #k " is illegal. " \
    "(差分向量索引序列r" #k "的某些元素不合法。)"
#define ORV_DIFF_DATA(k)                                                                   \
    ORV_MSG(diffjolt, "Data error of the parameter r") #k "(or Xr" #k "). "                \
    "(差分量索引r" #k "或差分向量矩阵Xr" #k "的数据格式不正确，详见help(diffjolt)帮助文档。)"

// These are the four messages for one vector source, chosen by the source's position k in XrList.
struct SourceMessages {
    const char* length;
    const char* illegal;
    const char* shape;
    const char* data;
};

// Entry 0 is the base vector r0/Xr0, and entries 1 to 4 are the difference vectors. Only r1 has
// its own length text; r0, r2, r3 and r4 share the one from ORV_DIFF_LENGTH.
static const SourceMessages msgs_source[5] = {
    {ORV_DIFF_LENGTH(0),
     ORV_MSG(diffjolt, "Some elements of r0 is illegal. (基向量索引序列r0的某些元素不合法。)"),
     ORV_DIFF_BASE_SHAPE(0),
     ORV_MSG(diffjolt, "Data error of the parameter r0(or Xr0). "
         "(基向量索引r0或基向量矩阵Xr0的数据格式不正确，详见help(diffjolt)帮助文档。)")},
    {ORV_MSG(diffjolt, "r1 and OldChrom disagree. (差分向量索引序列r1的长度必须和种群规模相等。)"),
     ORV_DIFF_ILLEGAL(1), ORV_DIFF_SHAPE(1), ORV_DIFF_DATA(1)},
    {ORV_DIFF_LENGTH(2), ORV_DIFF_ILLEGAL(2), ORV_DIFF_SHAPE(2), ORV_DIFF_DATA(2)},
    {ORV_DIFF_LENGTH(3), ORV_DIFF_ILLEGAL(3), ORV_DIFF_SHAPE(3), ORV_DIFF_DATA(3)},
    {ORV_DIFF_LENGTH(4), ORV_DIFF_ILLEGAL(4), ORV_DIFF_SHAPE(4), ORV_DIFF_DATA(4)},
};

// This message is raised when some vector must be drawn from an empty population while there are
// result genes to compute.
static const char* const msg_empty =
    ORV_MSG(diffjolt, "OldChrom must have at least one row when difference vectors are drawn "
        "from it. (需要从种群中抽取差分向量时，种群染色体矩阵OldChrom至少要有一行。)");

namespace {

// This records where the result's row count comes from: the population's rows, an integer Mask_N,
// or the rows of a boolean mask.
enum class Rows { population, count, mask };

// F: omitted 0.5; None, or a list of two None, the random marker -1 for both factors; a list
// takes its first two entries (a None one takes the other's value); a host number both.
struct Factors {
    // A value of -1.0 in either factor is the random marker.
    double F1, F2;
};

// Some worked cases: F omitted gives {0.5, 0.5}; [None, 0.3] gives {0.3, 0.3}; 0.8 gives {0.8,
// 0.8}. Only the first two entries of a list are read.
Factors factors(PyObject* F) {
    if (!F) return {0.5, 0.5};
    if (F == Py_None) return {-1.0, -1.0};
    Ref a, b;
    if (PyList_Check(F)) {
        a = own(PySequence_GetItem(F, 0));
        b = own(PySequence_GetItem(F, 1));
        if (a.get() == Py_None && b.get() == Py_None) return {-1.0, -1.0};
        if (a.get() == Py_None) a = b;
        else if (b.get() == Py_None) b = a;
        if (!is_number(a.get())) fail(msg_F1);
        if (!is_number(b.get())) fail(msg_F2);
    } else if (is_number(F)) {
        a = b = Ref::borrow(F);
    } else {
        fail(msg_F_type);
    }
    // The sign is tested by a Python comparison with the integer 0, so 0 itself is accepted and
    // any numeric type can be compared.
    Ref zero = py_int(0);
    if (rich_compare(a.get(), zero.get(), Py_LT) ||
        rich_compare(b.get(), zero.get(), Py_LT))
        fail(msg_F_negative);
    // PyNumber_Float turns an int or other number into a float object, whose value is then read
    // without further checks.
    Ref fa = own(PyNumber_Float(a.get()));
    Ref fb = own(PyNumber_Float(b.get()));
    return {PyFloat_AS_DOUBLE(fa.get()), PyFloat_AS_DOUBLE(fb.get())};
}

// The kind of a converted source as the source rule settles it (1 row indices, 2 vectors), or
// its message: an index vector of NewChrom_Nind entries within [0, Nind) after truncation, a
// matrix of NewChrom_Nind rows and Lind columns.
int32_t source_kind(const View<double>& r, const SourceMessages& m, npy_intp NewChrom_Nind,
                    npy_intp Nind, npy_intp Lind) {
    // A 1-D source is an index vector: its length must equal the result row count, and checkIndex
    // reports any index that is outside [0, Nind) after truncation. A 2-D source must have exactly
    // NewChrom_Nind rows and Lind columns. Any other rank gets the data message.
    if (r.ndim() == 1) {
        if (r.dim(0) != NewChrom_Nind) fail(m.length);
        if (diffjolt_k::checkIndex(r.data(), Nind, NewChrom_Nind)) fail(m.illegal);
        return 1;
    }
    if (r.ndim() == 2) {
        if (r.dim(0) != NewChrom_Nind || r.dim(1) != Lind) fail(m.shape);
        return 2;
    }
    fail(m.data);
}

// Counts the True entries by adding each bool as 0 or 1. For example, [[T, F], [T, T]] gives 3.
npy_intp count_true(const View<bool>& M) {
    const bool* m = M.data();
    npy_intp n = 0;
    for (npy_intp p = 0, size = M.size(); p < size; ++p) n += m[p];
    return n;
}

}  // namespace

static PyObject* diffjolt(PyObject* args, PyObject* kwargs) {
    // F starts as nullptr, not None, so that an omitted F (0.5) can be told apart from an explicit
    // None (random factors).
    PyObject *Encoding, *OldChrom, *FieldDR, *XrList = Py_None, *F = nullptr,
                                                 *FixType = Py_None, *Mask_N = Py_None,
                                                 *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "OldChrom", "FieldDR", "XrList", "F",
                                        "FixType",  "Mask_N",   "Parallel", nullptr};
    // There are three required and five optional arguments, matched by the null-terminated names
    // array.
    parse(args, kwargs, "OOO|OOOOO:diffjolt", names, &Encoding, &OldChrom, &FieldDR, &XrList,
          &F, &FixType, &Mask_N, &Parallel);

    // encoding, the decoding matrix's type, Parallel, FixType
    if (mutation::differs(Encoding, "RI")) fail(msg_Encoding);
    if (!PyArray_Check(FieldDR)) fail(msg_FieldDR);
    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const int32_t fixType = mutation::fix_type(FixType, msg_FixType);

    // the population's shape
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    const npy_intp Nind = shape.rows, Lind = shape.cols;

    // the result rows, by Mask_N
    Rows rows_by = Rows::population;
    npy_intp NewChrom_Nind = Nind;
    // Mask_N settles the result row count. None keeps Nind, a positive int gives that many rows,
    // and a boolean matrix gives its row count. For example, Mask_N = 7 on a 10-row population
    // gives 7 rows.
    if (Mask_N == Py_None) {
        // as many result rows as population rows
    } else if (is_int(Mask_N)) {
        if (!is_positive_int(Mask_N)) fail(msg_Mask_int);
        rows_by = Rows::count;
        NewChrom_Nind = as_int(Mask_N);
    } else if (PyArray_Check(Mask_N)) {
        // The mask must be 2-D, hold NPY_BOOL and have Lind columns. Its row extent is narrowed to
        // int.
        auto* m = reinterpret_cast<PyArrayObject*>(Mask_N);
        if (PyArray_NDIM(m) != 2) fail(msg_Mask_ndim);
        if (PyArray_TYPE(m) != NPY_BOOL) fail(msg_Mask_bool);
        if (PyArray_DIM(m, 1) != Lind) fail(msg_Mask_cols);
        rows_by = Rows::mask;
        NewChrom_Nind = c_int(PyArray_DIM(m, 0));
    } else {
        fail(msg_Mask_type);
    }

    // the decoding matrix's shape
    const Shape2 field = shape2(FieldDR);
    if (field.rows != 3) fail(msg_FieldDR_rows);
    if (field.cols != Lind) fail(msg_FieldDR_cols);

    // the scale factors; the sources' list
    const Factors factor = factors(F);
    Ref entries;
    Py_ssize_t n_entries = 0;
    if (XrList != Py_None) {
        if (!PyList_Check(XrList)) fail(msg_XrList);
        // The list is taken as a tuple at this moment, so later changes to XrList do not alter the
        // count or entries used here.
        entries = snapshot(XrList);
        n_entries = PyTuple_GET_SIZE(entries.get());
        if (n_entries > 5) fail(msg_XrList_len);
    }
    // Four or five entries switch to two difference pairs and five vectors; up to three entries
    // give one pair and three vectors. For example, [None, idx, None, X3] has four entries, so r4
    // is missing and treated as None.
    const int DN = n_entries >= 4 ? 2 : 1;
    const int n_vectors = DN == 1 ? 3 : 5;

    // each source converted, then checked, r0 first
    View<double> r[5];
    // ndim[k] stays 0 for a source left to be drawn. Otherwise it becomes 1 for an index vector or
    // 2 for a vector matrix.
    int32_t ndim[5] = {0, 0, 0, 0, 0};
    bool draws = false;
    for (int k = 0; k < n_vectors; ++k) {
        // Positions past the list's end count as None.
        PyObject* src = k < n_entries ? PyTuple_GET_ITEM(entries.get(), k) : Py_None;
        if (src == Py_None) {
            draws = true;
            continue;
        }
        // An entry that is not an ndarray fails with the data message before any conversion.
        if (!PyArray_Check(src)) fail(msgs_source[k].data);
        r[k] = take<double>(src);
        ndim[k] = source_kind(r[k], msgs_source[k], NewChrom_Nind, Nind, Lind);
    }
    // a vector to draw needs a row to draw from, once there is something to compute
    if (Nind == 0 && draws) {
        // The empty-population error is raised only if there is work to do. With a mask, only True
        // entries count, so a 0-row population with an all-False mask passes and yields an empty
        // result.
        const npy_intp items =
            rows_by == Rows::mask ? count_true(take<bool>(Mask_N)) : NewChrom_Nind;
        if (items > 0) fail(msg_empty);
    }

    // the working population
    View<double> Chrom = prepared<double>(OldChrom);

    // the seed; private copies of the bounds and kinds
    const uint32_t randDelta = draw_randDelta();
    View<double> lbs = row_copy<double>(FieldDR, 0);
    View<double> ubs = row_copy<double>(FieldDR, 1);
    View<int32_t> varTypes = row_copy<int32_t>(FieldDR, 2);
    View<bool> mask;
    // The mask buffer is taken here so that it can be rechecked below against the current shapes.
    if (rows_by == Rows::mask) mask = take<bool>(Mask_N);

    // No Python code runs from here on: the agreements again, on the buffers as they are now
    // (a conversion above may have run the caller's code).
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const npy_intp N = Chrom.dim(0), L = Chrom.dim(1);
    // The row count is recomputed from the buffers as they now are, not from the earlier
    // Python-level shapes.
    npy_intp rows = rows_by == Rows::population ? N : NewChrom_Nind;
    if (rows_by == Rows::mask) {
        if (mask.ndim() != 2) fail(msg_Mask_ndim);
        if (mask.dim(1) != L) fail(msg_Mask_cols);
        rows = c_int(mask.dim(0));
    }
    if (lbs.size() != L || ubs.size() != L || varTypes.size() != L) fail(msg_FieldDR_cols);
    // Only the given sources are checked again, against the current rows, N and L, so a source
    // whose shape changed during conversion is caught.
    for (int k = 0; k < n_vectors; ++k)
        if (ndim[k] != 0) ndim[k] = source_kind(r[k], msgs_source[k], rows, N, L);
    const npy_intp True_len = rows_by == Rows::mask ? c_int(count_true(mask)) : 0;
    // This is the same empty-population rule, now applied to the current buffers.
    if (N == 0 && draws && (rows_by == Rows::mask ? True_len : rows) > 0) fail(msg_empty);

    // the result and the kernel
    const double* src[5];
    // Sources left to be drawn get a null pointer together with kind 0.
    for (int k = 0; k < 5; ++k) src[k] = ndim[k] != 0 ? r[k].data() : nullptr;
    Status status;
    View<double> NewChrom;
    if (rows_by != Rows::mask) {
        // Without a mask, the result is a full matrix of rows × L.
        NewChrom = result<double>({rows, L});
        if (DN == 1)
            diffjolt_k::_diffjolt_1(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                                    NewChrom.data(), rows, factor.F1, src[0], src[1], src[2],
                                    ndim[0], ndim[1], ndim[2], fixType, randDelta, mode, status);
        else
            diffjolt_k::_diffjolt_2(Chrom.data(), N, L, lbs.data(), ubs.data(), varTypes.data(),
                                    NewChrom.data(), rows, factor.F1, factor.F2, src[0], src[1],
                                    src[2], src[3], src[4], ndim[0], ndim[1], ndim[2], ndim[3],
                                    ndim[4], fixType, randDelta, mode, status);
    } else {
        // With a mask, the result is one-dimensional, holding one value per True entry in
        // row-major order.
        NewChrom = result<double>({True_len});
        // the True elements of the mask, row by row (every place is written, and kept when it
        // is True: no branch on the mask; one spare entry for the last write)
        Buffer<diffjolt_k::MaskPos> MaskIdx =
            table<diffjolt_k::MaskPos>(static_cast<size_t>(True_len) + 1, "the mask positions");
        const bool* m = mask.data();
        for (npy_intp i = 0, k = 0; i < rows; ++i)
            for (npy_intp j = 0; j < L; ++j) {
                MaskIdx[k] = {static_cast<int32_t>(i), static_cast<int32_t>(j)};
                k += m[i * L + j];
            }
        if (DN == 1)
            diffjolt_k::_diffjolt_1_mask(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                         varTypes.data(), NewChrom.data(), MaskIdx.get(), True_len,
                                         rows, factor.F1, src[0], src[1], src[2], ndim[0], ndim[1],
                                         ndim[2], fixType, randDelta, mode, status);
        else
            diffjolt_k::_diffjolt_2_mask(Chrom.data(), N, L, lbs.data(), ubs.data(),
                                         varTypes.data(), NewChrom.data(), MaskIdx.get(), True_len,
                                         rows, factor.F1, factor.F2, src[0], src[1], src[2],
                                         src[3], src[4], ndim[0], ndim[1], ndim[2], ndim[3],
                                         ndim[4], fixType, randDelta, mode, status);
    }
    // Any failure recorded by the kernel is raised as a Python exception.
    raise_if_failed(status);

    // an int32 copy when no variable is real
    return integer_switch(std::move(NewChrom), varTypes);
}

PyDoc_STRVAR(
    diffjolt_doc,
    "diffjolt : function - 差分变异(Mutation for Differential Evolution)\n"
    "\n"
    "描述:\n"
    "    差分进化的变异算子，适用于实整数编码('RI')的种群。对每个子代，由一个基向量Xr0与\n"
    "    一对或两对差分向量构成变异向量:\n"
    "        一对差分向量: Xr0 + F * (Xr1 - Xr2)\n"
    "        两对差分向量: Xr0 + F1 * (Xr1 - Xr2) + F2 * (Xr3 - Xr4)\n"
    "    然后按FixType把超出译码矩阵FieldDR范围的基因修复回范围内，并对离散变量的基因取整\n"
    "    (离散变量的边界先向两侧各放宽0.499999，再四舍五入)。返回的就是这些变异向量，\n"
    "    原种群的个体并不与之混合。\n"
    "    每个向量可以分别指定为:\n"
    "    - None: 从种群中不放回地随机抽取个体。当子代个数等于种群个体数时，第i个子代不会\n"
    "      抽到第i个个体；种群中可抽取的个体不够时，从整个种群中重新抽取。\n"
    "    - 一维Numpy ndarray: 个体在种群中的索引序列(向零取整)，第i个元素给出第i个子代\n"
    "      所用的个体。\n"
    "    - 二维Numpy ndarray: 由向量组成的矩阵，第i行就是第i个子代所用的向量。\n"
    "\n"
    "语法:\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR)\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList)\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F)\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType)\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType, Mask_N)\n"
    "    NewChrom = diffjolt(Encoding, OldChrom, FieldDR, XrList, F, FixType, Mask_N, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，\n"
    "                       'BG':二进制/格雷编码；\n"
    "                       'RI':实整数编码，即实数和整数的混合编码；\n"
    "                       'P':排列编码。\n"
    "                       该函数只允许'RI'。\n"
    "\n"
    "    OldChrom : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    FieldDR  : array - 实值编码的译码矩阵，共3行:\n"
    "                       [lb;        各变量的下界\n"
    "                        ub;        各变量的上界\n"
    "                        varTypes]  变量类型(0:continued | 1:discrete)\n"
    "                       上下界都包含在范围内，列数必须等于OldChrom的列数。\n"
    "\n"
    "    XrList   : list  - (可选参数)向量列表[r0, r1, r2, r3, r4]，最多5个元素，依次对应\n"
    "                       基向量Xr0和差分向量Xr1, Xr2, Xr3, Xr4；每个元素为None、一维索引\n"
    "                       序列或二维向量矩阵(见上)，缺少的元素视为None。\n"
    "                       元素个数不超过3时使用一对差分向量，为4或5时使用两对。\n"
    "                       索引序列的长度和向量矩阵的行数必须等于子代的个数，\n"
    "                       向量矩阵的列数必须等于OldChrom的列数。\n"
    "                       缺省或为None时视为[]，即所有向量都随机抽取。\n"
    "\n"
    "    F        : float - (可选参数)缩放因子，不小于0，缺省时为0.5。\n"
    "               list  - 或者为list[F1, F2]，F1用于第一对差分向量，F2用于第二对；\n"
    "                       其中一个为None时取另一个的值。\n"
    "                       F为None(或[None, None])时，每个子代在[0, 1)内随机生成缩放因子。\n"
    "\n"
    "    FixType  : int   - (可选参数)越界修复方式，1:截断修复，2:循环修复，3:往复修复，\n"
    "                       4:随机修复；缺省或为None时为1。\n"
    "\n"
    "    Mask_N   : int   - (可选参数)子代个数，必须是正整数，可以大于或小于种群个体数。\n"
    "               array - 或者为bool类型的二维掩码矩阵，列数必须等于OldChrom的列数，\n"
    "                       行数即子代个数；此时只计算掩码中为True的元素对应的基因，每个基因\n"
    "                       单独抽取向量和缩放因子。\n"
    "                       缺省或为None时，子代个数等于种群个体数。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异得到的子代染色体矩阵，行数为子代个数；Mask_N为掩码矩阵时，\n"
    "                       为按行展开后掩码中各True元素对应的基因组成的一维数组。\n"
    "                       所有变量都是离散变量时为int32类型，否则为float64类型。\n"
    "\n"
    "注意:\n"
    "    1.调用时若缺省F，缩放因子为0.5；F为None时为随机缩放因子(通过mutate调用且未传入F时\n"
    "      即为此情况)。\n"
    "    2.种群没有个体而又需要随机抽取向量时会报错。\n"
    "    3.串行时以一个随机种子依次计算各子代；并行时第i个子代使用自己的随机种子，\n"
    "      因此并行结果与串行结果一般不同，但与线程数无关。\n"
    "\n"
    "参考文献:\n"
    "    [1] Storn R, Price K. Differential Evolution - A Simple and Efficient Heuristic for\n"
    "        global Optimization over Continuous Spaces. Journal of Global Optimization, 1997,\n"
    "        11(4): 341-359.\n"
    "\n"
    "Core version: 2.7");

// Registers diffjolt as a single-function module with diffjolt_doc as its documentation.
ORV_SINGLE_MODULE(diffjolt, diffjolt_doc, exec_numpy)
