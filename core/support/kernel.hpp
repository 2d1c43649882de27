// The Python-free part of the support layer, for kernel headers: constants, the generators,
// the loops and the failure channel. Kernel headers include this and nothing of Python.
#pragma once
#include "numeric.hpp"
#include "rng.hpp"
#include "loops.hpp"
