// bestclone: elite copy selection, Nsel copies of the index of the fittest individual.
#include "front/selection.hpp"

#include <cmath>

using namespace orv;

static const char* const msg_FitnV_int = ORV_MSG(bestclone, ORV_TEXT_FITNV_INT);
static const char* const msg_FitnV_shape = ORV_MSG(bestclone, ORV_TEXT_FITNV_SHAPE);
static const char* const msg_FitnV_type = ORV_MSG(bestclone, ORV_TEXT_FITNV_TYPE);
static const char* const msg_Nsel = ORV_MSG(bestclone, ORV_TEXT_NSEL);

static const selection::FitnVMessages msgs_FitnV = {msg_FitnV_int, msg_FitnV_shape,
                                                    msg_FitnV_type};

// np.tile(best, Nsel) for the index `best` (a NumPy integer scalar there), built as tile builds
// it: a one-entry array, repeated Nsel times along a first axis (NumPy's repeat converts Nsel
// and reports a size it cannot hold) unless Nsel is 1, then reshaped to (Nsel,), a view.
static PyObject* tile(npy_intp best, PyObject* Nsel, int64_t count) {
    npy_intp one[2] = {1, 1};
    Array c(own(PyArray_SimpleNew(count == 1 ? 0 : 2, one, NPY_INTP)).release());
    *static_cast<npy_intp*>(PyArray_DATA(c.arr())) = best;
    if (count != 1)
        c = Array(own(PyArray_Repeat(c.arr(), Nsel, 0)).release());
    npy_intp n = count == 1 ? 1 : c.dim(0);
    PyArray_Dims shape = {&n, 1};
    return own(PyArray_Newshape(c.arr(), &shape, NPY_CORDER)).release();
}

static PyObject* bestclone(PyObject* args, PyObject* kwargs) {
    PyObject *FitnV_N, *Nsel, *params2 = Py_None, *params3 = Py_None;
    static const char* const names[] = {"FitnV_N", "Nsel", "params2", "params3", nullptr};
    parse(args, kwargs, "OO|OO:bestclone", names, &FitnV_N, &Nsel, &params2, &params3);

    selection::population(FitnV_N, msgs_FitnV);
    const Ref column = selection::fitness_column(FitnV_N);
    const int64_t count = selection::nsel(Nsel, msg_Nsel);

    // np.tile(np.argmax(FitnV), Nsel): the first row of largest value (a NaN counts as largest)
    const selection::Column f = selection::float64_column(column.get());
    if (!f || f.rows == 0) {
        // NumPy's own functions: a subclass's methods, other dtypes, an empty column's error
        Ref np = numpy();
        const Ref held = hold_objects(column);  // an element may resize its own array
        Ref best = own(PyObject_CallMethod(np.get(), "argmax", "(O)", held.get()));
        return own(PyObject_CallMethod(np.get(), "tile", "(OO)", best.get(), Nsel)).release();
    }
    npy_intp best = 0;
    double top = f[0];
    for (npy_intp i = 1; i < f.rows && !std::isnan(top); ++i)
        if (!(f[i] <= top)) top = f[i], best = i;  // a larger value, or the first NaN
    return tile(best, Nsel, count);
}

PyDoc_STRVAR(bestclone_doc,
             "bestclone : function - 精英复制选择(Elite copy selection)\n"
             "\n"
             "描述:\n"
             "    选出适应度最大的个体，并把它的索引复制Nsel份。\n"
             "    若有多个个体的适应度同为最大，取排在最前面的一个。\n"
             "    例如种群有5个个体，其中索引为1的个体适应度最大，选择3个个体时返回[1, 1, 1]。\n"
             "\n"
             "语法:\n"
             "    NewChrIx = bestclone(FitnV_N, Nsel)\n"
             "    NewChrIx = bestclone(FitnV_N, Nsel, params2)\n"
             "    NewChrIx = bestclone(FitnV_N, Nsel, params2, params3)\n"
             "\n"
             "输入参数:\n"
             "    FitnV_N  : array - 种群的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n"
             "               int  - 或者为种群个体数N，此时视为N个适应度均为1的个体。\n"
             "\n"
             "    Nsel     : int - 要选择的个体数目，可以大于父代个体数。\n"
             "\n"
             "    params2, params3 : 无用参数，仅用于与其他选择算子保持一致的调用格式。\n"
             "\n"
             "输出参数:\n"
             "    NewChrIx : array - 被选中的个体在种群中的索引(一维数组)。\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(bestclone, bestclone_doc, exec_numpy)
