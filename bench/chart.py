"""Topic chart: traitchart beside the same static plot drawn with matplotlib directly.

A static plot of 1000 individuals of two variables (one point each, with a legend) on the Agg
backend, the figure closed after each call. The peer makes the same figure with pyplot's
plot, labels, legend, a pause of 1 ms (as ours takes; a pause of 0 waits for ever) and show. Run alone: python bench/chart.py
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import suite  # noqa: E402
from orvalin.core import traitchart  # noqa: E402

N = 1000
PAUSE = 1e-3


def ours(Vars):
    ax = traitchart.traitchart(Vars, "pop", False, "static", None, PAUSE)
    plt.close("all")
    return ax


def pyplot(Vars):
    fig = plt.figure()
    ax = fig.add_subplot(111)
    ax.plot(Vars[:, 0], Vars[:, 1], "o", label="pop")
    ax.set_xlabel("Variable 1")
    ax.set_ylabel("Variable 2")
    ax.legend()
    plt.pause(PAUSE)
    plt.show()
    plt.close("all")
    return ax


def cases():
    Vars = np.random.default_rng(6).random((N, 2))
    yield suite.Case("traitchart", f"N={N} 2 variables", lambda: ours(Vars), None,
                     [suite.Peer("matplotlib pyplot", lambda: pyplot(Vars))])


if __name__ == "__main__":
    sys.exit(suite.main(["chart"], ["chart"] + sys.argv[1:]))
