// The front-end steps the real-valued recombinations share (midblend, rayblend, spreadblend,
// bellblend); each module's file calls them in its own check order with its own messages.
//
//   ORV_TEXT_*                    the shared texts, for ORV_MSG(<module>, ...).
//   rate(obj, msg)                the rate: None means 0.7; below 0 or above 1 by the host's
//                                 comparisons fails with msg (NaN passes); returns the object,
//                                 converted later by orv::host_float.
//   vector(n, value)              a new float64 vector of n entries, each `value`.
//   scalar_in(obj, lo, hi)        obj < lo or obj > hi by the host's comparisons is false
//                                 (NaN passes).
//   recombine(kernels, ...)       midblend's and rayblend's children: the result by Half_N's
//                                 rule, then the kernel for the rule and the kind of factor.
// Half_N is read by front/pairing.hpp.
#pragma once
#include "support/orvalin.hpp"
#include "front/pairing.hpp"

#include <cstdint>


// The factor messages of midblend and rayblend, which name the module in their Chinese text.
#define ORV_TEXT_ALPHA_VALUE(module) \
    "The value of Alpha is illegal. (输入参数Alpha的值不合法，详见" #module "帮助文档。)"
#define ORV_TEXT_ALPHA(module) "Alpha illegal. (输入参数Alpha不合法，详见" #module "帮助文档。)"
#define ORV_TEXT_ALPHA_ELEMENTS(module) \
    "Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见" #module "帮助文档。)"

namespace blend {

inline orv::Ref rate(PyObject* obj, const char* msg) {
    if (obj == Py_None) return orv::py_float(0.7);
    if (orv::compare_int(obj, 0, Py_LT) || orv::compare_int(obj, 1, Py_GT)) orv::fail(msg);
    return orv::Ref::borrow(obj);
}

inline bool scalar_in(PyObject* obj, double lo, double hi) {
    orv::Ref l = orv::py_float(lo), h = orv::py_float(hi);
    return !orv::rich_compare(obj, l.get(), Py_LT) &&
           !orv::rich_compare(obj, h.get(), Py_GT);
}

inline orv::View<double> vector(int64_t n, double value) {
    orv::View<double> v = orv::result<double>({n});
    double* d = v.data();
    for (int64_t j = 0; j < n; ++j) d[j] = value;
    return v;
}

// How the factors of midblend and rayblend are given: drawn, one number, or one per entry.
enum class Factor { random, scalar, array };

// The nine kernels of such a recombination: pairing, first halves and global mode, each with
// drawn factors, one given number or given factors.
struct FactorKernels {
    using Paired = void (*)(const double*, int64_t, int64_t, double*, double, uint32_t,
                            orv::Mode) noexcept;
    using PairedScalar = void (*)(const double*, int64_t, int64_t, double*, double, double,
                                  uint32_t, orv::Mode) noexcept;
    using PairedArray = void (*)(const double*, int64_t, int64_t, double*, double,
                                 const double*, uint32_t, orv::Mode) noexcept;
    using Global = void (*)(const double*, int64_t, int64_t, double*, int64_t, uint32_t,
                            orv::Mode) noexcept;
    using GlobalScalar = void (*)(const double*, int64_t, int64_t, double*, int64_t, double,
                                  uint32_t, orv::Mode) noexcept;
    using GlobalArray = void (*)(const double*, int64_t, int64_t, double*, int64_t,
                                 const double*, uint32_t, orv::Mode) noexcept;
    Paired full;
    PairedScalar full_scalar;
    PairedArray full_array;
    Paired half;
    PairedScalar half_scalar;
    PairedArray half_array;
    Global global;
    GlobalScalar global_scalar;
    GlobalArray global_array;
};

// The children of X: Num rows in global mode, Nind / 2 for first halves, else Nind; `a` is the
// given number, A the given factors.
inline orv::View<double> recombine(const FactorKernels& k, const pairing::HalfN& half,
                                   const orv::View<double>& X, Factor type, double pc, double a,
                                   const double* A, uint32_t randDelta, orv::Mode mode) {
    const int64_t Nind = X.dim(0), Lind = X.dim(1);
    const double* P = X.data();
    orv::View<double> NewChrom;
    if (half.global) {
        const int64_t Num = pairing::rows(half, Nind);
        NewChrom = orv::result<double>({Num, Lind});
        double* out = NewChrom.data();
        if (type == Factor::random)
            k.global(P, Nind, Lind, out, Num, randDelta, mode);
        else if (type == Factor::scalar)
            k.global_scalar(P, Nind, Lind, out, Num, a, randDelta, mode);
        else
            k.global_array(P, Nind, Lind, out, Num, A, randDelta, mode);
    } else if (half.half) {
        NewChrom = orv::result<double>({Nind / 2, Lind});
        double* out = NewChrom.data();
        if (type == Factor::random)
            k.half(P, Nind, Lind, out, pc, randDelta, mode);
        else if (type == Factor::scalar)
            k.half_scalar(P, Nind, Lind, out, pc, a, randDelta, mode);
        else
            k.half_array(P, Nind, Lind, out, pc, A, randDelta, mode);
    } else {
        NewChrom = orv::result<double>({Nind, Lind});
        double* out = NewChrom.data();
        if (type == Factor::random)
            k.full(P, Nind, Lind, out, pc, randDelta, mode);
        else if (type == Factor::scalar)
            k.full_scalar(P, Nind, Lind, out, pc, a, randDelta, mode);
        else
            k.full_array(P, Nind, Lind, out, pc, A, randDelta, mode);
    }
    return NewChrom;
}

}  // namespace blend
