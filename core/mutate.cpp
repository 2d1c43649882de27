// mutate: calls a mutation operator by its name, with the caller's arguments slot for slot.
#include "support/orvalin.hpp"
#include "front/dispatchers.hpp"

using namespace orv;

// The ten mutation operators, in the order the module body imports them.
static constexpr const char* kMutations[] = {"breedjolt", "bitjolt",   "diffjolt",  "belljolt",
                                             "flipjolt",  "shovejolt", "curvejolt", "orderjolt",
                                             "tradejolt", "flatjolt"};

// At module exec, exec_importing is handed all ten names in kMutations. The lookup below later
// resolves MUT_F against this same module.
static int mutate_exec(PyObject* module) {
    return dispatchers::exec_importing(module, kMutations);
}

// MUT_F, Encoding and OldChrom are required. The six optional slots are forwarded positionally
// whether given or not, so the operator always receives eight positional arguments. Example:
// mutate('diffjolt', 'RI', X, FieldDR) calls what 'diffjolt' names with ('RI', X, FieldDR, None,
// None, None, None, None).
static PyObject* mutate(PyObject* module, PyObject* args, PyObject* kwargs) {
    PyObject *MUT_F, *Encoding, *OldChrom;
    // Every slot starts at Py_None, so an omitted params keeps that value and reaches the operator
    // as None rather than as a missing argument.
    PyObject* params[6] = {Py_None, Py_None, Py_None, Py_None, Py_None, Py_None};
    static const char* const names[] = {"MUT_F",   "Encoding", "OldChrom", "params2", "params3",
                                        "params4", "params5",  "params6",  "params7", nullptr};
    parse(args, kwargs, "OOO|OOOOOO:mutate", names, &MUT_F, &Encoding, &OldChrom, &params[0],
          &params[1], &params[2], &params[3], &params[4], &params[5]);

    // Nind, Lind = OldChrom.shape: a population of two dimensions, before the name is read
    dispatchers::unpack_shape(OldChrom);
    // The operator is fetched from this module by the name in MUT_F, and mutting holds that
    // reference for the length of the call.
    Ref mutting = dispatchers::lookup(module, MUT_F);
    // The operator's return value is handed back unchanged as the reference released from own;
    // nothing here inspects, converts or copies it.
    return own(PyObject_CallFunctionObjArgs(mutting.get(), Encoding, OldChrom, params[0],
                                            params[1], params[2], params[3], params[4],
                                            params[5], nullptr))
        .release();
}

PyDoc_STRVAR(
    mutate_doc,
    "mutate : function - 高级变异函数\n"
    "\n"
    "描述:\n"
    "    按名称调用低级变异函数，对种群染色体矩阵进行变异，返回新的种群染色体矩阵。\n"
    "    低级变异函数以8个位置参数被调用: Encoding, OldChrom, params2, ..., params7，\n"
    "    缺省的参数以None传入(例如diffjolt的F为None时每个子代随机取缩放因子)。\n"
    "\n"
    "语法:\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5, params6)\n"
    "    NewChrom = mutate(MUT_F, Encoding, OldChrom, params2, params3, params4, params5, params6,\n"
    "                      params7)\n"
    "\n"
    "输入参数:\n"
    "    MUT_F    : str - 低级变异函数的名称，可以是:\n"
    "               'diffjolt'(差分变异), 'flatjolt'(均匀变异), 'breedjolt'(育种者变异),\n"
    "               'belljolt'(高斯变异), 'curvejolt'(多项式变异), 'flipjolt'(染色体片段逆转变异),\n"
    "               'shovejolt'(染色体片段移位变异), 'tradejolt'(染色体两点互换变异),\n"
    "               'orderjolt'(排列编码变异), 'bitjolt'(二进制染色体的位翻转变异)。\n"
    "\n"
    "    Encoding : str - 染色体编码方式，'BG'(二进制/格雷编码)，'RI'(实整数编码)或'P'(排列编码)。\n"
    "\n"
    "    OldChrom : array - 待变异的种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n"
    "\n"
    "    params2 ~ params7 : (可选参数)依次传给低级变异函数的第3至第8个参数，\n"
    "               含义由低级变异函数决定(例如params2一般为译码矩阵FieldDR)。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 低级变异函数返回的新种群染色体矩阵，原样返回。\n"
    "\n"
    "Core version: 2.7");

// The exec step is mutate_exec, which imports the operators, not the exec_numpy used by the
// single-operator modules.
ORV_SINGLE_MODULE(mutate, mutate_doc, mutate_exec)
