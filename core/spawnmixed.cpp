// spawnmixed: a random real/integer ("RI") population from the bounds and kinds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnmixed.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(spawnmixed, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnmixed, ORV_TEXT_NIND);
static const char* const msg_FieldDR = ORV_MSG(spawnmixed, ORV_TEXT_FIELDDR);

static PyObject* spawnmixed(PyObject* args, PyObject* kwargs) {
    PyObject *Nind, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:spawnmixed", names, &Nind, &FieldDR, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const Shape2 shape = creation::shape(FieldDR);
    if (!is_positive_int(Nind)) fail(msg_Nind);
    if (shape.rows != 3) fail(msg_FieldDR);

    const uint32_t randDelta = draw_randDelta();

    Ref field = creation::c_contiguous(FieldDR);
    View<double> lbs = creation::row<double>(field.get(), 0);
    View<double> ubs = creation::row<double>(field.get(), 1);
    View<int32_t> varTypes = creation::row<int32_t>(field.get(), 2);
    // rows that do not hold an entry per column (an array-like whose shape misreports)
    if (lbs.size() != shape.cols || ubs.size() != shape.cols || varTypes.size() != shape.cols)
        fail(msg_FieldDR);

    View<double> Chrom = creation::new_chrom<double>(Nind, shape.cols, msg_FieldDR);
    creation::check_int_sizes(Nind, shape.cols);
    // the rows hold an entry per column of Chrom
    const npy_intp Lind = Chrom.dim(1);
    if (lbs.size() != Lind || ubs.size() != Lind || varTypes.size() != Lind) fail(msg_FieldDR);

    Status status;
    spawnmixed_k::_spawnmixed(Chrom.data(), Chrom.dim(0), Lind, lbs.data(), ubs.data(),
                              varTypes.data(), randDelta, mode, status);
    raise_if_failed(status);
    return integer_switch(std::move(Chrom), varTypes);
}

PyDoc_STRVAR(
    spawnmixed_doc,
    "spawnmixed : function - 创建实整数混合编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个实整数混合编码的种群染色体矩阵，是spawnreals和spawnints的混合版本：\n"
    "    varTypes为0的变量取实数值，为1的变量取整数值。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnmixed(Nind, FieldDR)\n"
    "    Chrom = spawnmixed(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_NIND "\n" ORV_DOC_FIELDDR "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom  : array - 种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "             "
    "当所有变量都是离散型(varTypes没有0)时返回int32类型的矩阵，否则返回float64类型的矩阵。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnmixed, spawnmixed_doc, exec_numpy)
