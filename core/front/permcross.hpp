// The front-end steps the permutation crossovers (mapcross, ordercross) share; each module's
// file calls them in its own check order with its own messages.
//
//   ORV_TEXT_*              the texts of the shared checks, for ORV_MSG(<module>, ...).
//   bounds(obj)             int(numpy.min(obj)) and int(numpy.max(obj)) as C ints.
//   half_n(obj, msg)        None/False: both children; True: the first child only; a host int
//                           above 0: global mode with that many children; anything else: msg.
//   rate(obj, msg, nan)     XOVR: None (and NaN, when `nan`) means 0.7; obj < 0 or obj > 1
//                           fails with msg (NaN passes); then float(obj).
//   Kernel                  the working array, re-taken once no more Python code runs, with
//                           the failure channels of a kernel call.
#pragma once
#include "support/orvalin.hpp"
#include "front/pairing.hpp"
#include "_check_permutation.hpp"

#include <atomic>
#include <cmath>
#include <cstdint>


#define ORV_DOC_PERM_OLDCHROM                                                               \
    "    OldChrom : array - 排列编码的种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体，\n" \
    "               每一行的元素互不相同；不同行可以取不同的值集合。\n"
#define ORV_DOC_PERM_HALF_N                                                                 \
    "    Half_N   : bool or int - (可选参数)缺省或为None时为False。\n"                        \
    "               False: 返回两个子代，新种群的个体数与OldChrom相同；\n"                      \
    "               True: 每对父代只返回第一个子代，新种群有floor(Nind/2)个个体；\n"           \
    "               正整数: 全局交叉，生成Half_N个子代，每个子代的两个父代从整个种群中\n"      \
    "               随机抽取；Half_N大于种群个体数时取种群个体数。\n"
#define ORV_DOC_PERM_PARALLEL "    Parallel : bool - (可选参数)是否并行交叉，缺省或为None时为False。\n"
#define ORV_DOC_PERM_REFERENCE                                                                   \
    "    [1] Larranaga P, Kuijpers C M H, Murga R H, et al. Genetic Algorithms for the Travelling\n" \
    "    Salesman Problem: A Review of Representations and Operators[J]. Artificial Intelligence\n" \
    "    Review, 1999, 13(2): 129-170.\n"

namespace permcross {

// int(numpy.<fn>(obj)) as a C int.
inline int32_t extreme(PyObject* obj, const char* fn) {
    orv::Ref np = orv::numpy();
    orv::Ref v = orv::own(PyObject_CallMethod(np.get(), fn, "O", obj));
    return orv::int_of(v.get());
}

struct Bounds {
    int32_t Lb, Ub;
};
inline Bounds bounds(PyObject* obj) {
    const int32_t Lb = extreme(obj, "min");
    const int32_t Ub = extreme(obj, "max");
    return {Lb, Ub};
}

// numpy.isnan(obj) tested for truth.
inline bool isnan_of(PyObject* obj) {
    if (PyFloat_CheckExact(obj)) return std::isnan(PyFloat_AS_DOUBLE(obj));
    orv::Ref np = orv::numpy();
    orv::Ref r = orv::own(PyObject_CallMethod(np.get(), "isnan", "O", obj));
    return orv::truth(PyObject_IsTrue(r.get()));
}

inline double rate(PyObject* XOVR, const char* msg, bool nan_default) {
    if (XOVR == Py_None) return 0.7;
    if (nan_default && isnan_of(XOVR)) return 0.7;
    if (PyFloat_CheckExact(XOVR)) {
        const double v = PyFloat_AS_DOUBLE(XOVR);
        if (v < 0 || v > 1) orv::fail(msg);
        return v;
    }
    if (orv::compare_int(XOVR, 0, Py_LT) || orv::compare_int(XOVR, 1, Py_GT)) orv::fail(msg);
    return orv::host_float(XOVR);
}

// The working array once no more Python code runs: re-taken (a caller's code may have
// resized or retyped the caller's own array since it was checked), sizes from its view.
struct Kernel {
    orv::View<int32_t> Chrom;
    orv::Status status;
    std::atomic<int> outside{0};

    Kernel(PyObject* working, const char* msg_ndim)
        : Chrom(orv::take<int32_t>(working, {orv::kAny, orv::kAny}, msg_ndim)) {
        orv::c_int(Chrom.dim(0));
        orv::c_int(Chrom.dim(1));
    }
    int64_t Nind() const { return Chrom.dim(0); }
    int64_t Lind() const { return Chrom.dim(1); }

    // After the kernel: MemoryError, or msg_chromosome for a gene the kernel found outside
    // the bounds; else the result.
    PyObject* done(orv::View<int32_t>& NewChrom, const char* msg_chromosome) {
        orv::raise_if_failed(status);
        if (outside.load()) orv::fail(msg_chromosome);
        return NewChrom.release();
    }
};

}  // namespace permcross
