// spawnreals' kernel: every variable real (see _spawnmixed.hpp).
#pragma once
#include "_spawnmixed.hpp"

inline bool _spawnreals(double* Chrom, int Nind, int Lind, double* lbs, double* ubs,
                        uint32_t randDelta, int Parallel) {
    return spawn_ri::fill<spawn_ri::Kind::reals>(Chrom, Nind, Lind, lbs, ubs, nullptr, randDelta,
                                                 Parallel);
}
