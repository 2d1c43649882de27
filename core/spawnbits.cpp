// spawnbits: a random binary/Gray ("BG") population of 0/1 genes from NumPy's generator.
#include "support/orvalin.hpp"

using namespace orv;

static const char* const msg_Nind =
    ORV_MSG(spawnbits, "Nind must be a int number > 0. (种群个体数Nind必须是大于0的int类型数。)");
static const char* const msg_Lind =
    ORV_MSG(spawnbits, "Lind must be a int number > 0. (染色体长度Lind必须是大于0的int类型数。)");

// Both sizes must pass is_positive_int, then NumPy's randint draws every gene from {0, 1}; NumPy's
// array is returned as it is.
static PyObject* spawnbits(PyObject* args, PyObject* kwargs) {
    PyObject *Nind, *Lind, *params2 = Py_None;
    static const char* const names[] = {"Nind", "Lind", "params2", nullptr};
    parse(args, kwargs, "OO|O:spawnbits", names, &Nind, &Lind, &params2);

    // Nind is checked before Lind, so two bad sizes report Nind's message.
    if (!is_positive_int(Nind)) fail(msg_Nind);
    if (!is_positive_int(Lind)) fail(msg_Lind);
    // randint is fetched from NumPy's generator only after both checks pass.
    Ref randint = numpy_randint();
    // randint(2, size=(Nind, Lind)), the sizes as the caller gave them: NumPy answers for what
    // it refuses (True, say)
    Ref high = py_int(2);
    // The size tuple holds the caller's own objects, not converted integers.
    Ref size = own(PyTuple_Pack(2, Nind, Lind));
    Ref kwnames = own(Py_BuildValue("(s)", "size"));
    PyObject* const call[] = {high.get(), size.get()};
    // One positional argument, high = 2, is followed by the value for the single keyword name
    // size, as vectorcall lays them out with kwnames.
    return own(PyObject_Vectorcall(randint.get(), call, 1, kwnames.get())).release();
}

PyDoc_STRVAR(
    spawnbits_doc,
    "spawnbits : function - 创建二进制/格雷编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个元素为0或1的种群染色体矩阵，每个基因独立地以相同的概率取0或1。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnbits(Nind, Lind)\n"
    "    Chrom = spawnbits(Nind, Lind, params2)\n"
    "\n"
    "输入参数:\n"
    "    Nind    : int - 种群规模，即种群的个体数。\n"
    "\n"
    "    Lind    : int - 染色体长度，即每条染色体的基因个数。\n"
    "\n"
    "    params2 : 无用参数，该函数不使用它。它只是为了让spawnbits能够像其他种群创建函数\n"
    "              (spawnmixed, spawnorders)那样以三个参数调用，那些函数的第三个参数是Parallel。\n"
    "\n"
    "输出参数:\n"
    "    Chrom   : array - 由0和1组成的种群染色体矩阵，共Nind行Lind列。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnbits, spawnbits_doc, exec_numpy)
