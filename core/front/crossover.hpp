// The front end of the crossover family, shared by its members; a member's table (`Member`)
// holds what differs: its name and rate parameter, its messages, its check order and its
// kernels. A call takes one population matrix (array mode: genes are exchanged) or a list of
// chromosome matrices (list mode: whole chromosomes are exchanged, the kernels choosing parent
// rows on a matrix of row numbers).
//
//   cross(member, args, kwargs)   the whole call, step by step below.
#pragma once
#include "support/orvalin.hpp"
#include "front/pairing.hpp"
#include "_family_crossframe.hpp"

#include <algorithm>

#define ORV_TEXT_CHROMS_EMPTY \
    "There must be one or more Chroms in OldChroms list. (OldChroms所包含的染色体矩阵个数不能为0。)"
#define ORV_TEXT_GENEID_SHORT                                                 \
    "GeneID must have at least as many elements as OldChrom has columns. " \
    "(基因分组向量GeneID的元素个数不能少于种群染色体矩阵的列数。)"

// Usage-text paragraphs every member shares.
#define ORV_DOC_CROSS_LIST                                                                 \
    "    OldChrom也可以是由多个染色体矩阵组成的list：此时每个个体有多条染色体，\n"          \
    "    每个矩阵的第r行是第r个个体的一条染色体，交叉以整条染色体为单位进行交换。\n"      \
    "    例如两个2行3列的染色体矩阵组成的list：\n"                                         \
    "        [array([[1, 1, 1], [2, 2, 2]]), array([[3, 3, 3], [4, 4, 4]])]\n"            \
    "    交叉后可能得到：\n"                                                               \
    "        [array([[1, 1, 1], [2, 2, 2]]), array([[4, 4, 4], [3, 3, 3]])]\n"

// The pairing rules; `global` says where a global-mode child's genes come from.
#define ORV_DOC_CROSS_PAIRING_WITH(global)                                                 \
    "    配对规则：种群的前一半个体依次与后一半个体配对（第i个与第i + Nind//2个），\n"      \
    "    个体数为奇数时最后一个个体不参与配对、原样保留。Half_N为False时返回Nind行，\n"     \
    "    为True时只返回每对的第一个子代，共floor(Nind/2)行。\n"                           \
    "    Half_N为正整数时进行全局交叉：" global "共返回min(Nind, Half_N)行。\n"

#define ORV_DOC_CROSS_PAIRING                                               \
    ORV_DOC_CROSS_PAIRING_WITH("为每个子代从种群中随机抽取两个不同的父代，\n" \
                               "    子代的每个基因都可以来自种群中的任意染色体，")

// Global children whose every gene (every group) comes from a row drawn for it alone.
#define ORV_DOC_CROSS_PAIRING_PER_GENE                                                      \
    ORV_DOC_CROSS_PAIRING_WITH("子代的每个基因（有基因分组时每段）来自为它单独随机抽取的\n" \
                               "    一个个体，不再抽取第二个父代，各基因的来源个体可以重复，")

#define ORV_DOC_CROSS_SYNTAX(f, rate)                        \
    "    NewChrom = " f "(OldChrom)\n"                      \
    "    NewChrom = " f "(OldChrom, " rate ")\n"            \
    "    NewChrom = " f "(OldChrom, " rate ", Half_N)\n"    \
    "    NewChrom = " f "(OldChrom, " rate ", Half_N, GeneID)\n" \
    "    NewChrom = " f "(OldChrom, " rate ", Half_N, GeneID, Parallel)\n"

#define ORV_DOC_CROSS_OLDCHROM                                                              \
    "    OldChrom : array / list - 种群染色体矩阵（每行一个个体），或由多个染色体矩阵组成的list，\n" \
    "               list中的矩阵不作检查。\n"

#define ORV_DOC_CROSS_RATE(rate, name, dflt)                                        \
    "    " rate " : float - " name "，取值在[0, 1]之间，缺省或为None时默认为" dflt "。\n"

#define ORV_DOC_CROSS_NO_GLOBAL_RATE                                   \
    "             全局交叉（Half_N为正整数）时该概率不起作用。\n"

#define ORV_DOC_CROSS_HALF_N                                                                  \
    "    Half_N : bool / int - False（缺省）时返回全部子代，True时只返回每对的第一个子代；\n"    \
    "             为正整数时进行全局交叉，大于种群个体数时按种群个体数计。\n"

#define ORV_DOC_CROSS_GENEID                                                                  \
    "    GeneID : array - 基因分组向量（一维），标记相同的基因组成一段，整段一起交叉；\n"         \
    "             例如8个基因的标记[1, 1, 1, 2, 2, 3, 3, 3]把染色体分为三段。\n"                \
    "             缺省或为None时每个基因单独交叉；OldChrom为list时不使用GeneID。\n"

#define ORV_DOC_CROSS_PARALLEL \
    "    Parallel : bool - 是否并行计算，缺省或为None时为False。\n"

#define ORV_DOC_CROSS_OUTPUT                                                                    \
    "    NewChrom : array - 交叉后的种群染色体矩阵（OldChrom为矩阵时）。\n"                       \
    "    NewChroms : list - 交叉后的染色体矩阵组成的list（OldChrom为list时），\n"                  \
    "                每个矩阵保持原来的元素类型。\n"

namespace crossover {

struct Member {
    const char* format;        // the parser's format, "O|OOOO:<name>"
    const char* rate_name;     // "XOVR", or "RecOpt"
    double rate_default;       // taken for a rate omitted or None
    bool parallel_first;       // Parallel is checked before the rate
    // messages, in check order: rate, Parallel (or Parallel, rate), Half_N; the empty list;
    // array mode: more than two dimensions, a GeneID shorter than a chromosome
    const char* msg_rate;
    const char* msg_Parallel;
    const char* msg_Half_N;
    const char* msg_list;
    const char* msg_dims;
    const char* msg_GeneID;
    crossframe::KernelSet<double> doubles;
    crossframe::KernelSet<int32_t> ints;
};

// The rate: None takes the default; below the int 0 or above the int 1 fails (as the host
// compares, so NaN passes); then float(rate).
inline orv::Ref rate_of(const Member& m, PyObject* rate) {
    orv::Ref value = rate == Py_None ? orv::py_float(m.rate_default)
                                     : orv::Ref::borrow(rate);
    if (orv::compare_int(value.get(), 0, Py_LT) || orv::compare_int(value.get(), 1, Py_GT))
        orv::fail(m.msg_rate);
    return value;
}

// A GeneID as the kernels get it: a private int32 copy of a 1-D array of labels.
inline orv::View<int32_t> labels(PyObject* GeneID) {
    // what reading its flags would raise for an object that is not an array
    if (!PyArray_Check(GeneID)) orv::own(PyObject_GetAttrString(GeneID, "flags"));
    const int nd = PyArray_Check(GeneID) ? PyArray_NDIM(reinterpret_cast<PyArrayObject*>(GeneID)) : 1;
    if (nd != 1) orv::ndim_error(1, nd);
    return orv::take_copy<int32_t>(GeneID, {orv::kAny}, "GeneID must be a 1-D array");
}

// The element type of an array-mode population (of anything but an ndarray, its `dtype` as
// the host compares it).
enum class Genes { float64, int64, int32, other };
inline Genes genes_of(PyObject* population) {
    auto is = [population](int type) {
        if (!PyArray_Check(population)) return orv::dtype_equals(population, type);
        PyArray_Descr* t = PyArray_DescrFromType(type);
        const bool same =
            PyArray_EquivTypes(PyArray_DESCR(reinterpret_cast<PyArrayObject*>(population)), t);
        Py_DECREF(t);
        return same;
    };
    if (is(NPY_FLOAT64)) return Genes::float64;
    if (is(NPY_INT64)) return Genes::int64;
    if (is(NPY_INT32)) return Genes::int32;
    return Genes::other;
}

// The crossing of a population matrix: the labels, then the working population as it is now
// (float64 read in place, int32 in place or converted from int64), the result of the rows the
// mode gives and the kernel for the mode and whether GeneID is given.
template <class T>
inline PyObject* cross_array(const Member& m, const crossframe::KernelSet<T>& k,
                             PyObject* population, const pairing::HalfN& p, PyObject* GeneID, double pc,
                             uint32_t randDelta, orv::Mode mode) {
    orv::View<int32_t> geneId;
    if (GeneID != Py_None) geneId = labels(GeneID);
    const orv::View<T> Chrom = orv::take_array<T>(population, {orv::kAny, orv::kAny}, m.msg_dims);
    const int64_t Nind = orv::c_int(Chrom.dim(0)), Lind = orv::c_int(Chrom.dim(1));
    // one row left by the caller's code while the labels were converted: copied, as array_mode
    // copies a population of one row
    if (Nind == 1) return PyArray_NewCopy(Chrom.arr(), NPY_CORDER);
    if (geneId && geneId.dim(0) < Lind) orv::fail(m.msg_GeneID);
    orv::View<T> NewChrom = orv::result<T>({pairing::rows(p, Nind), Lind});
    orv::Status status;
    int32_t* g = geneId ? geneId.data() : nullptr;
    if (p.global) {
        const int64_t Num = NewChrom.dim(0);
        if (g)
            k.geneId_gb(Chrom.data(), Nind, Lind, NewChrom.data(), pc, Num, randDelta, mode, g,
                        status);
        else
            k.gb(Chrom.data(), Nind, Lind, NewChrom.data(), pc, Num, randDelta, mode, status);
    } else if (g) {
        (p.half ? k.geneId_half : k.geneId)(Chrom.data(), Nind, Lind, NewChrom.data(), pc,
                                            randDelta, mode, g, status);
    } else {
        (p.half ? k.half : k.full)(Chrom.data(), Nind, Lind, NewChrom.data(), pc, randDelta, mode,
                                   status);
    }
    orv::raise_if_failed(status);
    return NewChrom.release();
}

// Array mode: one population matrix.
inline PyObject* array_mode(const Member& m, PyObject* OldChrom, const pairing::HalfN& p,
                            PyObject* GeneID, double pc, uint32_t randDelta, orv::Mode mode) {
    // Nind and Lind, the first two entries of its shape (the host's errors for fewer);
    // more than two dimensions are refused
    const orv::Ref shape = orv::shape_of(OldChrom);
    const int64_t Nind = [&] {
        const orv::Ref first = orv::own(PySequence_GetItem(shape.get(), 0));
        const orv::Ref second = orv::own(PySequence_GetItem(shape.get(), 1));
        const long long n = PyLong_AsLongLong(first.get());
        if (n == -1 && PyErr_Occurred()) orv::throw_py();
        orv::c_int(n);
        const long long l = PyLong_AsLongLong(second.get());
        if (l == -1 && PyErr_Occurred()) orv::throw_py();
        orv::c_int(l);
        return static_cast<int64_t>(n);
    }();
    const Py_ssize_t nd = PyObject_Length(shape.get());
    if (nd < 0) orv::throw_py();
    if (nd > 2) orv::fail(m.msg_dims);
    // one row: a copy of the population itself
    if (Nind == 1) return PyObject_CallMethod(OldChrom, "copy", nullptr);
    // C-contiguous by its flags
    orv::Ref population = orv::contiguous(orv::Ref::borrow(OldChrom));
    // the element type: float64 and int32 crossed as they are, int64 as int32; any other gives
    // None (an ndarray is converted by the kernel's take, anything else by its own astype)
    switch (genes_of(population.get())) {
        case Genes::float64:
            if (!PyArray_Check(population.get()))
                population = orv::astype(population.get(), NPY_FLOAT64);
            return cross_array<double>(m, m.doubles, population.get(), p, GeneID, pc, randDelta,
                                       mode);
        case Genes::int64:
            if (!PyArray_Check(population.get()))
                population = orv::astype(population.get(), NPY_INT32);
            [[fallthrough]];
        case Genes::int32:
            return cross_array<int32_t>(m, m.ints, population.get(), p, GeneID, pc, randDelta,
                                        mode);
        case Genes::other:
            break;
    }
    Py_RETURN_NONE;
}

// List mode: a list of chromosome matrices, one row per individual in each; the rows are
// crossed as row numbers, then each matrix is indexed by the chosen numbers.
inline PyObject* list_mode(const Member& m, PyObject* OldChrom, const pairing::HalfN& p, double pc,
                           uint32_t randDelta, orv::Mode mode) {
    // at least one matrix
    const int64_t ChromNum = orv::c_int(PyList_GET_SIZE(OldChrom));
    if (ChromNum == 0) orv::fail(m.msg_list);
    // Nind from the first matrix only
    const orv::Ref first = orv::Ref::borrow(PyList_GET_ITEM(OldChrom, 0));
    const int64_t Nind = orv::shape_at_int(first.get(), 0);
    // one row: a new list of the caller's own matrices
    if (Nind == 1) return PySequence_List(orv::list_items(OldChrom).get());
    // Indices, row r holding r in every column (no rows for a negative Nind)
    orv::View<int32_t> Indices = orv::result<int32_t>({std::max<int64_t>(Nind, 0), ChromNum});
    int32_t* idx = Indices.data();
    for (int64_t r = 0; r < Indices.dim(0); ++r)
        for (int64_t j = 0; j < ChromNum; ++j) idx[r * ChromNum + j] = static_cast<int32_t>(r);
    // the int32 kernel picks parent rows
    orv::View<int32_t> NewChrom = orv::result<int32_t>({pairing::rows(p, Nind), ChromNum});
    const int64_t rows = NewChrom.dim(0), parents = Indices.dim(0);
    orv::Status status;
    if (p.global)
        m.ints.gb(idx, parents, ChromNum, NewChrom.data(), pc, rows, randDelta, mode, status);
    else
        (p.half ? m.ints.half : m.ints.full)(idx, parents, ChromNum, NewChrom.data(), pc,
                                             randDelta, mode, status);
    orv::raise_if_failed(status);
    // matrix i of the list indexed by column i of the chosen rows
    const orv::Ref matrices = orv::snapshot(OldChrom);
    const orv::Ref NewChroms = orv::own(PyList_New(ChromNum));
    const int32_t* chosen = NewChrom.data();
    for (int64_t i = 0; i < ChromNum; ++i) {
        if (i >= PyTuple_GET_SIZE(matrices.get()))
            orv::list_index_error();
        orv::View<int32_t> column = orv::result<int32_t>({rows});
        for (int64_t c = 0; c < rows; ++c) column.data()[c] = chosen[c * ChromNum + i];
        PyObject* picked = PyObject_GetItem(PyTuple_GET_ITEM(matrices.get(), i), column.get());
        if (!picked) orv::throw_py();
        PyList_SET_ITEM(NewChroms.get(), i, picked);
    }
    return orv::Ref(NewChroms).release();
}

// One call of a member: parse, the checks in the member's order, the seed, then array mode or
// list mode.
inline PyObject* cross(const Member& m, PyObject* args, PyObject* kwargs) {
    PyObject *OldChrom, *rate = Py_None, *Half_N = Py_False, *GeneID = Py_None,
                        *Parallel = Py_False;
    const char* const names[] = {"OldChrom", m.rate_name, "Half_N", "GeneID", "Parallel",
                                 nullptr};
    orv::parse(args, kwargs, m.format, names, &OldChrom, &rate, &Half_N, &GeneID, &Parallel);

    orv::Ref rate_value;
    orv::Mode mode;
    if (m.parallel_first) {
        mode = orv::parallel_mode(Parallel, m.msg_Parallel);
        rate_value = rate_of(m, rate);
    } else {
        rate_value = rate_of(m, rate);
        mode = orv::parallel_mode(Parallel, m.msg_Parallel);
    }
    const pairing::HalfN p = pairing::half_n(Half_N, m.msg_Half_N);
    const double pc = orv::host_float(rate_value.get());
    const uint32_t randDelta = orv::draw_randDelta();
    if (PyList_Check(OldChrom)) return list_mode(m, OldChrom, p, pc, randDelta, mode);
    return array_mode(m, OldChrom, p, GeneID, pc, randDelta, mode);
}

}  // namespace crossover
