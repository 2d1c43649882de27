// spawnfield: builds the decoding matrix FieldD ("BG") or FieldDR ("RI", "P").
#include "support/orvalin.hpp"
#include "_spawnfield.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace orv;

static const char* const msg_varTypes =
    ORV_MSG(spawnfield, "VarTypes must be a Numpy vector or a list. "
        "(varTypes必须为Numpy ndarray类型的一维数组或者是1D的list列表。)");
static const char* const msg_ranges =
    ORV_MSG(spawnfield, "VarTypes and ranges disagree. "
        "(决策变量的个数和范围矩阵ranges的列数不相等。)");
static const char* const msg_borders =
    ORV_MSG(spawnfield, "VarTypes and borders disagree. "
        "(决策变量的个数和边界矩阵borders的列数不相等。)");
static const char* const msg_ri_precisions_list =
    ORV_MSG(spawnfield, "precisions must be a list. (输入参数precisions必须是list类型。)");
static const char* const msg_ri_precisions_negative =
    ORV_MSG(spawnfield, "The elements of precisions must not be smaller than 0. "
        "(输入参数precisions的元素必须不小于0。)");
static const char* const msg_bg_bounds =
    ORV_MSG(spawnfield, "The upper bound must be bigger than the lower bound when using "
        "binary/gray "
        "code. (当使用二进制/格雷编码时，决策变量范围的上界必须大于下界。)");
static const char* const msg_bg_precisions_type =
    ORV_MSG(spawnfield, "precisions must be a Numpy vector or a list. "
        "(precisions必须为Numpy ndarray类型的一维数组或者是1D的list列表。)");
static const char* const msg_bg_precisions_negative =
    ORV_MSG(spawnfield, "The elements of precisions must not be smaller than 0 when using "
        "binary/gray-code. "
        "(当使用二进制/格雷码编码时，决策变量的精度矩阵precisions的元素必须不小于0。)");
static const char* const msg_bg_length =
    ORV_MSG(spawnfield, "The length of the code should not be bigger than 31. "
        "(当使用二进制/格雷码编码时，变量对应的二进制/格雷码长度不能超过31。)");
static const char* const msg_ri_bounds =
    ORV_MSG(spawnfield, "The upper bound must be or bigger than the lower bound when using real "
        "code or permutation code. (当使用实值编码或排列编码时，决策变量范围的上界必须不小于下界。)");
static const char* const msg_encoding =
    ORV_MSG(spawnfield, "Encoding error. (Encoding必须为BG,RI或P。)");

static const char* const text_lower = "The lower bound is:";
static const char* const text_upper = "The upper bound is:";

namespace {

// A new array of `dims` with every element `value`.
template <class T>
View<T> filled(std::initializer_list<npy_intp> dims, T value) {
    View<T> a = result<T>(dims);
    std::fill_n(a.data(), a.size(), value);
    return a;
}

// Row `i` of a matrix argument as a new 1-D float64 array of all its elements (the host's
// errors for bad input); the caller checks its length.
View<double> row(PyObject* matrix, Py_ssize_t i) {
    Ref r = own(PySequence_GetItem(matrix, i));
    View<double> src = take<double>(r.get());
    View<double> v = result<double>({src.size()});
    std::copy_n(src.data(), src.size(), v.data());
    return v;
}

// A list argument as a new list of the items it holds now, which no other code can reach;
// anything else as it is.
Ref private_list(PyObject* obj) {
    if (!PyList_Check(obj)) return Ref::borrow(obj);
    return own(PySequence_List(snapshot(obj).get()));
}

// print(('The lower bound is:', lb)) and the same for ub, as the host prints a tuple.
void print_bounds(const View<double>& lb, const View<double>& ub) {
    Ref print = Ref::borrow(PyDict_GetItemString(PyEval_GetBuiltins(), "print"));
    if (!print) fail_as(PyExc_RuntimeError, "print is not available");
    const std::pair<const char*, const View<double>*> lines[] = {{text_lower, &lb},
                                                                 {text_upper, &ub}};
    for (const auto& [text, v] : lines) {
        Ref tuple = own(Py_BuildValue("(sO)", text, v->get()));
        Ref printed = own(PyObject_CallOneArg(print.get(), tuple.get()));
    }
}

// The precision vector: the entries as doubles and whether they are integers (they then
// raise 10 to an integer power in the "RI" move).
struct Precisions {
    View<double> p;
    bool integer = false;
};

Precisions default_precisions(npy_intp n) {
    return {filled<double>({n}, 4.0), false};
}

// The precisions as given; nothing runs Python code between this and their last read.
Precisions read_precisions(PyObject* obj) {
    Ref a = own(PyArray_FROMANY(obj, NPY_NOTYPE, 0, 0, 0));
    const char kind = PyArray_DESCR(reinterpret_cast<PyArrayObject*>(a.get()))->kind;
    return {take<double>(a.get()), kind == 'i' || kind == 'u' || kind == 'b'};
}

bool any_negative(const Precisions& pr) {
    const double* p = pr.p.data();
    for (npy_intp j = 0, n = pr.p.size(); j < n; ++j)
        if (p[j] < 0) return true;
    return false;
}

// precisions[j], with the array library's message when j is out of range.
double precision_at(const Precisions& pr, npy_intp j) {
    const npy_intp n = pr.p.size();
    if (j >= n) index_out_of_bounds(j, n);
    return pr.p.data()[j];
}

// 1/10^p as the host computes it: an integer power for integer precisions. The power wraps
// in 64 bits, so every exponent from 64 on gives 0: a larger one is taken as 64 (a defined
// conversion to an integer).
double shrink(const Precisions& pr, double p) {
    if (pr.integer) {
        const double e = p < 64.0 ? (p > -64.0 ? p : -64.0) : 64.0;
        return 1.0 / static_cast<double>(spawnfield_k::pow10_int(static_cast<int64_t>(e)));
    }
    return 1.0 / std::pow(10.0, p);
}

// Variable kinds: 1 integer, 0 real, any other value neither.
bool is_integer(double kind) {
    return kind == 1;
}
bool is_real(double kind) {
    return kind == 0;
}

// An integer variable's bounds must be finite: they stand for whole numbers.
bool integer_bound_invalid(const double* kind, const double* lb, const double* ub, npy_intp n) {
    for (npy_intp j = 0; j < n; ++j)
        if (is_integer(kind[j]) && (!std::isfinite(lb[j]) || !std::isfinite(ub[j]))) return true;
    return false;
}

// numpy.vstack(rows). Rows that are all plain ndarrays or lists (nothing for vstack to dispatch
// to) are stacked as vstack does, through NumPy's C API: each row as an array (asanyarray), a
// leading axis added below two dimensions (atleast_2d), then concatenated along axis 0.
PyObject* stack_rows(std::initializer_list<PyObject*> rows) {
    const auto n = static_cast<Py_ssize_t>(rows.size());
    Ref tuple = own(PyTuple_New(n));
    bool plain = true;
    for (PyObject* r : rows) plain = plain && (PyArray_CheckExact(r) || PyList_CheckExact(r));
    Py_ssize_t k = 0;
    for (PyObject* r : rows) {
        Ref a = Ref::borrow(r);
        if (plain) {
            if (!PyArray_CheckExact(r)) a = own(PyArray_FROM_O(r));
            auto* arr = reinterpret_cast<PyArrayObject*>(a.get());
            if (PyArray_NDIM(arr) < 2) {
                npy_intp dims[2] = {1, PyArray_NDIM(arr) == 1 ? PyArray_DIM(arr, 0) : 1};
                PyArray_Dims shape = {dims, 2};
                a = own(PyArray_Newshape(arr, &shape, NPY_CORDER));
            }
        }
        PyTuple_SET_ITEM(tuple.get(), k++, a.release());
    }
    if (plain) return own(PyArray_Concatenate(tuple.get(), 0)).release();
    Ref np = numpy();
    return own(PyObject_CallMethod(np.get(), "vstack", "(O)", tuple.get())).release();
}

}  // namespace

static PyObject* spawnfield(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *varTypes, *ranges, *borders = Py_None, *precisions = Py_None,
                                            *codes = Py_None, *scales = Py_None;
    static const char* const names[] = {"Encoding",   "varTypes", "ranges", "borders",
                                        "precisions", "codes",    "scales", nullptr};
    parse(args, kwargs, "OOO|OOOO:spawnfield", names, &Encoding, &varTypes, &ranges, &borders,
          &precisions, &codes, &scales);

    if (!PyList_Check(varTypes) &&
        !(PyArray_Check(varTypes) && PyArray_NDIM(reinterpret_cast<PyArrayObject*>(varTypes)) == 1))
        fail(msg_varTypes);
    // The lists as they are at the call, before anything can run the caller's code (a
    // collection's callback, an element's conversion): the kinds row of the result is built
    // from the same items as the lengths, and a list emptied meanwhile is not read.
    const Ref types = private_list(varTypes);
    const Ref codesList = private_list(codes), scalesList = private_list(scales);
    const Py_ssize_t NVAR = PyObject_Length(types.get());
    if (NVAR < 0) throw_py();

    Ref kinds = types;
    const bool isP = equals(Encoding, "P");
    if (isP) kinds = Ref(filled<int32_t>({NVAR}, 1).release());

    if (shape_at(ranges, 1) != NVAR) fail(msg_ranges);
    Ref bordersRef = Ref::borrow(borders);
    if (borders == Py_None) bordersRef = Ref(filled<double>({2, NVAR}, 1.0).release());
    if (shape_at(bordersRef.get(), 1) != NVAR) fail(msg_borders);

    // private copies of the bounds and border flags, rounded and moved in place below
    View<double> lbRow = row(ranges, 0), ubRow = row(ranges, 1);
    View<double> lbinRow = row(bordersRef.get(), 0), ubinRow = row(bordersRef.get(), 1);
    // rows of another length (a third extent of 0, say) would be read past their end
    if (lbRow.size() != NVAR || ubRow.size() != NVAR) fail(msg_ranges);
    if (lbinRow.size() != NVAR || ubinRow.size() != NVAR) fail(msg_borders);
    // a private copy of the kinds: later Python code cannot change them
    View<double> kindRow = take_copy<double>(kinds.get());
    if (kindRow.size() != NVAR) fail(msg_varTypes);  // nested lists of another size

    double *lb = lbRow.data(), *ub = ubRow.data(), *lbin = lbinRow.data(), *ubin = ubinRow.data();
    const double* kind = kindRow.data();
    for (Py_ssize_t j = 0; j < NVAR; ++j)
        if (is_integer(kind[j])) spawnfield_k::round_inward(lb[j], ub[j], lbin[j], ubin[j]);

    const bool isRI = equals(Encoding, "RI");
    if (isRI) {
        Precisions pr;
        if (precisions == Py_None) {
            pr = default_precisions(NVAR);
        } else {
            if (!PyList_Check(precisions)) fail(msg_ri_precisions_list);
            pr = read_precisions(precisions);
            if (any_negative(pr)) fail(msg_ri_precisions_negative);
        }
        // open real bounds move inward by 1/10^p, upper bounds first
        for (Py_ssize_t j = 0; j < NVAR; ++j)
            if (is_real(kind[j]) && ubin[j] == 0) ub[j] -= shrink(pr, precision_at(pr, j));
        for (Py_ssize_t j = 0; j < NVAR; ++j)
            if (is_real(kind[j]) && lbin[j] == 0) lb[j] += shrink(pr, precision_at(pr, j));
    }

    if (equals(Encoding, "BG")) {
        Ref codesRow = codesList, scalesRow = scalesList;
        if (codes == Py_None) codesRow = Ref(result_zeros<double>({NVAR}).release());
        if (scales == Py_None) scalesRow = Ref(result_zeros<double>({NVAR}).release());

        bool disorder = integer_bound_invalid(kind, lb, ub, NVAR);
        for (Py_ssize_t j = 0; j < NVAR; ++j) disorder = disorder || ub[j] - lb[j] <= 0;
        if (disorder) {
            print_bounds(lbRow, ubRow);
            fail(msg_bg_bounds);
        }

        Precisions pr;
        if (precisions == Py_None) {
            pr = default_precisions(NVAR);
        } else {
            if (!PyList_Check(precisions) &&
                !(PyArray_Check(precisions) &&
                  PyArray_NDIM(reinterpret_cast<PyArrayObject*>(precisions)) == 1))
                fail(msg_bg_precisions_type);
            pr = read_precisions(precisions);
            if (any_negative(pr)) fail(msg_bg_precisions_negative);
        }
        View<double> lengths = result_zeros<double>({NVAR});
        double* PRECI = lengths.data();
        // every real variable's precision first (an IndexError before any length check), held
        // where its length goes
        for (Py_ssize_t j = 0; j < NVAR; ++j)
            if (is_real(kind[j])) PRECI[j] = precision_at(pr, j);
        for (Py_ssize_t j = 0; j < NVAR; ++j) {
            if (!is_real(kind[j])) continue;
            const double L = spawnfield_k::real_length(lb[j], ub[j], PRECI[j]);
            if (L > 31) fail(msg_bg_length);
            PRECI[j] = L;
        }
        for (Py_ssize_t j = 0; j < NVAR; ++j) {
            if (!is_integer(kind[j])) continue;
            const double L = spawnfield_k::int_length(lb[j], ub[j]);
            if (L > 31) fail(msg_bg_length);
            PRECI[j] = L;
        }
        return stack_rows({lengths.get(), lbRow.get(), ubRow.get(), codesRow.get(), scalesRow.get(),
                           lbinRow.get(), ubinRow.get(), kinds.get()});
    }

    if (isRI || isP) {
        bool disorder = integer_bound_invalid(kind, lb, ub, NVAR);
        for (Py_ssize_t j = 0; j < NVAR; ++j) disorder = disorder || ub[j] - lb[j] < 0;
        if (disorder) {
            print_bounds(lbRow, ubRow);
            fail(msg_ri_bounds);
        }
        return stack_rows({lbRow.get(), ubRow.get(), kinds.get()});
    }

    fail(msg_encoding);
}

PyDoc_STRVAR(
    spawnfield_doc,
    "spawnfield : function - 译码矩阵生成函数。\n"
    "\n"
    "描述:\n"
    "    该函数根据输入的参数生成译码矩阵FieldD或FieldDR。\n"
    "    当编码方式为二进制/格雷编码(BG)时生成FieldD，\n"
    "    当编码方式为实整数编码(RI)或排列编码(P)时生成FieldDR。\n"
    "\n"
    "语法:\n"
    "    实整数编码或排列编码时:\n"
    "    FieldDR = spawnfield(Encoding, varTypes, ranges, borders)\n"
    "    FieldDR = spawnfield(Encoding, varTypes, ranges, borders, precisions)\n"
    "    二进制/格雷编码时:\n"
    "    FieldD = spawnfield(Encoding, varTypes, ranges, borders, precisions)\n"
    "    FieldD = spawnfield(Encoding, varTypes, ranges, borders, precisions, codes)\n"
    "    FieldD = spawnfield(Encoding, varTypes, ranges, borders, precisions, codes, scales)\n"
    "\n"
    "输入参数:\n"
    "    Encoding   : str - 染色体编码方式，\n"
    "                 'BG':二进制/格雷编码；\n"
    "                 'RI':实整数编码，即实数和整数的混合编码；\n"
    "                 'P':排列编码。\n"
    "                 相对于'BG'，'RI'和'P'统称为实值编码，实值编码的染色体不需要解码。\n"
    "\n"
    "    varTypes   : list 或 array - 连续或离散标记，0表示对应的决策变量是连续的，\n"
    "                 1表示对应的变量是离散的。离散变量的范围会被向内取整，\n"
    "                 被排除的整数边界会再向内移动1。例如:\n"
    "                 varTypes = [0, 1, 1]，ranges = [[1.1, 2, 3.1], [3, 4, 5]]，\n"
    "                 borders = [[1, 0, 1], [1, 1, 1]]，\n"
    "                 则处理后的下界为[1.1, 3, 4]，上界为[3, 4, 5]，边界全部包含。\n"
    "                 当Encoding为'P'时，varTypes的元素全部被设为1。\n"
    "\n"
    "    ranges     : array - 代表自变量的范围矩阵，第一行为下界，第二行为上界，\n"
    "                 列数等于决策变量的个数。例如:\n"
    "                 [[1, 2, 3],\n"
    "                  [3, 4, 5]]\n"
    "                 表示有3个决策变量，其范围分别是1-3, 2-4, 3-5。\n"
    "\n"
    "    borders    : array - (可选参数)代表是否包含变量范围的边界，1代表包含，0代表不包含。\n"
    "                 第一行对应下边界，第二行对应上边界。例如:\n"
    "                 [[1, 0, 1],\n"
    "                  [0, 1, 1]]\n"
    "                 表示第一个变量的范围是[1, 3)，第二个是(2, 4]，第三个是[3, 5]。\n"
    "                 缺省时全部边界都包含。\n"
    "\n"
    "    precisions : list ('BG'时也可以是array) - (可选参数)代表决策变量的精度。\n"
    "                 Encoding为'RI'时只接受list(传入Numpy ndarray会报错)，\n"
    "                 为'BG'时可以是list或一维的Numpy ndarray，为'P'时不使用该参数。\n"
    "                 当Encoding为'RI'时，它表示被排除的连续变量边界向内收缩的幅度，\n"
    "                 例如精度为4时，被排除的边界向内收缩1/10^4，\n"
    "                 即范围(1, 3)变为[1.0001, 2.9999]；\n"
    "                 当Encoding为'BG'时，它表示二进制/格雷码的编码精度，\n"
    "                 精度为4表示编码能表示到小数点后4位，离散变量忽略该参数。\n"
    "                 缺省时每个决策变量的精度都为4。\n"
    "\n"
    "    codes      : list 或 array - (可选参数)代表各决策变量的编码方式，\n"
    "                 0表示标准二进制编码，1表示格雷编码，缺省时为标准二进制编码。\n"
    "\n"
    "    scales     : list 或 array - (可选参数)无用参数，曾经用于表示是否使用对数刻度，\n"
    "                 将在以后的版本中移除。\n"
    "\n"
    "输出参数:\n"
    "    FieldD     : array - 二进制/格雷编码的译码矩阵，共8行:\n"
    "                 第1行: 各变量的编码长度；\n"
    "                 第2行: 各变量的下界；\n"
    "                 第3行: 各变量的上界；\n"
    "                 第4行: 编码方式(0二进制，1格雷码)；\n"
    "                 第5行: 无用的刻度标记；\n"
    "                 第6行: 是否包含下界(1包含，0不包含)；\n"
    "                 第7行: 是否包含上界(1包含，0不包含)；\n"
    "                 第8行: 变量类型(0连续，1离散)。\n"
    "    FieldDR    : array - 实值编码的译码矩阵，共3行:\n"
    "                 第1行: 各变量的下界；\n"
    "                 第2行: 各变量的上界；\n"
    "                 第3行: 变量类型(0连续，1离散)。\n"
    "\n"
    "注意:\n"
    "    codes和scales只在Encoding为'BG'时起作用。\n"
    "    生成的译码矩阵中的边界可能与ranges不同，建议打印出译码矩阵查看。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnfield, spawnfield_doc, exec_numpy)
