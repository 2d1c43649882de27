// peakweigh: weighted Chebyshev aggregation of several objectives into one value per row.
#include "support/orvalin.hpp"
#include "front/weigh.hpp"
#include "_peakweigh.hpp"

using namespace orv;

static const char* const msg_Parallel = ORV_MSG(peakweigh, ORV_TEXT_PARALLEL);
static const char* const msg_ObjV = ORV_MSG(peakweigh, ORV_TEXT_WEIGH_OBJV);
static const char* const msg_weights = ORV_MSG(peakweigh, ORV_TEXT_WEIGHTS);
static const char* const msg_disagree = ORV_MSG(peakweigh, ORV_TEXT_WEIGHTS_DISAGREE);
static const char* const msg_maxormins = ORV_MSG(peakweigh, ORV_TEXT_MAXORMINS);
static const char* const msg_CV = ORV_MSG(peakweigh, ORV_TEXT_CV_ROWS);
static const char* const msg_ideal_dim = ORV_MSG(peakweigh, ORV_TEXT_IDEAL_DIM);
static const char* const msg_ideal_len = ORV_MSG(peakweigh, ORV_TEXT_IDEAL_LEN);

// Messages weigh::agree uses when the inputs' sizes do not match one another.
static const weigh::Agreements agreements = {msg_disagree, msg_maxormins, msg_CV, msg_ideal_len};

// Reads and checks every input, agrees their sizes, builds the working matrix and ideal point
// serially, then runs one of the two Chebyshev kernels into a rows x 1 float64 column.
static PyObject* peakweigh(PyObject* args, PyObject* kwargs) {
    PyObject *ObjV, *weights, *idealPoint = Py_None, *CV = Py_None, *maxormins = Py_None,
                              *Parallel = Py_False;
    static const char* const names[] = {"ObjV",      "weights",  "idealPoint", "CV",
                                        "maxormins", "Parallel", nullptr};
    parse(args, kwargs, "OO|OOOO:peakweigh", names, &ObjV, &weights, &idealPoint, &CV, &maxormins,
          &Parallel);

    const Mode mode = parallel_mode(Parallel, msg_Parallel);
    const View<double> X = weigh::objectives(ObjV, msg_ObjV);
    const View<double> W = weigh::weight_rows(weights, X, msg_weights, msg_disagree);
    const View<int32_t> mm = weigh::directions(maxormins, X, msg_maxormins);
    const View<double> cv = weigh::constraints(CV, X, msg_CV);
    const View<double> given = weigh::given_ideal(idealPoint, X, msg_ideal_dim, msg_ideal_len);
    // The cross-checks run only after each input has passed its own check, so a malformed argument
    // reports its own error first.
    weigh::agree(X, W, mm, cv, given, agreements);

    // the product and the rule run serially whatever Parallel says
    const View<double> work = weigh::working(X, mm, cv);
    // The ideal point is formed from the working matrix, after the direction signs and CV rule,
    // with the caller's idealPoint passed along.
    const View<double> z = weigh::ideal_point(work, given);

    // one weight row per individual, or one individual against every weight row
    const bool single = work.dim(0) == 1;
    // A single individual is scored once per weight row: work 1 x 3 against W 4 x 3 yields 4
    // values; otherwise there is one result per individual, e.g. work 6 x 3 yields 6.
    const npy_intp rows = single ? W.dim(0) : work.dim(0);
    // Checked so the row and column counts fit the kernels' int parameters.
    c_int(rows);
    c_int(work.dim(1));
    View<double> CombinObjV = result<double>({rows, 1});
    // The 1D kernel is used whenever the working matrix has one row, whatever W's row count.
    if (single)
        peakweigh_k::_peakweigh_1D(work.data(), rows, work.dim(1), W.data(), z.data(),
                                   CombinObjV.data(), mode);
    else
        peakweigh_k::_peakweigh(work.data(), rows, work.dim(1), W.data(), z.data(),
                                CombinObjV.data(), mode);
    return CombinObjV.release();
}

PUNISH_EXPORT_MODIFYOBJV

PyDoc_STRVAR(peakweigh_doc,
             "peakweigh : function - 切比雪夫法多目标聚合函数(Weighted Chebyshev approach)\n"
             "\n"
             "描述:\n"
             "    该函数用加权切比雪夫法把多个目标聚合为一个目标，返回单目标值组成的列向量。\n"
             "    每个个体的聚合值是各个目标上 |目标值 - 理想点坐标| * 权重 的最大值，越小越好。\n"
             "    权重带符号参与计算；相等时取先出现的项，第一项为NaN时结果为NaN，\n"
             "    之后为NaN的项被跳过。\n"
             "\n"
             "语法:\n"
             "    CombinObjV = peakweigh(ObjV, weights)\n"
             "    CombinObjV = peakweigh(ObjV, weights, idealPoint)\n"
             "    CombinObjV = peakweigh(ObjV, weights, idealPoint, CV)\n"
             "    CombinObjV = peakweigh(ObjV, weights, idealPoint, CV, maxormins)\n"
             "    CombinObjV = peakweigh(ObjV, weights, idealPoint, CV, maxormins, Parallel)\n"
             "\n"
             "输入参数:\n" ORV_DOC_WEIGH_OBJV "\n" ORV_DOC_WEIGH_WEIGHTS "\n" ORV_DOC_WEIGH_IDEAL
             "\n" ORV_DOC_WEIGH_CV "\n" ORV_DOC_WEIGH_MAXORMINS "\n" ORV_DOC_WEIGH_PARALLEL
             "\n"
             "输出参数:\n" ORV_DOC_WEIGH_RESULT
             "\n"
             "参考文献:\n"
             "    [1] Miettinen K. Nonlinear Multiobjective Optimization[M]. Boston: Kluwer "
             "Academic\n"
             "    Publishers, 1999.\n"
             "\n"
             "Core version: 2.7");

// Registers the function with its docstring, with exec_numpy run when the module loads.
ORV_SINGLE_MODULE(peakweigh, peakweigh_doc, exec_numpy)
