// What the binary/Gray front ends share: the texts several of them use, the FieldD usage
// paragraph, and the steps of their checks (Parallel and the population matrix, the 8 x Nvar
// FieldD, its rows as private typed arrays, the code lengths, the population as it is after
// the last conversion).
#pragma once
#include "support/orvalin.hpp"
#include "_family_bitcommon.hpp"

#include <cstdint>

#define ORV_TEXT_CHROM_DIMS                      \
    "Chrom must be a matrix with 2 dimensions. " \
    "(染色体矩阵Chrom必须是二维的Numpy ndarray类型矩阵。)"
#define ORV_TEXT_FIELDD_ROWS "FieldD must have 8 rows. (FieldD必须有8行。)"
#define ORV_TEXT_FIELDD_AGREE                            \
    "Data in FieldD must agree with chromosome length. " \
    "(区域描述器的第一行的数之和必须等于染色体长度。)"
#define ORV_TEXT_FIELDD_LENGTH                                               \
    "The elements of the first row of FieldD should not be bigger than 31. " \
    "(FieldD的第一行的元素不能超过31。)"

// The FieldD paragraph of the encoder's and the decoder's usage texts.
#define ORV_DOC_FIELDD                                                            \
    "    FieldD   : array - 译码矩阵，共8行，每一列对应一个决策变量:\n"           \
    "               [lens;      每个变量的编码长度(基因个数)，不超过31\n"         \
    "                lb;        每个变量的下界\n"                                 \
    "                ub;        每个变量的上界\n"                                 \
    "                codes;     编码方式，0表示标准二进制编码，非0表示格雷编码\n" \
    "                scales;    无用参数，将在以后的版本中移除\n"                 \
    "                lbin;      是否包含下界，1包含，0不包含\n"                   \
    "                ubin;      是否包含上界，1包含，0不包含\n"                   \
    "                varTypes]  变量类型，0表示连续变量，非0表示离散变量\n"

namespace decoding {

// A decoder's messages, filled by its module from its own list.
struct Messages {
    const char* parallel;
    const char* dims;  // Chrom is not a matrix
    const char* rows;
    const char* agree;
    const char* length;
};

// FieldD as an array of its own dtype, made C-contiguous where it is not; it must be the 2-D
// matrix of `rows` x Nvar that its shape announced.
inline orv::Array field_matrix(PyObject* FieldD, int64_t rows, int64_t Nvar, const char* msg_rows) {
    PyObject* a = PyArray_FromAny(FieldD, nullptr, 0, 0, NPY_ARRAY_C_CONTIGUOUS, nullptr);
    if (!a) orv::throw_py();
    orv::Array m(a);
    if (m.ndim() != 2 || m.dim(0) != rows || m.dim(1) != Nvar) orv::fail(msg_rows);
    return m;
}

// Row r of FieldD (as FieldD indexes it) as a private array of T, one entry per variable:
// a row of any other length fails with msg_rows.
template <class T>
orv::View<T> field_row(const orv::Array& FieldD, Py_ssize_t r, int64_t Nvar, const char* msg_rows) {
    orv::Ref row = orv::hold(orv::own(PySequence_GetItem(FieldD.get(), r)));
    orv::View<T> v = orv::take_copy<T>(row.get());
    if (v.size() != Nvar) orv::fail(msg_rows);
    return v;
}

// The rows of FieldD a module reads, taken in row order: lens and codes as int32, the bounds
// as B (double, or int32 for integer-only decoding), the flags and the kinds where the module
// reads them. Row 4 is never read.
template <class B>
struct Rows {
    orv::View<int32_t> lens;
    orv::View<B> lbs, ubs;
    orv::View<int32_t> codes, lbins, ubins, varTypes;
};
template <class B>
Rows<B> field_rows(const orv::Array& FieldD, int64_t Nvar, bool flags, bool kinds,
                   const char* msg_rows) {
    Rows<B> r;
    r.lens = field_row<int32_t>(FieldD, 0, Nvar, msg_rows);
    r.lbs = field_row<B>(FieldD, 1, Nvar, msg_rows);
    r.ubs = field_row<B>(FieldD, 2, Nvar, msg_rows);
    r.codes = field_row<int32_t>(FieldD, 3, Nvar, msg_rows);
    if (flags) {
        r.lbins = field_row<int32_t>(FieldD, 5, Nvar, msg_rows);
        r.ubins = field_row<int32_t>(FieldD, 6, Nvar, msg_rows);
    }
    if (kinds) r.varTypes = field_row<int32_t>(FieldD, 7, Nvar, msg_rows);
    return r;
}

// The sum of the code lengths.
inline int64_t length_sum(const orv::View<int32_t>& lens) {
    const int32_t* L = lens.data();
    int64_t sum = 0;
    for (int64_t j = 0; j < lens.size(); ++j) sum += L[j];
    return sum;
}

// The chromosome length the code lengths add up to; the host's "value too large to convert to
// int" beyond 32 bits.
inline int64_t chromosome_length(const orv::View<int32_t>& lens) {
    return orv::c_int(length_sum(lens));
}

// The encoder's length check: no code length above 31 and none negative (one message for
// both), since a negative length would leave its segments short of the chromosome.
inline void check_length_range(const orv::View<int32_t>& lens, const char* msg_length) {
    if (bitcommon::checkLen(lens.data(), lens.size()) ||
        bitcommon::negative_len(lens.data(), lens.size()))
        orv::fail(msg_length);
}

// The checked arguments of a decoder.
struct Decoding {
    orv::Mode mode;
    int64_t Lind, Nvar;        // Chrom's columns and FieldD's, as their shapes said
    orv::View<int32_t> Chrom;  // Nind x Lind when taken; see check_chrom
    orv::Array FieldD;         // 8 x Nvar, C-contiguous, its own dtype
};

// The decoders' checks and conversions up to the rows of FieldD: Parallel, the extents of Chrom
// and FieldD, 8 rows, Chrom as C-contiguous int32, FieldD C-contiguous.
inline Decoding decode_front(PyObject* Chrom, PyObject* FieldD, PyObject* Parallel,
                             const Messages& m) {
    Decoding d;
    d.mode = orv::parallel_mode(Parallel, m.parallel);
    const int Nind = orv::shape_at_int(Chrom, 0);
    d.Lind = orv::shape_at_int(Chrom, 1);
    if (orv::shape_len(Chrom) != 2) orv::fail(m.dims);
    const int rows = orv::shape_at_int(FieldD, 0);
    d.Nvar = orv::shape_at_int(FieldD, 1);
    if (rows != 8) orv::fail(m.rows);
    d.Chrom = orv::take<int32_t>(Chrom, {Nind, d.Lind}, m.dims);
    d.FieldD = field_matrix(FieldD, 8, d.Nvar, m.rows);
    return d;
}

// The lengths must fill the chromosome exactly (sum of the int32 lengths against Lind), none
// above 31. A negative length passes: it takes no genes, and the kernels read nothing past a
// row's end.
inline void check_lengths(const orv::View<int32_t>& lens, const Decoding& d, const Messages& m) {
    if (length_sum(lens) != d.Lind) orv::fail(m.agree);
    if (bitcommon::checkLen(lens.data(), lens.size())) orv::fail(m.length);
}

// Chrom as it is after the last conversion (which may have run Python code that resized it):
// still a matrix whose Lind columns the code lengths fill. Its rows are read as they are now.
inline void check_chrom(const Decoding& d, const Messages& m) {
    if (d.Chrom.ndim() != 2) orv::fail(m.dims);
    if (!d.Chrom.has({orv::kAny, d.Lind})) orv::fail(m.agree);
}

}  // namespace decoding
