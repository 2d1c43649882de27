// gapmatrix: the distance matrix between the rows of two point sets.
#include "support/orvalin.hpp"
#include "front/quality.hpp"
#include "_gapmatrix.hpp"

using namespace orv;

// Builds the matrix of distances, or of cosine similarities, between every row of A and every row
// of B. gapmatrix checks the column counts through the host's shape objects, picks the metric,
// then reads both arrays in place as C-contiguous float64 matrices. Euclidean and city-block
// distances go to native kernels, with self variants when A and B are the same object. The cosine
// metrics normalise the rows and leave the product to NumPy.
static const char* const msg_Parallel = ORV_MSG(gapmatrix, ORV_TEXT_PARALLEL);
static const char* const msg_columns =
    ORV_MSG(gapmatrix, "The column of A must be equal to that of B. (传入参数A和B的列数必须相等。)");
static const char* const msg_metric =
    ORV_MSG(gapmatrix, "The metric can only be euclidean, cityblock, cosine, or "
        "cosine_similarity. (metric允许的取值为：euclidean, cityblock, cosine, or cosine_similarity。)");
static const char* const msg_matrix =
    ORV_MSG(gapmatrix, "A and B must be C-contiguous float64 matrices with 2 dimensions. "
        "(A和B必须是C连续存储的二维float64类型Numpy ndarray矩阵。)");

namespace {

enum class Metric { euclidean, cityblock, cosine, cosine_similarity };

// An omitted metric means euclidean; a value equal to none of the four names ends in msg_metric.
Metric metric_of(PyObject* metric) {
    if (!metric || equals(metric, "euclidean")) return Metric::euclidean;
    if (equals(metric, "cityblock")) return Metric::cityblock;
    if (equals(metric, "cosine")) return Metric::cosine;
    if (equals(metric, "cosine_similarity")) return Metric::cosine_similarity;
    fail(msg_metric);
}

// The rows of X divided by their norms, as a new array.
View<double> unit_rows(const View<double>& X, Mode mode) {
    View<double> U = result<double>({X.dim(0), X.dim(1)});
    gapmatrix_k::_gapmatrix_cos_normalize(X.data(), U.data(), X.dim(0), X.dim(1), mode);
    return U;
}

// Au @ Bu.T (NumPy's product), then 1 - x in place for "cosine". The steps around the product
// run on the calling thread in both modes (the same values): an OpenMP team left spinning
// after them would compete with the product's own threads, here and in the next call.
PyObject* cosine(const View<double>& A, const View<double>* B, bool similarity) {
    const Mode mode = Mode::serial;
    View<double> Au = unit_rows(A, mode);
    View<double> Bu = B ? unit_rows(*B, mode) : View<double>();
    PyObject* right = B ? Bu.get() : Au.get();
    // With no B, Au is multiplied by its own transpose, so the rows of A are compared with each
    // other.
    Ref T = own(PyObject_GetAttrString(right, "T"));
    Ref product = own(PyNumber_MatrixMultiply(Au.get(), T.get()));
    const npy_intp rows = A.dim(0), cols = B ? B->dim(0) : A.dim(0);
    // The product is taken over as a float64 view of rows by cols, the extents that A and B give.
    View<double> C = adopt<double>(std::move(product), {rows, cols}, "array creation failed");
    // For "cosine" each similarity s becomes 1 - s, so 0.8 becomes 0.2; "cosine_similarity" keeps
    // the product as it is.
    if (!similarity) gapmatrix_k::num_sub_matrix(1.0, C.data(), C.data(), rows, cols, mode);
    return C.release();
}

}  // namespace

static PyObject* gapmatrix(PyObject* args, PyObject* kwargs) {
    PyObject *A, *B, *metric = nullptr, *Parallel = Py_False;
    static const char* const names[] = {"A", "B", "metric", "Parallel", nullptr};
    parse(args, kwargs, "OO|OO:gapmatrix", names, &A, &B, &metric, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    Ref shape_a = shape_of(A);
    Ref row_a = own(PySequence_GetItem(shape_a.get(), 0));
    Ref col_a = own(PySequence_GetItem(shape_a.get(), 1));
    Ref shape_b = shape_of(B);
    Ref row_b = own(PySequence_GetItem(shape_b.get(), 0));
    Ref col_b = own(PySequence_GetItem(shape_b.get(), 1));
    // The columns are compared as the host's shape entries before any view is taken, so a mismatch
    // reports msg_columns ahead of a wrong dtype or layout.
    if (!rich_compare(col_a.get(), col_b.get(), Py_EQ)) fail(msg_columns);
    // The metric is parsed only after the column check, so mismatched columns are reported even
    // when the metric is also bad.
    const Metric kind = metric_of(metric);
    // This tests identity, not equality: only the very same object takes the self path.
    const bool same = A == B;

    // read in place: only 2-D C-contiguous float64 matrices
    const View<double> VA = quality::in_place(A, "A", msg_matrix);
    const View<double> VB = same ? VA : quality::in_place(B, "B", msg_matrix);
    const npy_intp ra = VA.dim(0), rb = VB.dim(0), dim = VA.dim(1);
    // The columns are checked again on the views, whose extents are the ones the kernels use.
    if (VB.dim(1) != dim) fail(msg_columns);

    if (kind == Metric::cosine || kind == Metric::cosine_similarity)
        return cosine(VA, same ? nullptr : &VB, kind == Metric::cosine_similarity);

    // C is ra by rb whatever the metric; when A is B it is square.
    View<double> C = result<double>({ra, rb});
    const bool eu = kind == Metric::euclidean;
    // The self kernels read only VA and its row count; per the usage text they compute one half of
    // the symmetric matrix.
    if (same) {
        if (eu)
            gapmatrix_k::_gapmatrix_eu_self(VA.data(), C.data(), ra, dim, mode);
        else
            gapmatrix_k::_gapmatrix_ci_self(VA.data(), C.data(), ra, dim, mode);
    } else if (eu) {
        gapmatrix_k::_gapmatrix_eu(VA.data(), VB.data(), C.data(), ra, rb, dim, mode);
    } else {
        gapmatrix_k::_gapmatrix_ci(VA.data(), VB.data(), C.data(), ra, rb, dim, mode);
    }
    // release hands the new array's reference to the caller.
    return C.release();
}

PyDoc_STRVAR(gapmatrix_doc,
             "gapmatrix : function - 距离矩阵计算(Distance matrix)\n"
             "\n"
             "描述:\n"
             "    计算A的每一行与B的每一行之间的距离，得到距离矩阵。距离的度量方式可以是欧氏距离、\n"
             "    曼哈顿距离或余弦距离(1减去余弦相似度)，也可以直接计算余弦相似度。\n"
             "\n"
             "语法:\n"
             "    D = gapmatrix(A, B)\n"
             "    D = gapmatrix(A, B, metric)\n"
             "    D = gapmatrix(A, B, metric, Parallel)\n"
             "\n"
             "输入参数:\n"
             "    A        : array - 行数为row_a的二维矩阵(C连续的float64类型Numpy ndarray)，\n"
             "                       每一行是一个点。\n"
             "\n"
             "    B        : array - 行数为row_b的二维矩阵(C连续的float64类型Numpy ndarray)，\n"
             "                       列数必须与A相同。\n"
             "\n"
             "    metric   : str   - 距离的度量方式，缺省时为'euclidean'(None不是合法取值)，可取：\n"
             "                       'euclidean'         : 欧氏距离；\n"
             "                       'cityblock'         : 曼哈顿距离；\n"
             "                       'cosine'            : 1减去余弦相似度；\n"
             "                       'cosine_similarity' : A与B各行之间的余弦相似度。\n"
             "\n"
             "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
             "\n"
             "输出参数:\n"
             "    D        : array - row_a行row_b列的float64类型矩阵，D[i, j]是A的第i行与B的第j行\n"
             "                       之间的距离(或余弦相似度)。当A与B是同一个对象时只计算一半。\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(gapmatrix, gapmatrix_doc, exec_numpy)
