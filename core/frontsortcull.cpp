// frontsortcull: non-dominated sort by striking out, pass by pass, every dominated individual.
#include "support/orvalin.hpp"
#include "front/sorting.hpp"
#include "_frontsortcull.hpp"

using namespace orv;

// Gives each row of ObjV a non-dominated level and reports the critical level. The objectives are
// first put in a float form. When maxormins is given they are multiplied into a private working
// matrix, and then CV penalises them. The two limits are settled as host integers. The kernel then
// writes one level per row into a new float64 vector and sets criLevel, and sorting::pair returns
// both.
static const char* const msg_maxormins = ORV_MSG(frontsortcull, ORV_TEXT_MAXORMINS);
static const char* const msg_CV_dim = ORV_MSG(frontsortcull, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(frontsortcull, ORV_TEXT_CV_ROWS);

static PyObject* frontsortcull(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *needNum = Py_None, *needLevel = Py_None, *CV = Py_None,
                       *maxormins = Py_None;
    static const char* const names[] = {"ObjV", "needNum", "needLevel", "CV", "maxormins",
                                        nullptr};
    parse(args, kwargs, "O|OOOO:frontsortcull", names, &ObjV, &needNum, &needLevel, &CV,
          &maxormins);

    const Ref objv = sorting::contiguous_float(ObjV);
    View<double> work;  // the private working matrix, once there is one
    if (maxormins != Py_None) work = sorting::scaled(maxormins, objv, msg_maxormins);
    // CV is handled after the maxormins product, so the feasibility rule sees the signed values;
    // penalized receives work by reference.
    if (CV != Py_None) sorting::penalized(CV, objv, work, msg_CV_dim, msg_CV_rows);

    // needNum is capped by a host comparison and keeps its own type until it is converted
    const Ref sizes = py_int(shape_at(objv.get(), 0));
    PyObject* num_limit = needNum == Py_None ? sizes.get() : needNum;
    PyObject* level_limit = needLevel == Py_None ? sizes.get() : needLevel;
    // Both limits default to the row count, but only needNum is capped. With 10 rows and needNum
    // 10**30, the host comparison lowers it to 10 before native_int sees it. needLevel is
    // converted as given.
    if (rich_compare(sizes.get(), num_limit, Py_LT)) num_limit = sizes.get();
    const int64_t nums = native_int(num_limit);
    const int64_t level = native_int(level_limit);

    if (!work) shape_at(objv.get(), 1);  // the middle layer reads M first
    const View<double> X = work ? work : sorting::matrix(objv.get());
    // levels has one entry per row of the matrix actually sorted, which is either work or the
    // converted ObjV.
    View<double> levels = result<double>({X.dim(0)});
    int64_t criLevel = 0;
    Status status;
    // A kernel failure is carried in status and raised right after the call, before the pair is
    // built.
    frontsortcull_k::_frontsortcull(X.data(), X.dim(0), X.dim(1), nums, level, levels.data(),
                                    &criLevel, status);
    raise_if_failed(status);
    return sorting::pair(std::move(levels), criLevel);
}

PyDoc_STRVAR(
    frontsortcull_doc,
    "frontsortcull : function - 基于排除法的非支配层级划分(Non-dominated sort by dominated "
    "eliminate deduce)\n"
    "\n"
    "描述:\n"
    "    该函数用排除法对种群个体进行非支配层级划分: 在尚未划分层级的个体中，排除所有被其他\n"
    "    个体支配的个体，剩下的个体构成下一层，如此逐层进行，直到划分的个体数达到needNum\n"
    "    或者层级达到needLevel为止。\n"
    "    层级从1开始，层级越小越好；第1层为整个种群的非支配个体。目标函数值相同的个体互不支配，\n"
    "    处于同一层级。临界层级criLevel为最后划分的那一层。\n"
    "\n"
    "语法:\n"
    "    [levels, criLevel] = frontsortcull(ObjV)\n"
    "    [levels, criLevel] = frontsortcull(ObjV, needNum)\n"
    "    [levels, criLevel] = frontsortcull(ObjV, needNum, needLevel)\n"
    "    [levels, criLevel] = frontsortcull(ObjV, needNum, needLevel, CV)\n"
    "    [levels, criLevel] = frontsortcull(ObjV, needNum, needLevel, CV, maxormins)\n"
    "\n"
    "输入参数:\n" ORV_DOC_FRONTSORT_PARAMS
    "\n"
    "输出参数:\n" ORV_DOC_FRONTSORT_OUTPUTS
    "    注意: 层级划分到needLevel层就结束时，criLevel为needLevel；needNum不大于0或者\n"
    "    needLevel小于1时，criLevel为0。\n"
    "\n"
    "参考文献:\n"
    "    [1] 用排除法构造多目标遗传算法Pareto最优解集的方法（2004年发表的期刊论文）。\n"
    "\n"
    "Core version: 2.7");

PUNISH_EXPORT_MODIFYOBJV
ROWSIGN_EXPORT_M_MUL_ROW_INT

ORV_SINGLE_MODULE(frontsortcull, frontsortcull_doc, exec_numpy)
