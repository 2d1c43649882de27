// rankclone: duplication selection by fitness rank, returned in random order.
#include "_selection.hpp"
#include "_matcore.hpp"

#include <algorithm>
#include <cstring>

using namespace orv;

static const selection::Messages msgs = ORV_SELECTION_MESSAGES(rankclone);

// Row indices by decreasing fitness, equal fitness in row order, NaN last (a stable sort of
// the negated column), as a C-contiguous int32 array of Nind entries.
static Array ranking(const Array& FitnV) {
    Ref neg = own(PyNumber_Negative(FitnV.get()));
    Ref argsort = own(PyObject_GetAttrString(selection::numpy(), "argsort"));
    Ref args = own(PyTuple_Pack(1, neg.get()));
    Ref kw = own(Py_BuildValue("{s:i,s:s}", "axis", 0, "kind", "mergesort"));
    Ref orders = own(PyObject_Call(argsort.get(), args.get(), kw.get()));
    return i32(orders.get());
}

static PyObject* rankclone(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *params3 = Py_None;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "params3", nullptr};
    parse(args, kwargs, "OO|OO:rankclone", names, &FitnV_N, &Nsel, &params2, &params3);

    selection::Call c = selection::begin(FitnV_N, Nsel, nullptr, msgs);
    selection::require_rows(c, msgs);
    selection::c_int(c.fit.Nind);
    Array orders = ranking(c.fit.FitnV);
    if (orders.size() != c.fit.Nind) fail(msgs.FitnV_shape);  // a subclass's own negation
    selection::c_int(c.Nsel);

    // the ranking repeated from the best until Nsel picks are reached
    Array NewChrIx = selection::indices(c.Nsel);
    const int64_t N = c.fit.Nind;
    for (int64_t k = 0; k < c.Nsel; k += N)
        std::memcpy(NewChrIx.i32() + k, orders.i32(),
                    static_cast<size_t>(std::min(N, c.Nsel - k)) * sizeof(int32_t));

    const uint32_t randDelta = draw_randDelta();
    shuffle_index(NewChrIx.i32(), c.Nsel, randDelta);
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
"输入参数:\n"
ORV_SELECTION_DOC_FITNV_N
"\n"
ORV_SELECTION_DOC_NSEL
"\n"
ORV_SELECTION_DOC_IGNORED("params2")
"\n"
ORV_SELECTION_DOC_IGNORED("params3")
"\n"
"输出参数:\n"
ORV_SELECTION_DOC_NEWCHRIX
"\n"
"Core version: 2.7");

ORV_SINGLE_MODULE(rankclone, rankclone_doc, exec_numpy)
