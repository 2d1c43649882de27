// The `Half_N` rule of the recombination operators (crossovers and blends): None or False
// gives both children of every pair, True the first child only, an int above 0 global mode
// with at most that many children; anything else fails with the module's message.
//
//   half_n(Half_N, msg)   the mode, read without running Python code (bools first).
//   rows(mode, Nind)      the rows of the result for Nind parents.
#pragma once
#include "support/orvalin.hpp"

#include <algorithm>
#include <cstdint>

namespace pairing {

struct HalfN {
    bool global;    // global mode, at most `count` children
    bool half;      // pairing mode, the first child only
    int64_t count;  // global mode: Half_N, saturated at INT64_MAX
};

inline HalfN half_n(PyObject* Half_N, const char* msg) {
    if (Half_N == Py_None || Half_N == Py_False) return {false, false, 0};
    if (Half_N == Py_True) return {false, true, 0};
    if (!PyLong_Check(Half_N)) orv::fail(msg);
    const int64_t v = orv::saturated_int(Half_N);
    if (v <= 0) orv::fail(msg);
    return {true, false, v};
}

// min(Nind, Half_N) children in global mode (compared as the host compares ints), Nind // 2
// first children or all Nind rows in pairing mode.
inline int64_t rows(const HalfN& h, int64_t Nind) {
    if (h.global) return std::min(Nind, h.count);
    return h.half ? Nind / 2 : Nind;
}

}  // namespace pairing
