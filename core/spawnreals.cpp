// spawnreals: a random real-valued ("RI") population from the bounds of FieldDR.
#include "support/orvalin.hpp"
#include "front/creation.hpp"
#include "_spawnreals.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(spawnreals, ORV_TEXT_PARALLEL);
static const char* const msg_Nind = ORV_MSG(spawnreals, ORV_TEXT_NIND);
static const char* const msg_FieldDR = ORV_MSG(spawnreals, ORV_TEXT_FIELDDR);

static PyObject* spawnreals(PyObject* args, PyObject* kwargs) {
    PyObject *Nind, *FieldDR, *Parallel = Py_False;
    static const char* const names[] = {"Nind", "FieldDR", "Parallel", nullptr};
    parse(args, kwargs, "OO|O:spawnreals", names, &Nind, &FieldDR, &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const Shape2 shape = creation::shape(FieldDR);
    if (!is_positive_int(Nind)) fail(msg_Nind);
    if (shape.rows != 3) fail(msg_FieldDR);

    const uint32_t randDelta = draw_randDelta();

    Ref field = creation::c_contiguous(FieldDR);
    View<double> lbs = creation::row<double>(field.get(), 0);
    View<double> ubs = creation::row<double>(field.get(), 1);
    // rows that do not hold a bound per column (an array-like whose shape misreports)
    if (lbs.size() != shape.cols || ubs.size() != shape.cols) fail(msg_FieldDR);

    View<double> Chrom = creation::new_chrom<double>(Nind, shape.cols, msg_FieldDR);
    creation::check_int_sizes(Nind, shape.cols);
    // the rows hold a bound per column of Chrom
    if (lbs.size() != Chrom.dim(1) || ubs.size() != Chrom.dim(1)) fail(msg_FieldDR);

    Status status;
    spawnreals_k::_spawnreals(Chrom.data(), Chrom.dim(0), Chrom.dim(1), lbs.data(), ubs.data(),
                              randDelta, mode, status);
    raise_if_failed(status);
    return Chrom.release();
}

PyDoc_STRVAR(
    spawnreals_doc,
    "spawnreals : function - 创建实数值编码的种群染色体矩阵\n"
    "\n"
    "描述:\n"
    "    该函数创建一个元素都是实数的种群染色体矩阵，每个基因在对应变量的范围内均匀随机取实数值。\n"
    "\n"
    "语法:\n"
    "    Chrom = spawnreals(Nind, FieldDR)\n"
    "    Chrom = spawnreals(Nind, FieldDR, Parallel)\n"
    "\n"
    "输入参数:\n" ORV_DOC_NIND "\n" ORV_DOC_FIELDDR
    "               注意：该函数不使用FieldDR的varTypes行，所有变量都按实数处理。\n"
    "\n" ORV_DOC_PARALLEL
    "\n"
    "输出参数:\n"
    "    Chrom  : array - "
    "float64类型的种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(spawnreals, spawnreals_doc, exec_numpy)
