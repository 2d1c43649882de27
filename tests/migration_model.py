"""migrate written with NumPy, step by step, drawing exactly what the module draws from
NumPy's global generator: the tests' model, and the NumPy peer of bench/migration.py."""
import math

import numpy as np


def model(PopSizes, MIGR=0.2, Structure=0, Select=0, Replacement=0, FitnVs=None, Separate=True):
    rate = np.float32(MIGR)
    sizes = np.array(PopSizes).astype(np.int32)
    SUBPOP = len(PopSizes)
    rank = None
    if Select == 1 or Replacement == 2:
        rank = [np.argsort(-FitnVs[k].T[0]).astype(np.int32) for k in range(SUBPOP)]
    r0 = np.arange(SUBPOP)
    if Structure == 0:
        fp = (r0 + np.random.randint(SUBPOP)).astype(np.int32) % SUBPOP
    elif Structure == 1:
        fp = (r0 + np.random.choice([-1, 1], size=SUBPOP)).astype(np.int32) % SUBPOP
    else:
        fp = (r0 - 1).astype(np.int32) % SUBPOP
    stay_lists, emigrants = [], []
    every = np.arange(np.sum(sizes)).astype(np.int32)
    offset = 0
    for k in range(SUBPOP):
        n = int(sizes[k])
        indices = np.arange(n).astype(np.int32) if Separate else every[offset:offset + n]
        offset += n
        m = 1 if math.isnan(rate) else max(int(np.float32(n) * rate), 1)
        if Select == 0:
            out = np.random.choice(n, m, replace=False).astype(np.int32)
        else:
            out = rank[k][:m]
        emigrants.append(list(indices[out]))
        if Replacement == 0:
            stay = np.delete(indices, out)
        elif Replacement == 1:
            stay = indices[np.random.choice(n - m + 1, n - m, replace=False)]
        else:
            stay = indices[rank[k][m:]]
        stay_lists.append(stay.tolist() if Separate else list(stay))
    if Separate:
        return stay_lists, [emigrants[f] for f in fp], fp
    return [np.hstack([emigrants[fp[k]], stay_lists[k]]).astype(np.int32).tolist()
            for k in range(SUBPOP)]
