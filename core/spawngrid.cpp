// spawngrid: reference points on a regular grid in the unit hypercube.
#include "support/orvalin.hpp"
#include "_spawngrid.hpp"

using namespace orv;

static const char* const msg_NUM =
    ORV_MSG(spawngrid, "The NUM is too small to build a grid. "
        "(期望得到的点集大小NUM太小以至于无法生成一个完整的网格点集。)");

namespace {

// numpy.<name>(*args, **kwargs), looked up on the module as it is now.
Ref np_call(const char* name, PyObject* args, PyObject* kwargs = nullptr) {
    Ref np = numpy();
    Ref fn = own(PyObject_GetAttrString(np.get(), name));
    return own(PyObject_Call(fn.get(), args, kwargs));
}

}  // namespace

static PyObject* spawngrid(PyObject* args, PyObject* kwargs) {
    PyObject *Dim, *NUM;
    static const char* const names[] = {"Dim", "NUM", nullptr};
    parse(args, kwargs, "OO:spawngrid", names, &Dim, &NUM);

    // n = int(NUM ** (1 / Dim)), with the host's division, power and truncation
    Ref one = py_int(1);
    Ref exponent = own(PyNumber_TrueDivide(one.get(), Dim));
    Ref root = own(PyNumber_Power(NUM, exponent.get(), Py_None));
    Ref n = own(PyNumber_Long(root.get()));
    Ref two = py_int(2);
    if (rich_compare(n.get(), two.get(), Py_LT)) fail(msg_NUM);

    Ref lins = np_call("linspace", own(Py_BuildValue("(iiO)", 0, 1, n.get())).get());

    // one axis per element of range(Dim)
    Ref axes = own(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyRange_Type), Dim));
    Ref Xis = own(PyList_New(0));
    {
        Ref it = own(PyObject_GetIter(axes.get()));
        while (Ref item = Ref(PyIter_Next(it.get())))
            check_status(PyList_Append(Xis.get(), lins.get()));
        if (PyErr_Occurred()) throw_py();
    }
    const Py_ssize_t count = PyList_GET_SIZE(Xis.get());

    // NumPy's Cartesian meshgrid of the axes, as views: it refuses what it cannot index (too
    // many dimensions) before anything is copied; the grid itself is filled below
    {
        Ref axesTuple = own(PyList_AsTuple(Xis.get()));
        Ref noCopy = own(Py_BuildValue("{s:O}", "copy", Py_False));
        np_call("meshgrid", axesTuple.get(), noCopy.get());
    }

    Ref n_power_Dim = own(PyNumber_Long(own(PyNumber_Power(n.get(), Dim, Py_None)).get()));
    // an empty start of n ** Dim rows, with NumPy's errors for a shape it cannot make
    Ref empty = np_call("zeros", own(Py_BuildValue("((Oi))", n_power_Dim.get(), 0)).get());
    const npy_intp rows = PyArray_DIM(reinterpret_cast<PyArrayObject*>(empty.get()), 0);

    PyObject* Point = empty.get();
    View<double> grid;
    if (count > 0) {
        // every column holds n ** count values (a Dim whose power is not exact disagrees)
        Ref size = own(PyNumber_Power(n.get(), py_int(count).get(), Py_None));
        if (!rich_compare(size.get(), n_power_Dim.get(), Py_EQ)) {
            PyErr_Format(PyExc_ValueError, "cannot reshape array of size %S into shape (%S,1)",
                         size.get(), n_power_Dim.get());
            throw_py();
        }
        grid = result<double>({rows, count});
        const View<double> values = take<double>(lins.get());
        Status status;
        spawngrid_k::_spawngrid(values.data(), values.size(), grid.dim(1), grid.dim(0),
                                grid.data(), status);
        raise_if_failed(status);
        Point = grid.get();
    }

    Ref Sizes = py_int(PyArray_DIM(reinterpret_cast<PyArrayObject*>(Point), 0));
    return own(PyTuple_Pack(2, Point, Sizes.get())).release();
}

PyDoc_STRVAR(
    spawngrid_doc,
    "spawngrid : function - 网格点集生成函数\n"
    "\n"
    "描述:\n"
    "    该函数在单位超立方体[0, 1]^Dim中生成规则网格上的点集，可用作参考点。\n"
    "    每一维取n个等间距的值(包括0和1两端)，所有组合构成n^Dim个点，\n"
    "    其中n = floor(NUM^(1/Dim))，即每一维的点数为NUM开Dim次方后向下取整。\n"
    "    因此得到的点数为floor(NUM^(1/Dim))^Dim，可能少于期望的点数NUM。\n"
    "\n"
    "语法:\n"
    "    Point, Sizes = spawngrid(Dim, NUM)\n"
    "\n"
    "输入参数:\n"
    "    Dim   : int - 维数，即点集矩阵的列数。\n"
    "\n"
    "    NUM   : int - 期望得到的点集大小。\n"
    "\n"
    "输出参数:\n"
    "    Point : array - 网格点集矩阵(float64)，每一行是一个点，共Sizes行、Dim列。\n"
    "\n"
    "    Sizes : int - 实际得到的点的个数，即Point的行数。\n"
    "\n"
    "注意:\n"
    "    1.NUM^(1/Dim)按双精度浮点数计算，有些恰好是整数次幂的NUM会少得一个值，\n"
    "      例如Dim为3、NUM为64时每一维只有3个值，共27个点。\n"
    "    2.每一维的点数不足2时会抛出异常。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawngrid, spawngrid_doc, exec_numpy)
