// spawnpop: creates a population by Encoding through spawnbits, spawnmixed or spawnorders.
#include "support/orvalin.hpp"
#include "front/creation.hpp"

using namespace orv;

// Each message carries this function's name; parallel_mode, the Nind check and the Encoding
// dispatch below each raise their own message for the argument they reject.
static const char* const msg_Parallel = ORV_MSG(spawnpop, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnpop, ORV_TEXT_NIND);
static const char* const msg_Encoding =
    ORV_MSG(spawnpop, "Encoding must be BG,RIorP. (种群染色体编码方式必须为BG,RI或P。)");

namespace {

// creator(Nind, Field, Parallel), the creator as the module's globals bind it now
PyObject* call(PyObject* module, const char* creator, PyObject* Nind, PyObject* Field,
               PyObject* Parallel) {
    // The creator is looked up by name in the module's globals on every call, so whatever
    // spawnpop_exec imported, or anything later bound to that name, is what runs.
    Ref f = module_global(module, creator);
    // Parallel goes to the creator as its third positional argument, and the creator's return
    // value is handed straight back as spawnpop's result.
    return own(PyObject_CallFunctionObjArgs(f.get(), Nind, Field, Parallel, nullptr)).release();
}

// int(numpy.sum(FieldD[0, :])): the chromosome length, the sum of the code lengths
Ref code_length(PyObject* FieldD) {
    // The key is the tuple (0, slice(None)), that is FieldD[0, :]; the "N" format steals the new
    // slice reference.
    Ref key = own(Py_BuildValue("(iN)", 0, PySlice_New(nullptr, nullptr, nullptr)));
    Ref row = own(PyObject_GetItem(FieldD, key.get()));
    Ref np = numpy();
    // numpy.sum gives a NumPy scalar, and PyNumber_Long turns it into a host int. For example, a
    // first row [3, 5, 4] sums to 12, so Lind is 12.
    Ref sum = own(PyObject_CallMethod(np.get(), "sum", "O", row.get()));
    return own(PyNumber_Long(sum.get()));
}

}  // namespace

static PyObject* spawnpop(PyObject* module, PyObject* args, PyObject* kwargs) {
    // Parallel defaults to a borrowed Py_False, so no reference is held or released for it.
    PyObject *Encoding, *Nind, *Field, *Parallel = Py_False;
    static const char* const names[] = {"Encoding", "Nind", "Field", "Parallel", nullptr};
    parse(args, kwargs, "OOO|O:spawnpop", names, &Encoding, &Nind, &Field, &Parallel);

    // Parallel is reduced to Py_True or Py_False, so each creator gets a plain bool whatever
    // truthy value was passed.
    Parallel = parallel_mode(Parallel, msg_Parallel) == Mode::parallel ? Py_True : Py_False;
    // Nind is checked before Encoding, so a bad Nind is reported even when Encoding is also wrong.
    if (!is_positive_int(Nind)) fail(msg_Nind);

    // For binary and Gray codes the creator gets the chromosome length instead of Field.
    if (equals(Encoding, "BG")) {
        Ref Lind = code_length(Field);
        return call(module, "spawnbits", Nind, Lind.get(), Parallel);
    }
    // For RI and P encodings, Field is passed on unchanged, to be read as FieldDR.
    if (equals(Encoding, "RI")) return call(module, "spawnmixed", Nind, Field, Parallel);
    if (equals(Encoding, "P")) return call(module, "spawnorders", Nind, Field, Parallel);
    // Any Encoding other than these three strings ends here with msg_Encoding.
    fail(msg_Encoding);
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
    "\n" ORV_DOC_PARALLEL
    "               'BG'编码时不起作用。\n"
    "\n"
    "输出参数:\n"
    "    Chrom    : array - 种群染色体矩阵，由所调用的种群创建函数返回。\n"
    "\n"
    "Core version: 2.7");

// import numpy as np (and NumPy's array API); from orvalin.core.<name> import <name>, for the
// three creators in order
static int spawnpop_exec(PyObject* module) {
    // NumPy is set up first because code_length calls numpy.sum.
    if (exec_numpy(module) < 0) return -1;
    // The creators are bound into the module's globals in this order, which is where call() finds
    // them; the first import that fails makes module initialisation fail with -1.
    for (const char* name : {"spawnbits", "spawnmixed", "spawnorders"})
        if (import_operator(module, name) < 0) return -1;
    return 0;
}

ORV_SINGLE_MODULE(spawnpop, spawnpop_doc, spawnpop_exec)
