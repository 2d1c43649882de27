// What the binary/Gray modules share: the code-length check, the front end of the three
// decoders, the rows of FieldD, and the code value of one segment of genes.
#pragma once
#include "support/orvalin.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

// 1 as soon as a code length above 31 is met (scanning from the first), else 0.
inline int checkLen(const int32_t* lens, npy_intp Nvar) {
    for (npy_intp i = 0; i < Nvar; ++i)
        if (lens[i] > 31) return 1;
    return 0;
}

namespace bitcommon {

// A negative code length would move segments outside the chromosome.
inline bool negative_len(const int32_t* lens, npy_intp Nvar) {
    for (npy_intp i = 0; i < Nvar; ++i)
        if (lens[i] < 0) return true;
    return false;
}

// 2^L - 1, the largest code of L genes (L in 0..31).
inline int64_t max_code(int32_t L) {
    return (int64_t{1} << L) - 1;
}

// The code value of the L genes at g, first gene most significant; Gray genes are read as the
// running exclusive-or of the segment. Sums wrap in 32 bits, so any gene values are safe.
inline int32_t code_value(const int32_t* g, int32_t L, bool gray) {
    uint32_t v = 0;
    if (!gray) {
        for (int32_t k = 0; k < L; ++k) v = 2 * v + static_cast<uint32_t>(g[k]);
    } else {
        uint32_t c = 0;
        for (int32_t k = 0; k < L; ++k) {
            c += static_cast<uint32_t>(g[k]);
            const int32_t bit = static_cast<int32_t>(c) % 2;  // sign of the running sum
            v = 2 * v + static_cast<uint32_t>(bit);
        }
    }
    return static_cast<int32_t>(v);
}

// Per-variable constants of the real and the integer mapping, built once per call.
//   w       width abs(ub - lb)
//   nums    shift s: 1 where the lower bound is excluded
//   fenmus  real denominator 2^L - ubin - lbin + 1 (exact, up to 2^31 + 1)
//   fenmus1 integer denominator 2^L - 1
struct Scales {
    std::vector<double> w;
    std::vector<int32_t> nums;
    std::vector<int64_t> fenmus, fenmus1;

    Scales(const int32_t* lens, const double* lbs, const double* ubs, const int32_t* lbins,
           const int32_t* ubins, npy_intp Nvar)
        : w(Nvar), nums(Nvar), fenmus(Nvar), fenmus1(Nvar) {
        for (npy_intp i = 0; i < Nvar; ++i) {
            w[i] = std::fabs(ubs[i] - lbs[i]);
            nums[i] = lbins[i] == 0 ? 1 : 0;
            const int64_t P = int64_t{1} << lens[i];
            fenmus[i] = P - ubins[i] - lbins[i] + 1;
            fenmus1[i] = P - 1;
        }
    }
};

// Decoded value of code v of real variable j: (v + s) * w / fenmus + lb.
inline double real_value(const Scales& t, const int32_t* lens, const double* lbs, npy_intp j,
                         int32_t v) {
    if (lens[j] == 0) return lbs[j];  // no genes: the lower bound
    const double shifted = static_cast<double>(int64_t{v} + t.nums[j]);
    return shifted * t.w[j] / static_cast<double>(t.fenmus[j]) + lbs[j];
}

// Decode every row of Chrom (Nind x Lind int32): put(i, j, v) receives the code value v of
// variable j of row i. Lengths are 0..31 and add up to Lind (checked by the front end).
// Cost: one multiply-add per gene.
template <class Put>
inline void decode_rows(const int32_t* Chrom, int64_t Nind, int64_t Lind, const int32_t* lens,
                        const int32_t* codes, npy_intp Nvar, int Parallel, Put&& put) {
    orv::for_rows(Nind, Parallel, [&](int64_t i) {
        const int32_t* g = Chrom + i * Lind;
        for (npy_intp j = 0; j < Nvar; ++j) {
            put(i, j, code_value(g, lens[j], codes[j] != 0));
            g += lens[j];
        }
    });
}

// A module's messages, in check order.
struct Messages {
    const char* parallel;
    const char* dims;  // the population argument is not a matrix
    const char* rows;
    const char* agree;  // decoders only
    const char* length;
};

// The decoders' messages, in check order, for module `mod`.
#define BITCOMMON_DECODER_MESSAGES(mod)                                         \
    {"error in " #mod                                                           \
     ": Parallel must be None, True or False. "                                 \
     "(传入参数Parallel必须是None,True或者False。)",                            \
     "error in " #mod                                                           \
     ": Chrom must be a matrix with 2 dimensions. "                             \
     "(染色体矩阵Chrom必须是二维的Numpy ndarray类型矩阵。)",                    \
     "error in " #mod ": FieldD must have 8 rows. (FieldD必须有8行。)",         \
     "error in " #mod                                                           \
     ": Data in FieldD must agree with chromosome length. "                     \
     "(区域描述器的第一行的数之和必须等于染色体长度。)",                        \
     "error in " #mod                                                           \
     ": The elements of the first row of FieldD should not be bigger than 31. " \
     "(FieldD的第一行的元素不能超过31。)"}

// The FieldD paragraph of the encoder's and the decoder's usage texts.
#define BITCOMMON_DOC_FIELDD                                                      \
    "    FieldD   : array - 译码矩阵，共8行，每一列对应一个决策变量:\n"           \
    "               [lens;      每个变量的编码长度(基因个数)，不超过31\n"         \
    "                lb;        每个变量的下界\n"                                 \
    "                ub;        每个变量的上界\n"                                 \
    "                codes;     编码方式，0表示标准二进制编码，非0表示格雷编码\n" \
    "                scales;    无用参数，将在以后的版本中移除\n"                 \
    "                lbin;      是否包含下界，1包含，0不包含\n"                   \
    "                ubin;      是否包含上界，1包含，0不包含\n"                   \
    "                varTypes]  变量类型，0表示连续变量，非0表示离散变量\n"

// Row r of FieldD as a C-contiguous array of `type`, one entry per variable.
inline orv::Array field_row(const orv::Array& FieldD, Py_ssize_t r, int type) {
    orv::Ref row = orv::own(PySequence_GetItem(FieldD.get(), r));
    return orv::as_array(row.get(), type);
}

// FieldD as an array of its own dtype, made C-contiguous where it is not; it must be the
// 2-D matrix of `rows` x Nvar that its shape announced.
inline orv::Array field_matrix(PyObject* FieldD, int rows, int Nvar, const char* msg_rows) {
    PyObject* a = PyArray_FromAny(FieldD, nullptr, 0, 0, NPY_ARRAY_C_CONTIGUOUS, nullptr);
    if (!a) orv::throw_py();
    orv::Array m(a);
    if (!orv::is_matrix(m, rows, Nvar)) orv::fail(msg_rows);
    return m;
}

// The rows of FieldD a module reads, taken in row order: lens and codes as int32, the bounds
// as `bounds` (float64, or int32 for integer-only decoding), the flags and the kinds where
// the module reads them. Row 4 is never read.
struct Rows {
    orv::Array lens, lbs, ubs, codes, lbins, ubins, varTypes;
};
inline Rows field_rows(const orv::Array& FieldD, int bounds, bool flags, bool kinds) {
    Rows r;
    r.lens = field_row(FieldD, 0, NPY_INT32);
    r.lbs = field_row(FieldD, 1, bounds);
    r.ubs = field_row(FieldD, 2, bounds);
    r.codes = field_row(FieldD, 3, NPY_INT32);
    if (flags) {
        r.lbins = field_row(FieldD, 5, NPY_INT32);
        r.ubins = field_row(FieldD, 6, NPY_INT32);
    }
    if (kinds) r.varTypes = field_row(FieldD, 7, NPY_INT32);
    return r;
}

// The checked and converted arguments of a decoder.
struct Decoding {
    int Parallel;
    int Nind, Lind, Nvar;
    orv::Array Chrom;   // Nind x Lind int32, C-contiguous
    orv::Array FieldD;  // 8 x Nvar, C-contiguous, its own dtype
};

// The decoders' checks and conversions up to the rows of FieldD: Parallel, the extents of Chrom
// and FieldD, 8 rows, Chrom as C-contiguous int32, FieldD C-contiguous.
inline Decoding decode_front(PyObject* Chrom, PyObject* FieldD, PyObject* Parallel,
                             const Messages& m) {
    Decoding d;
    d.Parallel = orv::parallel_flag(Parallel, m.parallel);
    d.Nind = orv::shape_at_int(Chrom, 0);
    d.Lind = orv::shape_at_int(Chrom, 1);
    if (orv::shape_len(Chrom) != 2) orv::fail(m.dims);
    const int rows = orv::shape_at_int(FieldD, 0);
    d.Nvar = orv::shape_at_int(FieldD, 1);
    if (rows != 8) orv::fail(m.rows);
    d.Chrom = orv::i32(Chrom);
    if (!orv::is_matrix(d.Chrom, d.Nind, d.Lind)) orv::fail(m.dims);
    d.FieldD = field_matrix(FieldD, 8, d.Nvar, m.rows);
    return d;
}

// The lengths must fill the chromosome exactly (sum of the int32 lengths against Lind), none
// above 31 and none negative.
inline void check_lengths(const orv::Array& lens, const Decoding& d, const Messages& m) {
    const int32_t* L = lens.i32();
    int64_t sum = 0;
    for (int j = 0; j < d.Nvar; ++j) sum += L[j];
    if (sum != d.Lind) orv::fail(m.agree);
    if (checkLen(L, d.Nvar) || negative_len(L, d.Nvar)) orv::fail(m.length);
}

}  // namespace bitcommon
