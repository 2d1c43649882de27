// spawnspread: reference points spread evenly over the unit simplex, in one layer or two;
// comb: the binomial coefficient as a float.
#include "support/orvalin.hpp"
#include "_spawnspread.hpp"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace orv;

static const char* const msg_Div =
    ORV_MSG(spawnspread, "Div must be an int number which is bigger than 0 when it it not None. "
        "(当参数Div非None时，它必须是一个大于0的int型整数。)");
static const char* const msg_Div_NUM =
    ORV_MSG(spawnspread, "NUM must be None when Div is not None. "
        "(当参数Div非None时，参数NUM必须为空。)");
static const char* const msg_NUM =
    ORV_MSG(spawnspread, "NUM must be an int number which is bigger than 0 when it it not None. "
        "(当参数NUM非None时，它必须是一个大于0的int型整数。)");
static const char* const msg_one =
    ORV_MSG(spawnspread, "The number of expected points must not be smaller than 2 when the "
        "dimension is 1. (当空间维数是1时，期望得到的点集大小不能小于2。)");
static const char* const msg_dim =
    ORV_MSG(spawnspread, "The number of expected points must not be smaller than the dimension. "
        "(期望得到的点集大小不能小于空间的维数。)");
static const char* const msg_none =
    ORV_MSG(spawnspread, "One of the NUM and Div must not be None. "
        "(当参数NUM和参数Div必须不能同时为空。)");

namespace {

// No machine can hold more bytes of points than this (the x86-64 user address space), nor
// more than its memory.
double max_bytes() {
    double limit = 140737488355328.0;  // 2^47
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) limit = std::min(limit, static_cast<double>(pages) * size);
    return limit;
}

Ref add(PyObject* a, long long b) {
    Ref rhs = py_int(b);
    return own(PyNumber_Add(a, rhs.get()));
}

[[noreturn]] void negative_factorial() {
    fail_as(PyExc_ValueError, "factorial() not defined for negative values");
}

[[noreturn]] void quotient_overflow() {
    fail_as(PyExc_OverflowError, "integer division result too large for a float");
}

// The exact factorial of a whole number n >= 0 (a host int).
Ref factorial(PyObject* n) {
    Ref math = module_named("math");
    return own(PyObject_CallMethod(math.get(), "factorial", "O", n));
}

// n! / (m! (n - m)!) as an exact host int; n, m as their integer values (__index__).
Ref comb_exact(PyObject* n_obj, PyObject* m_obj) {
    Ref n = own(PyNumber_Index(n_obj));
    Ref m = own(PyNumber_Index(m_obj));
    if (compare_int(n.get(), 0, Py_LT) || compare_int(m.get(), 0, Py_LT)) negative_factorial();
    Ref rest = own(PyNumber_Subtract(n.get(), m.get()));
    if (compare_int(rest.get(), 0, Py_LT)) negative_factorial();
    // with k = min(m, n - m), C(n, m) >= 2^k: from k = 1025 on it lies beyond the double range,
    // where the true division overflows; the exact value, slow to reach, is not needed
    PyObject* k = rich_compare(m.get(), rest.get(), Py_LT) ? m.get() : rest.get();
    if (compare_int(k, 1025, Py_GE)) quotient_overflow();
    Ref math = module_named("math");
    return own(PyObject_CallMethod(math.get(), "comb", "OO", n.get(), m.get()));
}

// An exact quotient of factorials as the host's true division rounds it.
double quotient(PyObject* exact) {
    const double v = PyLong_AsDouble(exact);
    if (v == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw_py();
        PyErr_Clear();
        quotient_overflow();
    }
    return v;
}

// The largest double not above the exact integer r: a double x is <= r exactly when it is
// <= this bound.
double floor_double(PyObject* r) {
    const double v = PyLong_AsDouble(r);
    if (v == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw_py();
        PyErr_Clear();
        return compare_int(r, 0, Py_GT) ? DBL_MAX : -std::numeric_limits<double>::infinity();
    }
    Ref as_float = py_float(v);
    if (rich_compare(as_float.get(), r, Py_GT)) return std::nextafter(v, -HUGE_VAL);
    return v;
}

[[noreturn]] void too_many_points(double points, int64_t Dim) {
    const double bytes = points * static_cast<double>(Dim) * 8.0;
    raise_no_memory("the reference points",
                    bytes >= 1.8e19 ? SIZE_MAX : static_cast<size_t>(bytes));
}

// The number of divisions of the largest layer that holds at most `budget` points, searched
// from H0 (1 or 0): LHS starts at (H0 + Dim - 1)! / H0!, rounded once, and is compared
// exactly with budget * (Dim - 1)!. Dim is a host int.
int64_t size_search(PyObject* Dim, int64_t H0, PyObject* budget) {
    const int64_t dim = saturated_int(Dim);
    if (dim < 1 - H0) negative_factorial();
    // (H0 + Dim - 1)! beyond 170! exceeds the double range
    if (dim - 1 + H0 > 170) quotient_overflow();
    Ref top = py_int(dim - 1 + H0);
    const double LHS = quotient(factorial(top.get()).get());
    if (dim < 1) negative_factorial();
    Ref below = py_int(dim - 1);
    Ref f = factorial(below.get());
    Ref RHS = own(PyNumber_Multiply(budget, f.get()));
    const double bound = floor_double(RHS.get());
    const double fact = quotient(f.get());
    // a search that would end on a layer larger than memory is cut short
    const double limit = max_bytes() / (8.0 * static_cast<double>(dim));
    const int64_t passed = spawnspread_k::surely_passed(bound, H0, dim);
    if (passed >= H0) {
        const double points = spawnspread_k::layer_points(passed, dim);
        if (points > limit) too_many_points(points, dim);
    }
    bool too_big = false;
    const int64_t H = spawnspread_k::size_search(LHS, bound, H0, dim, limit * fact, too_big);
    if (too_big) too_many_points(limit, dim);
    return H;
}

// The number of points of the layer of H divisions, C(H + Dim - 1, Dim - 1), when a matrix of
// them can exist; MemoryError otherwise.
int64_t layer_rows(int64_t H, int64_t Dim) {
    Ref h = py_int(H);
    Ref n = add(h.get(), Dim - 1);
    Ref m = py_int(Dim - 1);
    Ref c = comb_exact(n.get(), m.get());
    const double rows = PyLong_AsDouble(c.get());
    if (rows == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        too_many_points(HUGE_VAL, Dim);
    }
    if (rows * static_cast<double>(Dim) * 8.0 > max_bytes()) too_many_points(rows, Dim);
    return PyLong_AsLongLong(c.get());
}

// round(comb(n, m)) as a host int.
Ref rounded_comb(PyObject* n, PyObject* m) {
    return own(PyLong_FromDouble(quotient(comb_exact(n, m).get())));
}

// [column, count]: numpy.linspace(0, 1, count) as a count x 1 matrix, and count itself.
PyObject* one_dimension(PyObject* count) {
    Ref np = numpy();
    Ref line = own(PyObject_CallMethod(np.get(), "linspace", "iiO", 0, 1, count));
    Ref column = own(PyObject_CallMethod(line.get(), "reshape", "(ii)", -1, 1));
    return Py_BuildValue("[OO]", column.get(), count);
}

int64_t as_int64(PyObject* v) {
    const long long x = PyLong_AsLongLong(v);
    if (x == -1 && PyErr_Occurred()) throw_py();
    return x;
}

}  // namespace

static PyObject* comb(PyObject* args, PyObject* kwargs) {
    PyObject *n, *m;
    static const char* const names[] = {"n", "m", nullptr};
    parse(args, kwargs, "OO:comb", names, &n, &m);
    return PyFloat_FromDouble(quotient(comb_exact(n, m).get()));
}

static PyObject* spawnspread(PyObject* args, PyObject* kwargs) {
    PyObject *Dim, *NUM = Py_None, *Div = Py_None;
    static const char* const names[] = {"Dim", "NUM", "Div", nullptr};
    parse(args, kwargs, "O|OO:spawnspread", names, &Dim, &NUM, &Div);

    Ref budget;  // NUM: the points wanted, or those of the Div layer
    int64_t H1 = 0, dim = 0;
    Ref D;  // Dim as a host int
    if (Div != Py_None) {
        if (!is_positive_int(Div)) fail(msg_Div);
        if (NUM != Py_None) fail(msg_Div_NUM);
        if (compare_int(Dim, 1, Py_EQ)) {
            Ref count = add(Div, 1);
            return one_dimension(count.get());
        }
        Ref n = add(Div, -1);
        n = own(PyNumber_Add(n.get(), Dim));
        Ref m = add(Dim, -1);
        budget = rounded_comb(n.get(), m.get());
        D = own(PyNumber_Index(Dim));
        dim = as_int64(D.get());
        // a layer that fits in memory has fewer divisions than points
        H1 = compare_int(Div, INT64_MAX / 2, Py_GT) ? INT64_MAX / 2
                                                                         : as_int64(Div);
    } else if (NUM != Py_None) {
        if (!is_positive_int(NUM)) fail(msg_NUM);
        if (compare_int(Dim, 1, Py_EQ)) {
            if (compare_int(NUM, 2, Py_LT)) fail(msg_one);
            return one_dimension(NUM);
        }
        if (rich_compare(NUM, Dim, Py_LT)) fail(msg_dim);
        D = own(PyNumber_Index(Dim));
        budget = Ref::borrow(NUM);
        H1 = size_search(D.get(), 1, NUM);
        dim = as_int64(D.get());
        // D! may round up past NUM * (D - 1)! when NUM == D: one division is still a layer
        if (H1 < 1) H1 = 1;
    } else {
        fail(msg_none);
    }

    // the outer layer
    const int64_t rows1 = layer_rows(H1, dim);
    View<double> outer = result<double>({rows1, dim});
    Buffer<int64_t> k = table<int64_t>(static_cast<size_t>(dim), "the lattice coordinates");
    spawnspread_k::layer(outer.data(), rows1, dim, H1, false, 0.0, k.get());

    // a coarse outer layer leaves part of the budget to an inner one
    View<double> Point = std::move(outer);
    if (H1 < dim) {
        Ref h1 = py_int(H1);
        Ref n = add(h1.get(), dim - 1);
        Ref m = py_int(dim - 1);
        Ref comb_H1 = rounded_comb(n.get(), m.get());
        Ref rest = own(PyNumber_Subtract(budget.get(), comb_H1.get()));
        const int64_t H2 = size_search(D.get(), 0, rest.get());
        if (H2 > 0) {
            const int64_t rows2 = layer_rows(H2, dim);
            View<double> both = result<double>({rows1 + rows2, dim});
            const double* src = Point.data();
            double* dst = both.data();
            for (int64_t i = 0; i < rows1 * dim; ++i) dst[i] = src[i];
            const double centre = 1.0 / (2.0 * static_cast<double>(dim));
            spawnspread_k::layer(dst + rows1 * dim, rows2, dim, H2, true, centre, k.get());
            Point = std::move(both);
        }
    }

    spawnspread_k::floor_points(Point.data(), Point.size());
    Ref Sizes = py_int(Point.dim(0));
    return Py_BuildValue("(NO)", Point.release(), Sizes.get());
}

// Binds `np`, `combinations` and `math` as the module body does.
static int spawnspread_exec(PyObject* module) {
    if (exec_numpy(module) < 0) return -1;
    PyObject* itertools = PyImport_ImportModule("itertools");
    if (!itertools) return -1;
    PyObject* combinations = PyObject_GetAttrString(itertools, "combinations");
    Py_DECREF(itertools);
    if (!combinations || PyModule_AddObject(module, "combinations", combinations) < 0) {
        Py_XDECREF(combinations);
        return -1;
    }
    if (!import_as(module, "math", "math")) return -1;
    return 0;
}

PyDoc_STRVAR(spawnspread_doc,
             "spawnspread : function - 创建在单位超平面内均匀分布的点集。\n"
             "\n"
             "描述:\n"
             "    给定NUM时，根据空间维数和期望的点集大小生成点集，得到的点集大小可能比期望的小。\n"
             "    给定Div时，把每一维分成Div份来生成点集，此时点集的大小不能自行指定，\n"
             "    因此给定Div时NUM必须为None。\n"
             "    当由NUM决定的划分数小于维数时，会在内部再生成一层向中心收缩一半的点，\n"
             "    用掉剩余的点数(两层参考点)。点集中小于1e-6的坐标都被置为1e-6。\n"
             "\n"
             "语法:\n"
             "    [Point, Sizes] = spawnspread(Dim, NUM)\n"
             "    [Point, Sizes] = spawnspread(Dim, None, Div)\n"
             "\n"
             "输入参数:\n"
             "    Dim   : int - 空间的维数。\n"
             "    NUM   : int - (可选参数)期望得到的点集的大小，实际得到的点集大小可能会小于NUM。\n"
             "            NUM和Div不能同时缺省或为None，也不能同时给定。\n"
             "    Div   : int - (可选参数)每一维划分的份数，例如spawnspread(3, Div = 12)。\n"
             "            NUM和Div不能同时缺省或为None，也不能同时给定。\n"
             "\n"
             "输出参数:\n"
             "    Point : array - 在单位超平面内均匀分布的点构成的矩阵，每一行是一个点的坐标。\n"
             "    Sizes : int   - 点集的大小，即Point的行数。\n"
             "\n"
             "参考文献:\n"
             "    [1] Das I, Dennis J E. Normal-boundary intersection: A new method for generating\n"
             "    the Pareto surface in nonlinear multicriteria optimization problems[J]. SIAM\n"
             "    Journal on Optimization, 1998, 8(3): 631-657.\n"
             "\n"
             "Core version: 2.7");

static PyMethodDef spawnspread_methods[] = {
    ORV_FUNCTION("comb", comb, nullptr),
    ORV_FUNCTION("spawnspread", spawnspread, spawnspread_doc),
    {nullptr, nullptr, 0, nullptr}};

ORV_MODULE(spawnspread, spawnspread_methods, spawnspread_exec)
