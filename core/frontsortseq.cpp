// frontsortseq: non-dominated sort of the distinct rows by sequential search of the fronts.
#include "support/orvalin.hpp"
#include "front/sorting.hpp"
#include "_frontsortseq.hpp"

using namespace orv;

// Exposes frontsortseq, which gives each row of ObjV a non-dominated level and returns the levels
// together with the critical level. All argument handling, the maxormins product, the CV rule and
// the result are left to sorting::distinct_rows.
static const char* const msg_maxormins = ORV_MSG(frontsortseq, ORV_TEXT_MAXORMINS);
static const char* const msg_CV_dim = ORV_MSG(frontsortseq, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(frontsortseq, ORV_TEXT_CV_ROWS);

static PyObject* frontsortseq(PyObject* args, PyObject* kwargs) {
    // The three messages go in the order maxormins, CV dimension, CV rows. Both kernels are
    // passed: the plain one and the one named for unique rows. The usage text says identical rows
    // share a level but each one counts toward needNum.
    return sorting::distinct_rows(args, kwargs, "O|OOOO:frontsortseq",
                                  {msg_maxormins, msg_CV_dim, msg_CV_rows},
                                  frontsortseq_k::_frontsortseq,
                                  frontsortseq_k::_frontsortseq_unique);
}

// Here criLevel is needLevel + 1 when the level limit ends the sort, unlike frontsortcull, where
// it is needLevel.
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
