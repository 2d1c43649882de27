// The front-end steps the real/integer mutations share; each module's file calls them in its
// own check order with its own messages.
//
//   ORV_TEXT_*                 the texts of the shared checks, for ORV_MSG(<module>, ...).
//   differs(obj, s)            obj != s as the host compares (an Encoding string).
//   fix_type(obj, msg)         FixType: None gives 1, else a host int from 1 to 4 (True is 1),
//                              anything else msg (edgemend's bound repair takes it too).
//   one_per_gene(Lind)         1 / Lind, the default Pm; Lind 0: ZeroDivisionError "float
//                              division".
#pragma once
#include "support/orvalin.hpp"

#include <cstdint>

#define ORV_TEXT_FIELDDR_NDARRAY \
    "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)"
#define ORV_TEXT_FIELDDR_CHROM_COLS \
    "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)"

// The usage paragraphs of Encoding ("RI" only), OldChrom, FieldDR and a per-gene Pm.
#define ORV_DOC_MUT_RI_ARGS \
    "    Encoding : str   - 染色体编码方式，\n" \
    "                       'BG':二进制/格雷编码；\n" \
    "                       'RI':实整数编码，即实数和整数的混合编码；\n" \
    "                       'P':排列编码。\n" \
    "                       该函数只允许'RI'。\n" \
    "\n" \
    "    OldChrom : array - 种群染色体矩阵(二维Numpy ndarray)，每一行对应一个个体。\n" \
    "\n" \
    "    FieldDR  : array - 实值编码的译码矩阵，共3行:\n" \
    "                       [lb;        各变量的下界\n" \
    "                        ub;        各变量的上界\n" \
    "                        varTypes]  变量类型(0:continued | 1:discrete)\n" \
    "                       上下界都包含在范围内，列数必须等于OldChrom的列数。\n" \
    "\n" \
    "    Pm       : float - (可选参数)每个基因的变异概率，在[0, 1]之间；\n" \
    "               array - 或者为长度等于染色体长度的一维数组，分别给出各基因的变异概率。\n" \
    "                       缺省或为None时为1/Lind(Lind为染色体长度)。\n"

namespace mutation {

inline bool differs(PyObject* obj, const char* s) {
    orv::Ref str = orv::own(PyUnicode_FromString(s));
    return orv::rich_compare(obj, str.get(), Py_NE);
}

inline int32_t fix_type(PyObject* o, const char* msg) {
    if (o == Py_None) return 1;
    if (!orv::is_int(o)) orv::fail(msg);
    const int64_t v = orv::saturated_int(o);
    if (v < 1 || v > 4) orv::fail(msg);
    return static_cast<int32_t>(v);
}

// 1 / Lind, the per-gene probability a Pm of None stands for; no genes is the host's
// ZeroDivisionError "float division".
inline double one_per_gene(int64_t Lind) {
    if (Lind == 0) orv::fail_as(PyExc_ZeroDivisionError, "float division");
    return 1.0 / static_cast<double>(Lind);
}


}  // namespace mutation

// ---- The per-gene parameters of the real-valued mutations (flatjolt, breedjolt, belljolt,
// curvejolt).
//
//   ORV_PM_TEXTS(module)            the five texts of the per-gene Pm rule, as VectorTexts.
//   pm_rule(Pm, Lind, texts)        Pm as Lind probabilities: None 1/Lind each (one_per_gene),
//                                   a host int or float within [0, 1] copied, a 1-D array of
//                                   Lind checked by _checkP.
//   per_gene(obj, Lind, none, range, texts)   the same rule for another per-gene parameter:
//                                   None gives `none` each; Range::unit tests [0, 1],
//                                   Range::nonnegative only the lower limit (_checkD).
//   any_below_zero(array)           numpy.any(array < 0) (an object array on a private copy).
//   filled(n, v)                    a new float64 vector of n entries v.
#include "_checkD.hpp"
#include "_checkP.hpp"

#define ORV_TEXT_PM_VALUE "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)"
#define ORV_TEXT_PM_VECTOR \
    "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)"
#define ORV_TEXT_PM_LENGTH                                                    \
    "Pm must be a vector which length is equal the length of chromosome. " \
    "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)"
#define ORV_TEXT_PM_ELEMENTS \
    "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)"
#define ORV_TEXT_PM_TYPE                                     \
    "The type of Pm must be int, float or Numpy ndarray. " \
    "(变异概率Pm必须是float, int或者Numpy ndarray类型。)"
#define ORV_PM_TEXTS(module)                                                   \
    mutation::VectorTexts {                                                    \
        ORV_MSG(module, ORV_TEXT_PM_VALUE), ORV_MSG(module, ORV_TEXT_PM_VECTOR), \
            ORV_MSG(module, ORV_TEXT_PM_LENGTH), ORV_MSG(module, ORV_TEXT_PM_ELEMENTS), \
            ORV_MSG(module, ORV_TEXT_PM_TYPE)                                  \
    }

namespace mutation {

// The messages of a per-gene parameter: a number out of range, an array not 1-D, of another
// length, with an element out of range, any other type.
struct VectorTexts {
    const char* value;
    const char* vector;
    const char* length;
    const char* elements;
    const char* type;
};

enum class Range { unit, nonnegative };

inline bool any_below_zero(PyObject* array) {
    // an object array is compared on a private copy: an element's comparison may resize the
    // array NumPy is reading
    const orv::Ref held = orv::hold_objects(orv::Ref::borrow(array));
    orv::Ref zero = orv::py_int(0);
    orv::Ref cmp = orv::own(PyObject_RichCompare(held.get(), zero.get(), Py_LT));
    orv::Ref any = orv::own(PyObject_CallMethod(orv::numpy().get(), "any", "O", cmp.get()));
    return orv::truth(PyObject_IsTrue(any.get()));
}

inline orv::View<double> filled(int64_t n, double v) {
    orv::View<double> out = orv::result<double>({n});
    double* d = out.data();
    for (int64_t j = 0; j < n; ++j) d[j] = v;
    return out;
}

inline orv::View<double> per_gene(PyObject* obj, int Lind, double none, Range range,
                                  const VectorTexts& t) {
    if (obj == Py_None) return filled(Lind, none);
    if (orv::is_number(obj)) {
        if (orv::below(obj, 0) || (range == Range::unit && orv::above(obj, 1))) orv::fail(t.value);
        orv::Ref f = orv::own(PyNumber_Float(obj));
        return filled(Lind, PyFloat_AS_DOUBLE(f.get()));
    }
    if (!PyArray_Check(obj)) orv::fail(t.type);
    auto* a = reinterpret_cast<PyArrayObject*>(obj);
    if (PyArray_NDIM(a) != 1) orv::fail(t.vector);
    if (PyArray_DIM(a, 0) != Lind) orv::fail(t.length);
    orv::View<double> v = orv::take<double>(obj, {Lind}, t.length);
    const int out = range == Range::unit ? checkP::_checkP(v.data(), v.dim(0))
                                         : checkD::_checkD(v.data(), v.dim(0));
    if (out) orv::fail(t.elements);
    return v;
}

inline orv::View<double> pm_rule(PyObject* Pm, int Lind, const VectorTexts& t) {
    return per_gene(Pm, Lind, Pm == Py_None ? one_per_gene(Lind) : 0.0, Range::unit, t);
}

}  // namespace mutation
