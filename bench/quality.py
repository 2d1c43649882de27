"""Topic quality: IGD and the hypervolume against moocore, pymoo and pygmo.

Fronts are mutually non-dominated points strictly inside the unit box: on a quarter circle
(M = 2) or an octant of the sphere (M >= 3), scaled by 0.9. HV is called with a reference
front whose 1.1-fold maximum is 1 in every objective, so the peers measure the same front
against the reference point (1, ..., 1): moocore.hypervolume, pymoo's HV indicator and
pygmo.hypervolume(...).compute. From four objectives on HV estimates by Monte Carlo with
100000 samples: its rows stand beside moocore's exact value and moocore's Monte Carlo estimate
(hv_approx, method DZ2019-MC) with the same sample count. HyperVolume(front).compute(M) is the
exact sweep at M = 4 to 6, beside moocore's exact value (pymoo and pygmo as well on the small
fronts). IGD is 5000 x 5000 x 3 against moocore.igd and pymoo's IGD indicator. gapmatrix
(Euclidean and cosine, 2000 x 2000 x 3) against SciPy's cdist and NumPy (the squared-norm
expansion; unit rows and a matrix product). A peer that is not installed is left out. Run
alone: python bench/quality.py
"""
import sys
from functools import partial

import numpy as np

import suite
from peers import pymoo, pygmo
from orvalin.core import gapmatrix, indicator

try:
    import moocore
except ImportError:
    moocore = None

HV_SIZES = [100, 500, 1000, 2000]
MONTE_SIZES = [100, 1000]
CLASS_SIZES = {4: [100, 1000], 5: [100, 1000], 6: [100]}
SAMPLES = 100000


def front(rng, n, m):
    x = np.abs(rng.standard_normal((n, m))) + 1e-3
    return np.ascontiguousarray(0.9 * x / np.linalg.norm(x, axis=1, keepdims=True))


def hv_peers(F, exact_only=False):
    m = F.shape[1]
    ref = np.ones(m)
    peers = []
    if moocore:
        peers.append(suite.Peer("moocore hypervolume", partial(moocore.hypervolume, F, ref=ref)))
    if exact_only:
        return peers
    if pymoo:
        from pymoo.indicators.hv import HV as PymooHV
        peers.append(suite.Peer("pymoo HV", partial(PymooHV(ref_point=ref), F)))
    if pygmo:
        peers.append(suite.Peer("pygmo hypervolume",
                                lambda: pygmo.hypervolume(F).compute(ref)))
    return peers


def cases():
    rng = np.random.default_rng(0)
    A, B = rng.random((5000, 3)), rng.random((5000, 3))
    peers = []
    if moocore:
        peers.append(suite.Peer("moocore igd", partial(moocore.igd, A, ref=B)))
    if pymoo:
        from pymoo.indicators.igd import IGD as PymooIGD
        peers.append(suite.Peer("pymoo IGD", partial(PymooIGD(B), A)))
    yield suite.Case("IGD", "5000x5000x3", partial(indicator.IGD, A, B),
                     partial(indicator.IGD, A, B, True), peers)

    X, Y = rng.random((2000, 3)), rng.random((2000, 3))
    try:
        from scipy.spatial.distance import cdist
    except ImportError:
        cdist = None

    def numpy_euclidean():
        d2 = (X * X).sum(1)[:, None] + (Y * Y).sum(1)[None, :] - 2 * X @ Y.T
        return np.sqrt(np.maximum(d2, 0))

    def numpy_cosine():
        Xu = X / np.linalg.norm(X, axis=1, keepdims=True)
        Yu = Y / np.linalg.norm(Y, axis=1, keepdims=True)
        return 1 - Xu @ Yu.T

    for metric, numpy_peer in (("euclidean", numpy_euclidean), ("cosine", numpy_cosine)):
        peers = [suite.Peer("NumPy", numpy_peer)]
        if cdist:
            peers.append(suite.Peer("SciPy cdist", partial(cdist, X, Y, metric)))
        yield suite.Case(f"gapmatrix {metric}", "2000x2000x3",
                         partial(gapmatrix.gapmatrix, X, Y, metric),
                         partial(gapmatrix.gapmatrix, X, Y, metric, True), peers)

    for m in (2, 3):
        PF = np.full((1, m), 1 / 1.1)
        for n in HV_SIZES:
            F = front(rng, n, m)
            yield suite.Case("HV", f"M={m} n={n}", partial(indicator.HV, F, PF),
                             partial(indicator.HV, F, PF, True), hv_peers(F))
    for m in (4, 5):
        PF = np.full((1, m), 1 / 1.1)
        for n in MONTE_SIZES:
            F = front(rng, n, m)
            peers = hv_peers(F, exact_only=True)
            if moocore:
                peers.append(suite.Peer("moocore hv_approx (Monte Carlo)",
                                        partial(moocore.hv_approx, F, ref=np.ones(m),
                                                nsamples=SAMPLES, seed=1,
                                                method="DZ2019-MC")))
            yield suite.Case("HV (Monte Carlo)", f"M={m} n={n}", partial(indicator.HV, F, PF),
                             partial(indicator.HV, F, PF, True), peers)
    for m, sizes in CLASS_SIZES.items():
        for n in sizes:
            F = front(rng, n, m)
            yield suite.Case("HyperVolume.compute", f"M={m} n={n}",
                             lambda F=F, m=m: indicator.HyperVolume(F).compute(m), None,
                             hv_peers(F, exact_only=n > 100))


if __name__ == "__main__":
    sys.exit(suite.main(["quality"], ["quality"] + sys.argv[1:]))
