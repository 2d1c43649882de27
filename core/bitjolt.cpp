// bitjolt: bit-flip mutation of binary/Gray populations.
#include "support/orvalin.hpp"
#include "front/rearrange.hpp"
#include "_bitjolt.hpp"

#include <cstdint>

using namespace orv;

static const char* const msg_Encoding =
    ORV_MSG(bitjolt, "Encoding must be BG. (染色体编码必须是二进制/格雷编码。)");
static const char* const msg_Parallel = ORV_MSG(bitjolt, ORV_TEXT_PARALLEL);
static const char* const msg_OldChrom = ORV_MSG(bitjolt, ORV_TEXT_OLDCHROM_2D);
static const char* const msg_Pm_range = ORV_MSG(bitjolt, ORV_TEXT_PM_VALUE);
static const char* const msg_Pm_ndim = ORV_MSG(bitjolt, ORV_TEXT_PM_VECTOR);
static const char* const msg_Pm_len = ORV_MSG(bitjolt, ORV_TEXT_PM_LENGTH);
static const char* const msg_Pm_elements = ORV_MSG(bitjolt, ORV_TEXT_PM_ELEMENTS);
static const char* const msg_Pm_type = ORV_MSG(bitjolt, ORV_TEXT_PM_TYPE);

namespace {

// Lind copies of one probability.
View<double> filled(npy_intp Lind, double p) {
    // Allocated by result, then every entry is set to p; this serves the None and scalar forms of
    // Pm.
    View<double> v = result<double>({Lind});
    double* d = v.data();
    for (npy_intp j = 0; j < Lind; ++j) d[j] = p;
    return v;
}

}  // namespace

static PyObject* bitjolt(PyObject* args, PyObject* kwargs) {
    PyObject *Encoding, *OldChrom, *params2 = Py_None, *Pm = Py_None, *Parallel = Py_False,
                                   *params5 = Py_None, *params6 = Py_None, *params7 = Py_None;
    static const char* const names[] = {"Encoding", "OldChrom", "params2", "Pm", "Parallel",
                                        "params5",  "params6",  "params7", nullptr};
    parse(args, kwargs, "OO|OOOOOO:bitjolt", names, &Encoding, &OldChrom, &params2, &Pm,
          &Parallel, &params5, &params6, &params7);

    // Encoding, then Parallel
    if (!equals(Encoding, "BG")) fail(msg_Encoding);
    // Encoding is tested first, so a wrong Encoding is reported even if Parallel is also invalid.
    const Mode mode = parallel_mode(Parallel, msg_Parallel);

    // the shape
    const Shape2Int shape = shape2_int(OldChrom, msg_OldChrom);
    // There is one mutation probability per column, so Pm's length must equal the chromosome
    // length.
    const npy_intp Lind = shape.cols;

    // Pm as Lind probabilities, one per column
    View<double> pm;
    bool from_array = false;
    if (Pm == Py_None) {
        // None gives each column one_per_gene(Lind), which per the docstring is 1 / Lind, for
        // example 0.1 each for Lind 10.
        pm = filled(Lind, mutation::one_per_gene(Lind));
    } else if (PyFloat_Check(Pm) || PyLong_Check(Pm)) {
        // The range test runs on the original int or float, so 0 and 1 pass while -0.1 or 2 fail
        // before any conversion.
        if (below(Pm, 0) || above(Pm, 1)) fail(msg_Pm_range);
        // PyNumber_Float also turns an int such as 1 into 1.0, giving one double for every column.
        Ref f = own(PyNumber_Float(Pm));
        pm = filled(Lind, as_double(f.get()));
    } else if (PyArray_Check(Pm)) {
        auto* a = reinterpret_cast<PyArrayObject*>(Pm);
        // Dimension count and length are checked on the array as passed, before take<double>
        // converts it.
        if (PyArray_NDIM(a) != 1) fail(msg_Pm_ndim);
        if (PyArray_DIM(a, 0) != Lind) fail(msg_Pm_len);
        pm = take<double>(Pm);
        // The length is checked again on the converted view, since the converted view is what the
        // kernel will read.
        if (!pm.has({Lind})) fail(msg_Pm_len);
        // A nonzero result from _checkP rejects the array because an element lies outside [0, 1].
        if (bitjolt_k::_checkP(pm.data(), Lind)) fail(msg_Pm_elements);
        // Only array input needs its elements checked again later; filled values came from an
        // already checked scalar or from one_per_gene.
        from_array = true;
    } else {
        // Any other type, for example a list or a string, ends here.
        fail(msg_Pm_type);
    }

    // the C-contiguous int32 population and the result
    View<int32_t> Chrom = take<int32_t>(OldChrom);
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    // The output is sized from the converted population, and that size is checked again after the
    // seed is drawn.
    View<int32_t> NewChrom = result<int32_t>({Chrom.dim(0), Chrom.dim(1)});

    // the seed
    const uint32_t randDelta = draw_randDelta();

    // the flips. No Python code runs from here on: the sizes and the agreements on the
    // buffers as they are now (converting the population and drawing the seed may have run a
    // caller's code that resized or retyped an argument), the result following the population
    if (Chrom.ndim() != 2) fail(msg_OldChrom);
    const npy_intp Nind = Chrom.dim(0), Lind_now = Chrom.dim(1);
    if (!pm.has({Lind_now})) fail(msg_Pm_len);
    if (from_array && bitjolt_k::_checkP(pm.data(), Lind_now)) fail(msg_Pm_elements);
    // A fresh output is allocated only when the current population's shape no longer matches the
    // earlier one.
    if (!NewChrom.has({Nind, Lind_now})) NewChrom = result<int32_t>({Nind, Lind_now});
    // The flips go into NewChrom, which result allocated; pm is indexed by column, so all genes in
    // one column share one probability.
    bitjolt_k::_bitjolt(Chrom.data(), Nind, Lind_now, NewChrom.data(), pm.data(), randDelta,
                        mode);
    return NewChrom.release();
}

PyDoc_STRVAR(
    bitjolt_doc,
    "bitjolt : function - 二进制/格雷编码染色体的位翻转变异算子(Bit flip mutation)\n"
    "\n"
    "描述:\n"
    "    对二进制/格雷编码的种群进行位翻转变异：每条染色体的每个基因各自独立地以其变异概率\n"
    "    翻转(0变为1，1变为0)。\n"
    "\n"
    "语法:\n"
    "    NewChrom = bitjolt(Encoding, OldChrom)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2, Pm)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2, Pm, Parallel)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2, Pm, Parallel, params5)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2, Pm, Parallel, params5, params6)\n"
    "    NewChrom = bitjolt(Encoding, OldChrom, params2, Pm, Parallel, params5, params6, params7)\n"
    "\n"
    "输入参数:\n"
    "    Encoding : str   - 染色体编码方式，该函数只允许'BG'(二进制/格雷编码)。\n"
    "\n"
    "    OldChrom : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体，\n"
    "                       元素为0或1。\n"
    "\n"
    "    params2  : 无用参数，仅用于与其他变异算子保持一致的调用格式(其他变异算子在此处\n"
    "               传入译码矩阵FieldDR)。\n"
    "\n"
    "    Pm       : float - (可选参数)每个基因发生翻转的概率，在[0, 1]之间，\n"
    "                       缺省或为None时为1 / 染色体长度。\n"
    "               array - 或者为长度等于染色体长度的一维Numpy ndarray，\n"
    "                       各元素依次为每一列基因的变异概率，都必须在[0, 1]之间。\n"
    "\n"
    "    Parallel : bool  - (可选参数)是否并行计算，缺省或为None时为False。\n"
    "\n"
    "    params5  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params6  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "    params7  : 无用参数，仅用于与其他变异算子保持一致的调用格式。\n"
    "\n"
    "输出参数:\n"
    "    NewChrom : array - 变异后的种群染色体矩阵(int32)。\n"
    "\n"
    "注意:\n"
    "    串行时以一个随机种子依次计算所有基因；并行时第i个个体使用自己的随机种子，\n"
    "    因此并行结果与串行结果一般不同，但与线程数无关。\n"
    "\n"
    "Core version: 2.7");

ORV_SINGLE_MODULE(bitjolt, bitjolt_doc, exec_numpy)
