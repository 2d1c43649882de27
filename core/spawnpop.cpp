// spawnpop: creates a population by Encoding through spawnbits, spawnmixed or spawnorders.
#include "support/orvalin.hpp"

using namespace orv;

static const char* const msg_parallel =
    "error in spawnpop: Parallel must be None, True or False. "
    "(传入参数Parallel必须是None,True或者False。)";
static const char* const msg_nind =
    "error in spawnpop: Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)";
static const char* const msg_encoding =
    "error in spawnpop: Encoding must be BG,RIorP. (种群染色体编码方式必须为BG,RI或P。)";

namespace {

// A name among the module's globals (NameError when it is gone).
PyObject* global(PyObject* module, const char* name) {
    PyObject* v = PyDict_GetItemString(PyModule_GetDict(module), name);
    if (!v) {
        PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
        throw_py();
    }
    return v;
}

// creator(Nind, Field, Parallel)
PyObject* call(PyObject* module, const char* creator, PyObject* Nind, PyObject* Field,
               PyObject* Parallel) {
    Ref f = Ref::borrow(global(module, creator));
    return own(PyObject_CallFunctionObjArgs(f.get(), Nind, Field, Parallel, nullptr)).release();
}

}  // namespace

static PyObject* spawnpop(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *Nind, *Field, *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "Nind", "Field", "Parallel", nullptr};
    parse(args, kwargs, "OOO|O:spawnpop", names, &Encoding, &Nind, &Field, &Parallel);

    Parallel = parallel_flag(Parallel, msg_parallel) ? Py_True : Py_False;
    if (!is_positive_int(Nind)) fail(msg_nind);

    if (equals(Encoding, "BG")) {
        Ref key = own(Py_BuildValue("(iN)", 0, PySlice_New(nullptr, nullptr, nullptr)));
        Ref row = own(PyObject_GetItem(Field, key.get()));
        Ref sum = own(PyObject_CallMethod(global(module, "np"), "sum", "O", row.get()));
        Ref Lind = own(PyNumber_Long(sum.get()));
        return call(module, "spawnbits", Nind, Lind.get(), Parallel);
    }
    if (equals(Encoding, "RI")) return call(module, "spawnmixed", Nind, Field, Parallel);
    if (equals(Encoding, "P")) return call(module, "spawnorders", Nind, Field, Parallel);
    fail(msg_encoding);
}

PyDoc_STRVAR(
    spawnpop_doc,
    "spawnpop : function - 种群染色体矩阵创建函数\n"
    "\n"
    "描述:\n"
    "    该函数根据编码方式调用相应的种群创建函数，创建种群染色体矩阵：\n"
    "    Encoding为'BG'时调用spawnbits，为'RI'时调用spawnmixed，为'P'时调用spawnorders。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnpop(Encoding, Nind, Field)\n"
    "    Chrom = spawnpop(Encoding, Nind, Field, Parallel)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str - 染色体编码方式，\n"
    "               'BG':二进制/格雷编码；\n"
    "               'RI':实整数编码，即实数和整数的混合编码；\n"
    "               'P':排列编码。\n"
    "\n"
    "    Nind     : int - 种群规模，必须大于0。\n"
    "\n"
    "    Field    : array - 译码矩阵，'BG'编码时为FieldD(只读取其第一行各变量的编码长度，\n"
    "               染色体长度为它们之和)，'RI'和'P'编码时为FieldDR。\n"
    "\n"
    "    Parallel : bool - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
    "               'BG'编码时不起作用。\n"
    "\n"
    "输出参数:\n"
    "    Chrom    : array - 种群染色体矩阵，由所调用的种群创建函数返回。\n"
    "\n"
    "Core version: 2.7");

// import numpy as np; from orvalin.core.<name> import <name>, for the three creators in order
static int spawnpop_exec(PyObject* module) {
    if (!import_as(module, "numpy", "np")) return -1;
    for (const char* name : {"spawnbits", "spawnmixed", "spawnorders"})
        if (import_operator(module, name) < 0) return -1;
    return 0;
}

ORV_SINGLE_MODULE(spawnpop, spawnpop_doc, spawnpop_exec)
