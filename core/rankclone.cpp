// rankclone: duplication selection by fitness rank, returned in random order.
#include "front/selection.hpp"
#include "_matcore.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace orv;

static const char* const msg_FitnV_int = ORV_MSG(rankclone, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(rankclone, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(rankclone, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(rankclone, ORV_TEXT_NSEL);
static const char* const msg_empty = ORV_MSG(rankclone, ORV_TEXT_FITNV_EMPTY);

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// Row indices by decreasing fitness, equal fitness in row order, NaN last: numpy.argsort of
// the negated column with a stable sort. A float64 column is ranked here in that same order;
// any other column is negated and sorted by NumPy (a subclass's own negation included).
static Ref ranking(PyObject* FitnV) {
    if (const selection::Column f = selection::float64_column(FitnV)) {
        View<int32_t> orders = result<int32_t>({f.rows});
        int32_t* r = orders.data();
        for (npy_intp i = 0; i < f.rows; ++i) r[i] = static_cast<int32_t>(i);
        // ascending in the negated value, NaN after every number, as NumPy sorts floats
        std::stable_sort(r, r + f.rows, [&f](int32_t a, int32_t b) {
            const double x = -f[a], y = -f[b];
            return x < y || (std::isnan(y) && !std::isnan(x));
        });
        return Ref(orders.release());
    }
    Ref neg = own(PyNumber_Negative(FitnV));
    Ref np = numpy();
    Ref argsort = own(PyObject_GetAttrString(np.get(), "argsort"));
    Ref args = own(PyTuple_Pack(1, neg.get()));
    Ref kw = own(Py_BuildValue("{s:i,s:s}", "axis", 0, "kind", "mergesort"));
    return own(PyObject_Call(argsort.get(), args.get(), kw.get()));
}

// The ranking repeated from the best until every pick is filled.
static void repeat_ranking(const View<int32_t>& orders, View<int32_t>& NewChrIx) {
    const int64_t N = orders.size(), Nsel = NewChrIx.dim(0);
    for (int64_t k = 0; k < Nsel; k += N)
        std::memcpy(NewChrIx.data() + k, orders.data(),
                    static_cast<size_t>(std::min(N, Nsel - k)) * sizeof(int32_t));
}

static PyObject* rankclone(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *params3 = Py_None;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "params3", nullptr};
    parse(args, kwargs, "OO|OO:rankclone", names, &FitnV_N, &Nsel, &params2, &params3);

    const int64_t Nind = selection::population(FitnV_N, msgs_FitnV);
    const Ref column = selection::fitness_column(FitnV_N);
    const int64_t count = selection::nsel(Nsel, msg_Nsel);
    if (Nind < 1) fail(msg_empty);
    c_int(Nind);
    const Ref ranked = ranking(column.get());

    const View<int32_t> orders = take<int32_t>(ranked.get());
    if (orders.size() != Nind) fail(msg_FitnV_shape);  // a subclass's own negation
    // the picks still missing after one pass of the ranking are counted in 32 bits
    if (count > Nind) c_int(count - Nind);
    // Nsel itself reaches the shuffle as a 32-bit count, after the seed: a result too long
    // for it is not built
    if (count > INT_MAX) {
        draw_randDelta();
        c_int(count);
    }
    View<int32_t> NewChrIx = selection::indices(count);
    repeat_ranking(orders, NewChrIx);

    const uint32_t randDelta = draw_randDelta();
    matcore::shuffle_index(NewChrIx.data(), c_int(NewChrIx.dim(0)), randDelta);
    return NewChrIx.release();
}

PyDoc_STRVAR(rankclone_doc,
             "rankclone : function - 基于适应度排序的直接复制选择(Duplication selection)\n"
             "\n"
             "描述:\n"
             "    按适应度从大到小的顺序依次选择个体(适应度相同时行号小者在前)；\n"
             "    当Nsel大于种群个体数时，从最优个体开始重新依次选择，直到选够Nsel个；\n"
             "    最后把选出的索引随机打乱后返回。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = rankclone(FitnV_N, Nsel)\n"
             "    NewChrIx = rankclone(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = rankclone(FitnV_N, Nsel, params2, params3)\n"
             "\n"
             "输入参数:\n" ORV_DOC_FITNV_N "\n" ORV_DOC_NSEL "\n" ORV_DOC_IGNORED("params2")
             "\n" ORV_DOC_IGNORED("params3")
             "\n"
             "输出参数:\n" ORV_DOC_NEWCHRIX
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(rankclone, rankclone_doc, exec_numpy)
