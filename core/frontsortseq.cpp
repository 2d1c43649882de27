// frontsortseq: non-dominated sort of the distinct rows by sequential search of the fronts.
#include "support/orvalin.hpp"
#include "front/sorting.hpp"
#include "_frontsortseq.hpp"

using namespace orv;

static const char* const msg_maxormins = ORV_MSG(frontsortseq, ORV_TEXT_MAXORMINS);
static const char* const msg_CV_dim = ORV_MSG(frontsortseq, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(frontsortseq, ORV_TEXT_CV_ROWS);

static PyObject* frontsortseq(PyObject* args, PyObject* kwargs) {
    PyObject *ObjVArg, *needNumArg = Py_None, *needLevelArg = Py_None, *CV = Py_None,
                       *maxormins = Py_None;
    static const char* const names[] = {"ObjV", "needNum", "needLevel", "CV", "maxormins",
                                        nullptr};
    parse(args, kwargs, "O|OOOO:frontsortseq", names, &ObjVArg, &needNumArg, &needLevelArg, &CV,
          &maxormins);

    const Ref ObjV = sorting::contiguous_float(ObjVArg);
    View<double> work;  // the private working matrix, once there is one
    if (maxormins != Py_None) work = sorting::scaled(maxormins, ObjV, msg_maxormins);

    const Ref sizes = own(PyLong_FromSsize_t(shape_at(ObjV.get(), 0)));
    PyObject* needNum = needNumArg == Py_None ? sizes.get() : needNumArg;
    PyObject* needLevel = needLevelArg == Py_None ? sizes.get() : needLevelArg;
    const int64_t nums = sorting::to_int(needNum);
    const int64_t n = std::min(nums, sorting::to_int(sizes.get()));

    if (CV != Py_None) sorting::penalized(CV, ObjV, work, msg_CV_dim, msg_CV_rows);
    const int64_t level = sorting::to_int(needLevel);

    const View<double> X = work ? work : sorting::matrix(ObjV.get());
    View<double> levels = result<double>({X.dim(0)});
    int64_t criLevel = 0;
    Status status;
    frontsortseq_k::_frontsortseq(X.data(), X.dim(0), X.dim(1), n, level, levels.data(),
                                    &criLevel, status);
    raise_if_failed(status);
    return sorting::pair(std::move(levels), criLevel);
}

PyDoc_STRVAR(
    frontsortseq_doc,
    "frontsortseq : function - 基于ENS_SS的快速非支配层级划分(Non-dominated sort by ENS_SS)\n"
    "\n"
    "描述:\n"
    "    该函数用ENS_SS方法对种群个体进行非支配层级划分，返回每个个体所在的层级以及临界层级。\n"
    "    层级从1开始，层级越小越好；第1层为整个种群的非支配个体。\n"
    "    目标函数值相同的个体被看作同一个个体进行排序，它们处于同一层级，但按其个数计入needNum。\n"
    "    当needNum和needLevel都为None时，所有个体都被划分层级。\n"
    "\n"
    "语法:\n"
    "    [levels, criLevel] = frontsortseq(ObjV)\n"
    "    [levels, criLevel] = frontsortseq(ObjV, needNum)\n"
    "    [levels, criLevel] = frontsortseq(ObjV, needNum, needLevel)\n"
    "    [levels, criLevel] = frontsortseq(ObjV, needNum, needLevel, CV)\n"
    "    [levels, criLevel] = frontsortseq(ObjV, needNum, needLevel, CV, maxormins)\n"
    "\n"
    "输入参数:\n" ORV_DOC_FRONTSORT_PARAMS
    "\n"
    "输出参数:\n" ORV_DOC_FRONTSORT_OUTPUTS
    "    注意: 层级划分到needLevel层就结束时，criLevel为needLevel + 1。\n"
    "\n"
    "参考文献:\n"
    "    [1] Zhang X, Tian Y, Cheng R, et al. An efficient approach to nondominated sorting for\n"
    "        evolutionary multiobjective optimization[J]. IEEE Transactions on Evolutionary\n"
    "        Computation, 2015, 19(2): 201-213.\n"
    "\n"
    "Core version: 2.7");

PUNISH_EXPORT_MODIFYOBJV
ROWSIGN_EXPORT_M_MUL_ROW_INT

ORV_SINGLE_MODULE(frontsortseq, frontsortseq_doc, exec_numpy)
