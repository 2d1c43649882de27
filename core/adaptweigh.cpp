// adaptweigh: adaptive-weight aggregation of several objectives, weights drawn from the
// population's own extremes. NumPy's arithmetic on the arrays as passed, so its type promotion
// decides the result's dtype.
#include "support/orvalin.hpp"
#include "front/weigh.hpp"

using namespace orv;

static const char* const msg_ObjV = ORV_MSG(adaptweigh, ORV_TEXT_WEIGH_OBJV_ANY);
static const char* const msg_maxormins = ORV_MSG(adaptweigh, ORV_TEXT_MAXORMINS);
static const char* const msg_CV = ORV_MSG(adaptweigh, ORV_TEXT_CV_ROWS);

static const weigh::PenaltyMessages penalty_msgs = {msg_maxormins, msg_CV};

static PyObject* adaptweigh(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None;
    static const char* const names[] = {"ObjV", "CV", "maxormins", nullptr};
    parse(args, kwargs, "O|OO:adaptweigh", names, &ObjV, &CV, &maxormins);

    if (!PyArray_Check(ObjV)) fail(msg_ObjV);
    // an object array is read from a private copy: its elements run code in every NumPy step
    const Ref objv = hold_objects(Ref::borrow(ObjV));

    // the working matrix: maxormins * ObjV, then CV's rule on a private float64 copy, or ObjV
    Ref work;
    if (maxormins != Py_None) work = weigh::signed_product(maxormins, objv, msg_maxormins);
    if (CV != Py_None) work = weigh::penalised(CV, objv, std::move(work), penalty_msgs);
    if (!work) work = objv;

    // weight_j = sum_i (f_ij - min_j) / (max_j - min_j + 0.1); value_i = sum_j weight_j * f_ij
    const Ref np = numpy();
    const Ref axis0 = py_int(0);
    const Ref zp = call_method(np, "max", {work.get(), axis0.get()});
    const Ref zm = call_method(np, "min", {work.get(), axis0.get()});
    const Ref delta = own(PyNumber_Subtract(zp.get(), zm.get()));
    const Ref tenth = py_float(0.1);
    const Ref range = own(PyNumber_Add(delta.get(), tenth.get()));
    const Ref distance = own(PyNumber_Subtract(work.get(), zm.get()));
    const Ref scaled = own(PyNumber_TrueDivide(distance.get(), range.get()));
    const Ref weight = call_method(np, "sum", {scaled.get(), axis0.get()});
    const Ref weighted = own(PyNumber_Multiply(weight.get(), work.get()));
    return weigh::sum_rows(np, weighted).release();
}

PUNISH_EXPORT_MODIFYOBJV

PyDoc_STRVAR(adaptweigh_doc,
             "adaptweigh : function - 适应性权重法多目标聚合函数\n"
             "\n"
             "描述:\n"
             "    适应性权重法(adaptive weight approach)根据当前种群中找到的正理想点\n"
             "    (各目标的最大值)和负理想点(各目标的最小值)自适应地调整各目标的权重。\n"
             "    该函数由种群的目标函数值生成这些权重，并用它们把多个目标聚合为一个目标:\n"
             "        weight_j = sum_i (ObjV_ij - min_j) / (max_j - min_j + 0.1)\n"
             "        CombinObjV_i = sum_j weight_j * ObjV_ij\n"
             "    结果遵循\"最小化目标\"的约定，越小越好。\n"
             "\n"
             "语法:\n"
             "    CombinObjV = adaptweigh(ObjV)\n"
             "    CombinObjV = adaptweigh(ObjV, CV)\n"
             "    CombinObjV = adaptweigh(ObjV, CV, maxormins)\n"
             "\n"
             "输入参数:\n" ORV_DOC_WEIGH_OBJV "\n" ORV_DOC_WEIGH_CV "\n" ORV_DOC_WEIGH_MAXORMINS
             "\n"
             "输出参数:\n"
             "    CombinObjV : array - 聚合后的单目标值列向量，行数等于ObjV的行数，越小越好；\n"
             "                 其数据类型由NumPy的类型提升规则决定。\n"
             "\n"
             "参考文献:\n"
             "    [1] Gen M, Cheng R. Genetic Algorithms and Engineering Optimization[M]. New "
             "York:\n"
             "    John Wiley & Sons, 2000.\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(adaptweigh, adaptweigh_doc, exec_numpy)
