// migrate: plans one migration step between the sub-populations of an island model: the
// source of every sub-population's immigrants, its emigrants and its stayers, as index lists.
// The draws come from NumPy's global generator, in a fixed order; the index lists are built
// natively.
#include "support/orvalin.hpp"
#include "_migrate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace orv;

// Messages in check order. The sizes' range check runs right after the sizes' sign check.
static const char* const msg_PopSizes_type =
    ORV_MSG(migrate, "The type of PopSizes must list. (输入参数PopSizes必须是list类型。)");
static const char* const msg_PopSizes_size = ORV_MSG(
    migrate, "The size of every population must be bigger than 0. (种群规模必须大于0。)");
static const char* const msg_PopSizes_range =
    ORV_MSG(migrate,
            "The elements of PopSizes must be less than 2^31. "
            "(种群规模列表PopSizes的元素必须小于2^31。)");
static const char* const msg_SUBPOP = ORV_MSG(
    migrate, "The number of populations must be bigger than 1. (种群数目必须大于1。)");
static const char* const msg_MIGR =
    ORV_MSG(migrate,
            "Migration rate must be in (0, 1]. (子种群间的迁移概率MIGR必须在(0, 1]之间。)");
static const char* const msg_Structure = ORV_MSG(
    migrate, "Structure must be 0, 1 or 2. (迁移种群的结构Structure必须是0, 1或2。)");
static const char* const msg_Select =
    ORV_MSG(migrate, "Select must be 0 or 1. (输入参数Select必须是0或1。)");
static const char* const msg_Replacement =
    ORV_MSG(migrate, "Replacement must be 0, 1 or 2. (输入参数Replacement必须是0，1或2。)");
static const char* const msg_FitnVs =
    ORV_MSG(migrate,
            "FitnVs must not be None when Select=1 or Replacement=2 . "
            "(当Select=1或Replacement=2时，必须传入FitnVs参数。)");
static const char* const msg_Separate = ORV_MSG(migrate, ORV_TEXT_SEPARATE);

namespace {

// The rate as the host's float conversion gives it, rounded to single precision. A finite
// value beyond the float range becomes +-inf (the rate check rejects it); NaN stays NaN.
float as_rate(PyObject* o) {
    // An exact host float is read directly; any other object goes through the generic conversion.
    // For example, 0.2 becomes 0.2f, which is slightly above 0.2.
    return to_single(PyFloat_Check(o) ? PyFloat_AS_DOUBLE(o) : as_double(o));
}

// np.random.choice(a, size, replace=False) as int32 positions
View<int32_t> choice(const Ref& np, int64_t a, int64_t size) {
    // np.random.choice is looked up on each call, so every draw uses whatever NumPy's module holds
    // at that moment.
    Ref fn = attribute(attribute(np, "random"), "choice");
    // The "N" format takes over the two references released from py_int, so none of them is
    // leaked.
    Ref pos = own(Py_BuildValue("(NN)", py_int(a).release(), py_int(size).release()));
    // replace=False makes the size positions distinct, which keeps each emigrant list free of
    // repeats.
    Ref kw = own(Py_BuildValue("{s:O}", "replace", Py_False));
    Ref drawn = own(PyObject_Call(fn.get(), pos.get(), kw.get()));
    // Whatever choice returns is converted into an int32 view, whose data the caller reads
    // directly.
    return take<int32_t>(drawn.get());
}

// The indices at `count` positions of a sub-population into a new table, or NumPy's IndexError.
Buffer<int32_t> gathered(int64_t base, int64_t n, const int32_t* pos, int64_t count) {
    Buffer<int32_t> out = table<int32_t>(static_cast<size_t>(count), "the index lists");
    // A non-negative result is the index in pos of the entry gather rejected; that entry and n are
    // reported as an IndexError.
    const int64_t bad = migrate_k::gather(base, n, pos, count, out.get());
    if (bad >= 0) index_out_of_bounds(pos[bad], n);
    return out;
}

// A host list of NumPy int32 scalars, or of host ints.
Ref scalar_list(const int32_t* v, int64_t count, PyArray_Descr* int32) {
    Ref list = own(PyList_New(count));
    for (int64_t j = 0; j < count; ++j) {
        int32_t x = v[j];
        PyObject* s = PyArray_Scalar(&x, int32, nullptr);
        if (!s) throw_py();
        PyList_SET_ITEM(list.get(), j, s);
    }
    return list;
}

// Builds the same kind of list as scalar_list but with host ints; the Aborigines output and the
// global indices use this form.
Ref int_list(const int32_t* v, int64_t count) {
    Ref list = own(PyList_New(count));
    for (int64_t j = 0; j < count; ++j) {
        PyObject* s = PyLong_FromLong(v[j]);
        if (!s) throw_py();
        PyList_SET_ITEM(list.get(), j, s);
    }
    return list;
}

// One sub-population's index list kept natively.
struct Indices {
    // The buffer may hold more slots than count; for example, the stayer table for Replacement 0
    // is sized n, but only count entries of it are filled.
    Buffer<int32_t> v;
    int64_t count = 0;
};

}  // namespace

static PyObject* migrate(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *PopSizes, *MIGR_o = nullptr, *Structure_o = nullptr, *Select_o = nullptr,
                        *Replacement_o = nullptr, *FitnVs = Py_None, *Separate = Py_True;
    static const char* const names[] = {"PopSizes", "MIGR",   "Structure", "Select",
                                        "Replacement", "FitnVs", "Separate", nullptr};
    parse(args, kwargs, "O|OOOOOO:migrate", names, &PopSizes, &MIGR_o, &Structure_o, &Select_o,
          &Replacement_o, &FitnVs, &Separate);
    // converted as the arguments are bound, before any check
    const float MIGR = MIGR_o ? as_rate(MIGR_o) : 0.2f;
    const int Structure = Structure_o ? native_int(Structure_o) : 0;
    const int Select = Select_o ? native_int(Select_o) : 0;
    const int Replacement = Replacement_o ? native_int(Replacement_o) : 0;

    // Any list, including a subclass of list, passes; tuples and arrays are refused.
    if (!PyList_Check(PopSizes)) fail(msg_PopSizes_type);
    Ref np = module_global(module, "np");
    Ref sizes_array = own(PyObject_CallMethod(np.get(), "array", "(O)", PopSizes));
    {
        Ref zero = py_int(0);
        // The comparison is elementwise, so a single size of 0 or less anywhere fails the whole
        // call.
        Ref le = own(PyObject_RichCompare(sizes_array.get(), zero.get(), Py_LE));
        Ref any = own(PyObject_CallMethod(np.get(), "any", "(O)", le.get()));
        if (truth(PyObject_IsTrue(any.get()))) fail(msg_PopSizes_size);
    }
    {
        // beyond int32 the conversion below would wrap (NaN is not below the bound either)
        Ref bound = py_int(int64_t(1) << 31);
        // NaN compares false against the bound, so a NaN size fails this check as well.
        Ref lt = own(PyObject_RichCompare(sizes_array.get(), bound.get(), Py_LT));
        Ref all = own(PyObject_CallMethod(np.get(), "all", "(O)", lt.get()));
        if (!truth(PyObject_IsTrue(all.get()))) fail(msg_PopSizes_range);
    }
    // SUBPOP is the length of the list, while known is the length of the converted array; the loop
    // below checks that every k it reads falls within known.
    const Py_ssize_t SUBPOP = PyObject_Length(PopSizes);
    if (SUBPOP < 0) throw_py();
    Ref int32_type = attribute(np, "int32");
    // astype to int32 truncates float sizes toward zero, so 3.9 becomes 3. The range check above
    // keeps the values below 2^31.
    Ref converted = own(PyObject_CallMethod(sizes_array.get(), "astype", "(O)", int32_type.get()));
    View<int32_t> sizes_view = take<int32_t>(converted.get());
    // A nested list yields a 2-D array, which is refused here.
    if (sizes_view.ndim() != 1) ndim_error(1, sizes_view.ndim());
    // the sizes are read once, here: later Python code cannot change them
    const int64_t known = sizes_view.dim(0);
    Buffer<int64_t> sizes = table<int64_t>(static_cast<size_t>(known), "the sizes");
    {
        const int32_t* s = sizes_view.data();
        // The sizes are widened to int64 so that the offset sums below cannot overflow 32 bits.
        for (int64_t k = 0; k < known; ++k) sizes[k] = s[k];
    }

    if (SUBPOP < 2) fail(msg_SUBPOP);
    // These checks run only after the sizes have been converted. NaN fails both comparisons, so a
    // NaN rate is accepted.
    if (MIGR > 1.0f || MIGR <= 0.0f) fail(msg_MIGR);
    if (Structure < 0 || Structure > 2) fail(msg_Structure);
    if (Select < 0 || Select > 1) fail(msg_Select);
    if (Replacement < 0 || Replacement > 2) fail(msg_Replacement);
    const bool by_fitness = Select == 1 || Replacement == 2;
    if (by_fitness && FitnVs == Py_None) fail(msg_FitnVs);

    // fitness order: np.argsort(-FitnVs[k].T[0]).astype(np.int32), fittest first
    std::vector<View<int32_t>> rank;
    if (by_fitness) {
        rank.reserve(static_cast<size_t>(SUBPOP));
        Ref argsort = attribute(np, "argsort");
        Ref zero = py_int(0);
        for (Py_ssize_t k = 0; k < SUBPOP; ++k) {
            Ref key = py_int(k);
            // FitnVs only has to be indexable by k. For each sub-population, .T[0] of an n x 1
            // column gives its n fitness values.
            Ref entry = own(PyObject_GetItem(FitnVs, key.get()));
            Ref T = attribute(entry, "T");
            Ref column = own(PyObject_GetItem(T.get(), zero.get()));
            Ref negated = own(PyNumber_Negative(column.get()));
            // Sorting the negated values gives the positions in order of falling fitness.
            Ref order = own(PyObject_CallFunctionObjArgs(argsort.get(), negated.get(), nullptr));
            Ref as32 = own(PyObject_CallMethod(order.get(), "astype", "(O)", int32_type.get()));
            View<int32_t> r = take<int32_t>(as32.get());
            if (r.ndim() != 1) ndim_error(1, r.ndim());
            rank.push_back(std::move(r));
        }
    }

    // Separate must be an actual bool; it is checked only after all the fitness ranks have been
    // computed.
    if (!PyBool_Check(Separate)) fail(msg_Separate);
    const bool separate = Separate == Py_True;

    // the source of every sub-population's immigrants
    Ref subpop = py_int(SUBPOP);
    Ref r0 = own(PyObject_CallMethod(np.get(), "arange", "(O)", subpop.get()));
    Ref shifted;
    // Structure 0 draws one shift s in [0, SUBPOP) and applies it to every sub-population. The
    // draws of the three structures happen before any emigrant draw, which fixes the order in
    // which the global generator is consumed.
    if (Structure == 0) {
        Ref randint = attribute(attribute(np, "random"), "randint");
        Ref s = own(PyObject_CallFunctionObjArgs(randint.get(), subpop.get(), nullptr));
        shifted = own(PyNumber_Add(r0.get(), s.get()));
    } else if (Structure == 1) {
        Ref choice_fn = attribute(attribute(np, "random"), "choice");
        Ref sides = own(Py_BuildValue("([ii])", -1, 1));
        Ref kw = own(Py_BuildValue("{s:O}", "size", subpop.get()));
        // Structure 1 draws a separate -1 or +1 for each sub-population, meaning its left or right
        // neighbour.
        Ref d = own(PyObject_Call(choice_fn.get(), sides.get(), kw.get()));
        shifted = own(PyNumber_Add(r0.get(), d.get()));
    } else {
        Ref one = py_int(1);
        shifted = own(PyNumber_Subtract(r0.get(), one.get()));
    }
    Ref shifted32 = own(PyObject_CallMethod(shifted.get(), "astype", "(O)", int32_type.get()));
    // Because the divisor is positive, the remainder is never negative. For example, with SUBPOP 3
    // the ring gives [-1, 0, 1] % 3 = [2, 0, 1].
    Ref fromPlaces = own(PyNumber_Remainder(shifted32.get(), subpop.get()));
    View<int32_t> from_view = take<int32_t>(fromPlaces.get());

    Ref descr_holder(reinterpret_cast<PyObject*>(PyArray_DescrFromType(NPY_INT32)));
    // This int32 descriptor is shared by every NumPy scalar that scalar_list creates.
    auto* int32 = reinterpret_cast<PyArray_Descr*>(descr_holder.get());
    Ref idxList = own(PyList_New(0));
    Ref emigrateIdxs = own(PyList_New(0));
    std::vector<Indices> emigrants, stayers;  // kept natively for global results
    // The per-sub-population tables are needed only for the global result, which joins one
    // sub-population's emigrants with another's stayers.
    if (!separate) {
        emigrants.resize(static_cast<size_t>(SUBPOP));
        stayers.resize(static_cast<size_t>(SUBPOP));
    }

    // offset is the stacked position of sub-population k's first individual; base applies it only
    // when global indices are requested.
    int64_t offset = 0;
    for (Py_ssize_t k = 0; k < SUBPOP; ++k) {
        if (k >= known) buffer_index_error();
        const int64_t n = sizes[k];
        const int64_t base = separate ? 0 : offset;
        // MigNum depends only on n and the single precision MIGR.
        const int64_t MigNum = migrate_k::mig_num(n, MIGR);

        // emigrants, in the order chosen (`pos` is read before any further Python code runs)
        View<int32_t> drawn;
        const int32_t* pos;
        int64_t out_count;
        if (Select == 0) {
            // Select 0 draws MigNum distinct positions in [0, n) from the global generator.
            drawn = choice(np, n, MigNum);
            out_count = drawn.size();
            pos = drawn.data();
        } else {
            const View<int32_t>& r = rank[static_cast<size_t>(k)];
            // Select 1 takes the first MigNum entries of the fitness order, or all of them if
            // FitnVs[k] has fewer entries.
            out_count = std::min<int64_t>(MigNum, r.dim(0));
            pos = r.data();
        }
        Buffer<int32_t> out = gathered(base, n, pos, out_count);
        if (separate) {
            // The emigrants are kept as NumPy int32 scalars; the Foreigners lists below reuse
            // these list objects.
            Ref list = scalar_list(out.get(), out_count, int32);
            check_status(PyList_Append(emigrateIdxs.get(), list.get()));
        }

        // stayers
        Buffer<int32_t> stay;
        int64_t stay_count = 0;
        if (Replacement == 0) {
            stay = table<int32_t>(static_cast<size_t>(n), "the index lists");
            Buffer<uint8_t> mark = table<uint8_t>(static_cast<size_t>(n), "the index lists");
            // The stayers are the entries of the n that the emigrant positions in pos did not
            // take; the return value is how many entries of stay were filled.
            stay_count = migrate_k::complement(base, n, pos, out_count, mark.get(), stay.get());
        } else if (Replacement == 1) {
            // n - MigNum positions among the first n - MigNum + 1: an emigrant may stay
            View<int32_t> keep = choice(np, n - MigNum + 1, n - MigNum);
            stay_count = keep.size();
            stay = gathered(base, n, keep.data(), stay_count);
        } else {
            const View<int32_t>& r = rank[static_cast<size_t>(k)];
            const int64_t len = r.dim(0);
            // The MigNum fittest are skipped and the rest stay in falling fitness, e.g. len 4 and
            // MigNum 1 keep rank[1..3]. When len <= MigNum, no one stays.
            stay_count = len > MigNum ? len - MigNum : 0;
            stay = gathered(base, n, r.data() + (len - stay_count), stay_count);
        }
        if (separate) {
            Ref list = int_list(stay.get(), stay_count);
            check_status(PyList_Append(idxList.get(), list.get()));
        } else {
            // The buffers are moved into the tables so they outlive this iteration; the join below
            // reads them by source.
            emigrants[static_cast<size_t>(k)] = {std::move(out), out_count};
            stayers[static_cast<size_t>(k)] = {std::move(stay), stay_count};
        }
        offset += n;
    }

    // the source of k, as the host indexes a list by it
    if (from_view.size() < SUBPOP) index_out_of_bounds(from_view.size(), from_view.size());
    const int32_t* from = from_view.data();
    // A negative entry is wrapped once, as a host list index would be, e.g. -1 with SUBPOP 3
    // becomes 2; anything still out of range raises an error.
    auto source = [&](Py_ssize_t k) -> size_t {
        int64_t f = from[k];
        if (f < 0) f += SUBPOP;
        if (f < 0 || f >= SUBPOP) list_index_error();
        return static_cast<size_t>(f);
    };

    if (separate) {
        Ref Foreigners = own(PyList_New(SUBPOP));
        for (Py_ssize_t k = 0; k < SUBPOP; ++k) {
            // The same list object is stored for every sub-population with the same source, so the
            // reference is incremented because PyList_SET_ITEM takes one over.
            PyObject* list = PyList_GET_ITEM(emigrateIdxs.get(), source(k));
            Py_INCREF(list);
            PyList_SET_ITEM(Foreigners.get(), k, list);
        }
        // The "O" format adds its own references, so the three local Refs can release theirs.
        return own(Py_BuildValue("(OOO)", idxList.get(), Foreigners.get(), fromPlaces.get()))
            .release();
    }
    Ref result = own(PyList_New(SUBPOP));
    for (Py_ssize_t k = 0; k < SUBPOP; ++k) {
        // Sub-population k's list is its source's emigrants followed by its own stayers. For
        // example, with source 2 emigrants [8, 6] and stayers [0, 1], the list is [8, 6, 0, 1].
        const Indices& in = emigrants[source(k)];
        const Indices& st = stayers[static_cast<size_t>(k)];
        Ref list = own(PyList_New(in.count + st.count));
        for (int64_t j = 0; j < in.count; ++j) {
            PyObject* s = PyLong_FromLong(in.v[j]);
            if (!s) throw_py();
            PyList_SET_ITEM(list.get(), j, s);
        }
        for (int64_t j = 0; j < st.count; ++j) {
            PyObject* s = PyLong_FromLong(st.v[j]);
            if (!s) throw_py();
            PyList_SET_ITEM(list.get(), in.count + j, s);
        }
        // release hands the list's reference over to the result slot.
        PyList_SET_ITEM(result.get(), k, list.release());
    }
    return result.release();
}

PyDoc_STRVAR(
    migrate_doc,
    "migrate : function - 种群迁移函数(Migration)\n"
    "\n"
    "描述:\n"
    "    该函数用于多种群(岛屿模型)的迁移：根据各子种群的规模，为每个子种群确定\n"
    "    其迁入个体来自哪个子种群(迁移拓扑结构)、哪些个体迁出(随机或按适应度选择)\n"
    "    以及哪些个体留下(三种替换方式)，并以索引列表的形式返回。\n"
    "    该函数不移动染色体，也不修改任何输入参数，调用者根据返回的索引组成新的子种群。\n"
    "    随机数来自Numpy的全局随机数发生器。\n"
    "\n"
    "语法:\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select,\n"
    "                                                 Replacement)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select,\n"
    "                                                 Replacement, FitnVs)\n"
    "    Aborigines, Foreigners, FromPlaces = migrate(PopSizes, MIGR, Structure, Select,\n"
    "                                                 Replacement, FitnVs, True)\n"
    "    Indices = migrate(PopSizes, MIGR, Structure, Select, Replacement, FitnVs, False)\n"
    "\n"
    "输入参数:\n"
    "    PopSizes    : list - 各子种群的个体数组成的列表，至少有两个子种群，每个规模都必须\n"
    "                  大于0且小于2^31(浮点数规模向零取整)。\n"
    "\n"
    "    MIGR        : float - 迁移率，必须在(0, 1]之间，缺省为0.2(不能为None)。\n"
    "                  每个子种群迁出的个体数MigNum为规模乘以MIGR(按单精度计算)后向零取整，\n"
    "                  至少为1；MIGR为NaN时每个子种群迁出1个个体。\n"
    "\n"
    "    Structure   : int - 迁移拓扑结构，缺省为0：\n"
    "                  0:完全网状结构，所有子种群统一随机循环移位s，子种群k的迁入个体来自\n"
    "                    子种群(k+s)%SUBPOP(s可以为0)；\n"
    "                  1:邻域结构，每个子种群随机从其左邻或右邻接收迁入个体；\n"
    "                  2:环形结构，子种群k从子种群k-1接收迁入个体，0号子种群从最后一个接收。\n"
    "\n"
    "    Select      : int - 迁出个体的选择方式，缺省为0：\n"
    "                  0:随机选择MigNum个不同的个体迁出；\n"
    "                  1:适应度最高的MigNum个个体迁出。\n"
    "\n"
    "    Replacement : int - 留下个体(不被替换的个体)的确定方式，缺省为0：\n"
    "                  0:迁出的个体离开，其余个体按原顺序留下；\n"
    "                  1:从前n-MigNum+1个位置中随机选出n-MigNum个个体留下(迁出个体也可能留下)；\n"
    "                  2:适应度最高的MigNum个个体被替换，其余个体按适应度从高到低留下。\n"
    "\n"
    "    FitnVs      : list - 各子种群的适应度列向量(n行1列的Numpy ndarray，值越大越好)组成的\n"
    "                  列表，Select为1或Replacement为2时必须传入，否则不被读取。\n"
    "\n"
    "    Separate    : bool - True(缺省)时返回各子种群内的局部索引；False时返回全局索引\n"
    "                  (各子种群按PopSizes的顺序堆叠)。\n"
    "\n"
    "输出参数:\n"
    "    Aborigines  : list - 各子种群留下的个体的局部索引列表(元素为int)。\n"
    "\n"
    "    Foreigners  : list - 第k个元素是子种群FromPlaces[k]的迁出个体的局部索引列表\n"
    "                  (元素为numpy.int32)，来源相同的子种群共享同一个列表对象。\n"
    "\n"
    "    FromPlaces  : array - 一维的int32类型Numpy ndarray，第k个元素是子种群k的迁入个体\n"
    "                  所来自的子种群。\n"
    "\n"
    "    Indices     : list - Separate为False时的输出，第k个元素是子种群k的迁入个体的全局索引\n"
    "                  与其留下个体的全局索引依次连接而成的列表(元素为int)。\n"
    "\n"
    "示例:\n"
    "    PopSizes = [3, 2, 4]，MIGR = 0.5，Structure = 2，Select = 0，Replacement = 0：\n"
    "    各子种群的MigNum为1, 1, 2，FromPlaces为[2, 0, 1]。若迁出个体的位置依次为[2]、[0]和\n"
    "    [3, 1]，则Aborigines = [[0, 1], [1], [0, 2]]，Foreigners = [[3, 1], [2], [0]]；\n"
    "    Separate为False时Indices = [[8, 6, 0, 1], [2, 4], [3, 5, 7]]。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(migrate, migrate_doc, exec_numpy)
