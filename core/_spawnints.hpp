// spawnints' kernel: every variable integer (see _spawnmixed.hpp).
#pragma once
#include "_spawnmixed.hpp"

inline bool _spawnints(int32_t* Chrom, int Nind, int Lind, double* lbs, double* ubs,
                       uint32_t randDelta, int Parallel) {
    return spawn_ri::fill<spawn_ri::Kind::ints>(Chrom, Nind, Lind, lbs, ubs, nullptr, randDelta,
                                                Parallel);
}
