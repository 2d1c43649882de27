// frontsorttree: non-dominated sort of the distinct rows, the fronts of a tree search per front.
#include "support/orvalin.hpp"
#include "front/sorting.hpp"
#include "_frontsorttree.hpp"

using namespace orv;

// Exposes frontsorttree, the T_ENS variant of the shared sort: every row of ObjV gets a
// non-dominated level, returned with the critical level. sorting::distinct_rows does the parsing,
// the maxormins and CV steps and the output.
static const char* const msg_maxormins = ORV_MSG(frontsorttree, ORV_TEXT_MAXORMINS);
static const char* const msg_CV_dim = ORV_MSG(frontsorttree, ORV_TEXT_CV_DIM);
static const char* const msg_CV_rows = ORV_MSG(frontsorttree, ORV_TEXT_CV_ROWS);

static PyObject* frontsorttree(PyObject* args, PyObject* kwargs) {
    // Only the format name, this module's three messages and its pair of kernels differ from
    // frontsortseq. The messages are given in the order maxormins, CV dimension, CV rows.
    return sorting::distinct_rows(args, kwargs, "O|OOOO:frontsorttree",
                                  {msg_maxormins, msg_CV_dim, msg_CV_rows},
                                  frontsorttree_k::_frontsorttree,
                                  frontsorttree_k::_frontsorttree_unique);
}

// As in frontsortseq, the usage text gives criLevel as needLevel + 1 when the sort stops at
// needLevel.
PyDoc_STRVAR(
    frontsorttree_doc,
    "frontsorttree : function - 基于T_ENS的快速非支配层级划分(Non-dominated sort by T_ENS)\n"
    "\n"
    "描述:\n"
    "    该函数用T_ENS方法对种群个体进行非支配层级划分，返回每个个体所在的层级以及临界层级。\n"
    "    层级从1开始，层级越小越好；第1层为整个种群的非支配个体。\n"
    "    目标函数值相同的个体被看作同一个个体进行排序，它们处于同一层级，但按其个数计入needNum。\n"
    "    当needNum和needLevel都为None时，所有个体都被划分层级。\n"
    "\n"
    "语法:\n"
    "    [levels, criLevel] = frontsorttree(ObjV)\n"
    "    [levels, criLevel] = frontsorttree(ObjV, needNum)\n"
    "    [levels, criLevel] = frontsorttree(ObjV, needNum, needLevel)\n"
    "    [levels, criLevel] = frontsorttree(ObjV, needNum, needLevel, CV)\n"
    "    [levels, criLevel] = frontsorttree(ObjV, needNum, needLevel, CV, maxormins)\n"
    "\n"
    "输入参数:\n" ORV_DOC_FRONTSORT_PARAMS
    "\n"
    "输出参数:\n" ORV_DOC_FRONTSORT_OUTPUTS
    "    注意: 层级划分到needLevel层就结束时，criLevel为needLevel + 1。\n"
    "\n"
    "参考文献:\n"
    "    [1] Zhang X, Tian Y, Cheng R, et al. A decision variable clustering-based evolutionary\n"
    "        algorithm for large-scale many-objective optimization[J]. IEEE Transactions on\n"
    "        Evolutionary Computation, 2016.\n"
    "\n"
    "Core version: 2.7");

PUNISH_EXPORT_MODIFYOBJV
ROWSIGN_EXPORT_M_MUL_ROW_INT

ORV_SINGLE_MODULE(frontsorttree, frontsorttree_doc, exec_numpy)
