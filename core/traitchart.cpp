// traitchart: draws a population's decision variables through matplotlib, as one static
// picture or frame by frame into the same axes, and saves the picture on request.
// Everything goes through the Python objects of NumPy and matplotlib; `np`, `matplotlib` and
// `plt` are looked up in the module's namespace at each use.
#include "support/orvalin.hpp"

using namespace orv;

// Messages in check order.
static const char* const msg_saveFlag =
    ORV_MSG(traitchart,
            "The saveFlag must be False when ax is not None. "
            "(当ax是非None和非static时，保存标记saveFlag必须是False。)");
static const char* const msg_gridFlag =
    ORV_MSG(traitchart,
            "The gridFlag must be True or False. (当gridFlag不是None时，其值必须是True或False。)");

namespace {

Ref str(const char* s) {
    return own(PyUnicode_FromString(s));
}

// obj.<name>(*args, **kw)
Ref call_kw(const Ref& obj, const char* name, std::initializer_list<PyObject*> args,
            const Ref& kw) {
    Ref fn = attribute(obj, name);
    Ref tuple = own(PyTuple_New(static_cast<Py_ssize_t>(args.size())));
    Py_ssize_t i = 0;
    for (PyObject* a : args) {
        Py_INCREF(a);
        PyTuple_SET_ITEM(tuple.get(), i++, a);
    }
    return own(PyObject_Call(fn.get(), tuple.get(), kw.get()));
}

// Vars.shape[i], read afresh
Ref shape_entry(PyObject* Vars, long i) {
    Ref shape = own(PyObject_GetAttrString(Vars, "shape"));
    Ref key = py_int(i);
    return own(PyObject_GetItem(shape.get(), key.get()));
}

// Vars.shape[1] <op> v
bool nvar_is(PyObject* Vars, long v, int op) {
    Ref nvar = shape_entry(Vars, 1);
    return compare_int(nvar.get(), v, op);
}

// x[:, j] (j an int) or x[:, j:] (from_on)
Ref column(PyObject* x, long j, bool from_on = false) {
    Ref all = own(PySlice_New(nullptr, nullptr, nullptr));
    Ref jj = py_int(j);
    Ref second = from_on ? own(PySlice_New(jj.get(), nullptr, nullptr)) : jj;
    Ref key = own(PyTuple_Pack(2, all.get(), second.get()));
    return own(PyObject_GetItem(x, key.get()));
}

// xyzLabel[i], or the default
Ref axis_label(PyObject* xyzLabel, long i, const char* fallback) {
    if (xyzLabel == Py_None) return str(fallback);
    Ref key = py_int(i);
    return own(PyObject_GetItem(xyzLabel, key.get()));
}

// the keywords of every plotted line: markersize 3, color "steelblue" (and the label)
Ref line_style(PyObject* label) {
    if (label) return own(Py_BuildValue("{s:i,s:s,s:O}", "markersize", 3, "color", "steelblue",
                                        "label", label));
    return own(Py_BuildValue("{s:i,s:s}", "markersize", 3, "color", "steelblue"));
}

// pyplot.figure(); ax = figure.gca(); pyplot.ion()
Ref new_axes(PyObject* module) {
    Ref fig = call_method(module_global(module, "plt"), "figure");
    Ref ax = call_method(fig, "gca");
    call_method(module_global(module, "plt"), "ion");
    return ax;
}

}  // namespace

static PyObject* traitchart(PyObject* module, PyObject* args, PyObject* kwargs) {
    Ref empty = str("");
    Ref static_text = str("static");
    Ref interval_default = py_float(0.01);
    PyObject *Vars, *Label = empty.get(), *saveFlag = Py_None, *ax_given = static_text.get(),
                    *gen = Py_None, *interval = interval_default.get(), *title = empty.get(),
                    *save_path = empty.get(), *xyzLabel = Py_None, *gridFlag = Py_False;
    static const char* const names[] = {"Vars",     "Label", "saveFlag",  "ax",       "gen",
                                        "interval", "title", "save_path", "xyzLabel", "gridFlag",
                                        nullptr};
    parse(args, kwargs, "O|OOOOOOOOO:traitchart", names, &Vars, &Label, &saveFlag, &ax_given, &gen,
          &interval, &title, &save_path, &xyzLabel, &gridFlag);
    Ref ax = Ref::borrow(ax_given);
    Ref label = Ref::borrow(Label);

    if (saveFlag == Py_None) saveFlag = Py_False;
    if (rich_compare(saveFlag, Py_False, Py_NE) && ax.get() != Py_None &&
        !rich_compare(ax.get(), static_text.get(), Py_EQ))
        fail(msg_saveFlag);
    if (gridFlag == Py_None)
        gridFlag = Py_False;
    else if (!PyBool_Check(gridFlag))
        fail(msg_gridFlag);

    {
        Ref rc = attribute(module_global(module, "matplotlib"), "rcParams");
        Ref family = str("SimHei");
        check_status(PyMapping_SetItemString(rc.get(), "font.family", family.get()));
        Ref rc2 = attribute(module_global(module, "matplotlib"), "rcParams");
        check_status(PyMapping_SetItemString(rc2.get(), "axes.unicode_minus", Py_False));
    }

    // kind of call and legend text
    const bool static_flag = rich_compare(ax.get(), static_text.get(), Py_EQ);
    const bool first_flag = ax.get() == Py_None || static_flag;
    Ref labels;
    if (label.get() == Py_None || rich_compare(label.get(), empty.get(), Py_EQ)) {
        label = empty;
        labels = empty;
    } else if (gen == Py_None) {
        labels = label;
    } else {
        Ref text = own(PyNumber_Add(str("The ").get(), label.get()));
        text = own(PyNumber_Add(text.get(), str(" in the ").get()));
        text = own(PyNumber_Add(text.get(), own(PyObject_Str(gen)).get()));
        labels = own(PyNumber_Add(text.get(), str(" generation").get()));
    }

    // drawing, by the number of variables. An object array is read from a private copy: an
    // element whose conversion resizes the caller's array then frees nothing being drawn.
    Ref held = hold_objects(Ref::borrow(Vars));
    Vars = held.get();
    if (nvar_is(Vars, 1, Py_EQ)) {
        Ref xl = axis_label(xyzLabel, 0, "Variable Number");
        Ref yl = axis_label(xyzLabel, 1, "Value");
        if (first_flag) ax = new_axes(module);
        call_method(ax, "cla");
        Ref nind = shape_entry(Vars, 0);
        Ref zero = py_int(0);
        if (rich_compare(nind.get(), zero.get(), Py_NE)) {
            Ref x = call_method(module_global(module, "np"), "ones", {nind.get()});
            Ref T = own(PyObject_GetAttrString(Vars, "T"));
            Ref row = own(PyObject_GetItem(T.get(), zero.get()));
            call_kw(ax, "plot", {x.get(), row.get(), str("o").get()}, line_style(labels.get()));
        }
        call_method(ax, "set_xlabel", {xl.get()});
        call_method(ax, "set_ylabel", {yl.get()});
    } else if (nvar_is(Vars, 2, Py_EQ)) {
        Ref xl = axis_label(xyzLabel, 0, "Variable 1");
        Ref yl = axis_label(xyzLabel, 1, "Variable 2");
        if (first_flag) ax = new_axes(module);
        call_method(ax, "cla");
        call_kw(ax, "plot", {column(Vars, 0).get(), column(Vars, 1).get(), str("o").get()},
                line_style(labels.get()));
        call_method(ax, "set_xlabel", {xl.get()});
        call_method(ax, "set_ylabel", {yl.get()});
    } else if (nvar_is(Vars, 3, Py_EQ)) {
        Ref xl = axis_label(xyzLabel, 0, "Variable 1");
        Ref yl = axis_label(xyzLabel, 1, "Variable 2");
        Ref zl = axis_label(xyzLabel, 2, "Variable 3");
        if (first_flag) {
            // the new figure's axes with the projection "3d"
            Ref size = own(Py_BuildValue("{s:(id)}", "figsize", 7, 4.6));
            Ref fig = call_kw(module_global(module, "plt"), "figure", {}, size);
            Ref projection = own(Py_BuildValue("{s:s}", "projection", "3d"));
            ax = call_kw(fig, "add_subplot", {}, projection);
            Ref view = own(Py_BuildValue("{s:i,s:i}", "elev", 30, "azim", 45));
            call_kw(ax, "view_init", {}, view);
            call_method(module_global(module, "plt"), "ion");
        }
        call_method(ax, "cla");
        call_kw(ax, "plot",
                {column(Vars, 0).get(), column(Vars, 1).get(), column(Vars, 2).get(),
                 str("o").get()},
                line_style(labels.get()));
        call_method(ax, "set_xlabel", {xl.get()});
        call_method(ax, "set_ylabel", {yl.get()});
        call_method(ax, "set_zlabel", {zl.get()});
    } else if (nvar_is(Vars, 3, Py_GT)) {
        Ref xl = axis_label(xyzLabel, 0, "Variable Number");
        Ref yl = axis_label(xyzLabel, 1, "Value");
        if (first_flag) ax = new_axes(module);
        call_method(ax, "cla");
        Ref nind = shape_entry(Vars, 0);
        Ref zero = py_int(0);
        if (rich_compare(nind.get(), zero.get(), Py_NE)) {
            // X: Nvar x Nind, every column 1, 2, ..., Nvar; V: the transpose of Vars
            Ref nvar = shape_entry(Vars, 1);
            Ref one = py_int(1);
            Ref stop = own(PyNumber_Add(nvar.get(), one.get()));
            Ref steps = call_method(module_global(module, "np"), "arange", {one.get(), stop.get()});
            Ref reps = own(PyTuple_Pack(2, nind.get(), one.get()));
            Ref tiled = call_method(module_global(module, "np"), "tile", {steps.get(), reps.get()});
            Ref X = attribute(tiled, "T");
            Ref V = own(PyObject_GetAttrString(Vars, "T"));
            call_kw(ax, "plot", {column(X.get(), 0).get(), column(V.get(), 0).get(),
                                 str("o").get()},
                    line_style(labels.get()));
            call_kw(ax, "plot", {column(X.get(), 1, true).get(), column(V.get(), 1, true).get(),
                                 str("o").get()},
                    line_style(nullptr));
        }
        call_method(ax, "set_xlabel", {xl.get()});
        call_method(ax, "set_ylabel", {yl.get()});
    }

    if (rich_compare(labels.get(), empty.get(), Py_NE)) call_method(ax, "legend");
    call_method(ax, "grid", {gridFlag});

    if (rich_compare(saveFlag, Py_True, Py_EQ)) {
        if (rich_compare(label.get(), empty.get(), Py_EQ)) label = str("result1");
        Ref name = own(PyNumber_Add(save_path, label.get()));
        name = own(PyNumber_Add(name.get(), str(".svg").get()));
        Ref kw = own(Py_BuildValue("{s:i,s:s}", "dpi", 600, "bbox_inches", "tight"));
        call_kw(module_global(module, "plt"), "savefig", {name.get()}, kw);
    }
    call_method(module_global(module, "plt"), "pause", {interval});
    if (static_flag) call_method(module_global(module, "plt"), "ioff");
    call_method(module_global(module, "plt"), "show");
    return ax.release();
}

PyDoc_STRVAR(
    traitchart_doc,
    "traitchart : function - 决策变量绘图函数\n"
    "\n"
    "描述:\n"
    "    该函数用matplotlib绘制种群的决策变量：两个或三个变量时每个个体是决策空间中的一个点；\n"
    "    一个或多于三个变量时，每个个体的每个变量值画在该变量的序号之上。\n"
    "    可以绘制一幅静态图，也可以在同一个坐标轴中逐帧绘制(进化过程中每代刷新一次)，\n"
    "    并可按需把图保存为svg文件。\n"
    "\n"
    "语法:\n"
    "    newAx = traitchart(Vars)\n"
    "    newAx = traitchart(Vars, Label)\n"
    "    newAx = traitchart(Vars, Label, saveFlag)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen, interval)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen, interval, title)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen, interval, title, save_path)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen, interval, title, save_path, xyzLabel)\n"
    "    newAx = traitchart(Vars, Label, saveFlag, ax, gen, interval, title, save_path, xyzLabel,\n"
    "                       gridFlag)\n"
    "\n"
    "输入参数:\n"
    "    Vars      : array - 决策变量矩阵(Nind行Nvar列的Numpy ndarray)，每行是一个个体。\n"
    "\n"
    "    Label     : str - 图例的名称，也是所保存文件的名称，缺省或为None时为空字符串；\n"
    "                为空时不画图例。\n"
    "\n"
    "    saveFlag  : bool - 是否保存图片，缺省或为None时为False；只有等于True时才保存。\n"
    "                当ax既不是None也不是'static'时必须为False。\n"
    "\n"
    "    ax        : 'static'(缺省) - 绘制静态图：新建图形，绘图后关闭交互模式再显示；\n"
    "                None          - 逐帧绘图的第一帧：新建图形并打开交互模式，返回新的坐标轴；\n"
    "                坐标轴对象    - 逐帧绘图的后续帧：清空该坐标轴后重新绘制。\n"
    "\n"
    "    gen       : int - 当前代数，不为None且Label非空时图例为\"The Label in the gen generation\"。\n"
    "\n"
    "    interval  : float - 绘图后暂停的秒数，缺省为0.01，原样传给matplotlib的pause。\n"
    "\n"
    "    title     : str - 保留参数，不起作用。\n"
    "\n"
    "    save_path : str - 保存路径，直接加在文件名之前(不自动添加分隔符)，缺省为空字符串；\n"
    "                文件名为save_path + Label + '.svg'，Label为空时为'result1'。\n"
    "\n"
    "    xyzLabel  : list - 坐标轴标签，依次为x、y(三个变量时还有z)轴的标签；缺省或为None时：\n"
    "                一个或多于三个变量时为'Variable Number'和'Value'，\n"
    "                两个或三个变量时为'Variable 1'、'Variable 2'(和'Variable 3')。\n"
    "\n"
    "    gridFlag  : bool - 是否画网格，缺省或为None时为False，否则必须是True或False。\n"
    "\n"
    "输出参数:\n"
    "    newAx     : 所绘制的坐标轴：静态图和第一帧时为新建的坐标轴，后续帧时为传入的ax。\n"
    "\n"
    "注意:\n"
    "    每次调用都会把matplotlib的'font.family'设为'SimHei'，'axes.unicode_minus'设为False。\n"
    "\n"
    "Core version: 2.7");

// import numpy as np, import matplotlib, import matplotlib.pyplot as plt,
// from mpl_toolkits.mplot3d import Axes3D (which provides the projection "3d")
static int traitchart_exec(PyObject* module) {
    if (exec_numpy(module) < 0) return -1;
    if (!import_as(module, "matplotlib", "matplotlib")) return -1;
    PyObject* pyplot = PyImport_ImportModule("matplotlib.pyplot");
    if (!pyplot) return -1;
    if (PyModule_AddObject(module, "plt", pyplot) < 0) {
        Py_DECREF(pyplot);
        return -1;
    }
    PyObject* toolkit = PyImport_ImportModule("mpl_toolkits.mplot3d");
    if (!toolkit) return -1;
    PyObject* axes3d = PyObject_GetAttrString(toolkit, "Axes3D");
    Py_DECREF(toolkit);
    if (!axes3d) return import_name_error("Axes3D");
    if (PyModule_AddObject(module, "Axes3D", axes3d) < 0) {
        Py_DECREF(axes3d);
        return -1;
    }
    return 0;
}

ORV_SINGLE_MODULE(traitchart, traitchart_doc, traitchart_exec)
