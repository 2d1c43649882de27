// randweigh: random-weight aggregation of several objectives: one weight per objective from
// NumPy's global generator, normalised to sum 1, on every call.
#include "support/orvalin.hpp"
#include "front/weigh.hpp"

using namespace orv;

static const char* const msg_ObjV = ORV_MSG(randweigh, ORV_TEXT_WEIGH_OBJV_ANY);
static const char* const msg_maxormins = ORV_MSG(randweigh, ORV_TEXT_MAXORMINS);
static const char* const msg_CV = ORV_MSG(randweigh, ORV_TEXT_CV_ROWS);

static const weigh::PenaltyMessages penalty_msgs = {msg_maxormins, msg_CV};

static PyObject* randweigh(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *CV = Py_None, *maxormins = Py_None;
    static const char* const names[] = {"ObjV", "CV", "maxormins", nullptr};
    parse(args, kwargs, "O|OO:randweigh", names, &ObjV, &CV, &maxormins);

    if (!PyArray_Check(ObjV)) fail(msg_ObjV);
    // an object array is read from a private copy: its elements run code in every NumPy step
    const Ref objv = hold_objects(Ref::borrow(ObjV));

    // the working matrix: maxormins * ObjV, then CV's rule on a private float64 copy, or ObjV
    Ref work;
    if (maxormins != Py_None) work = weigh::signed_product(maxormins, objv, msg_maxormins);
    if (CV != Py_None) work = weigh::penalised(CV, objv, std::move(work), penalty_msgs);
    if (!work) work = objv;

    // the one draw of the call, after every check: numpy.random.rand(_ObjV.shape[1])
    const Ref shape = shape_of(work.get());
    const Ref M = own(PySequence_GetItem(shape.get(), 1));
    const Ref random = module_named("numpy.random");
    const Ref rand = own(PyObject_GetAttrString(random.get(), "rand"));
    const Ref r = own(PyObject_CallOneArg(rand.get(), M.get()));

    const Ref np = numpy();
    const Ref total = call_method(np, "sum", {r.get()});
    const Ref weight = own(PyNumber_TrueDivide(r.get(), total.get()));
    const Ref weighted = own(PyNumber_Multiply(weight.get(), work.get()));
    return weigh::sum_rows(np, weighted).release();
}

PUNISH_EXPORT_MODIFYOBJV

PyDoc_STRVAR(randweigh_doc,
             "randweigh : function - 随机权重法多目标聚合函数\n"
             "\n"
             "描述:\n"
             "    随机权重法(random weight approach)与适应性权重法类似，但各目标的权重是随机的:\n"
             "    每次调用时从NumPy的全局随机数生成器为每个目标抽取一个[0, 1)上均匀分布的数，\n"
             "    归一化使其和为1，再用这些权重对各目标加权求和。\n"
             "    结果遵循\"最小化目标\"的约定，越小越好。\n"
             "\n"
             "语法:\n"
             "    CombinObjV = randweigh(ObjV)\n"
             "    CombinObjV = randweigh(ObjV, CV)\n"
             "    CombinObjV = randweigh(ObjV, CV, maxormins)\n"
             "\n"
             "输入参数:\n" ORV_DOC_WEIGH_OBJV "\n" ORV_DOC_WEIGH_CV "\n" ORV_DOC_WEIGH_MAXORMINS
             "\n"
             "输出参数:\n"
             "    CombinObjV : array - 聚合后的单目标值列向量，行数等于ObjV的行数，越小越好。\n"
             "\n"
             "注意:\n"
             "    权重遵循ObjV的\"最小化目标\"约定，因此ObjV应事先乘以maxormins，\n"
             "    即最大化的目标应先取相反数。\n"
             "\n"
             "Core version: 2.7");

ORV_SINGLE_MODULE(randweigh, randweigh_doc, exec_numpy)
