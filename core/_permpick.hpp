// Random permutation selection: the first M entries of a random permutation of 0 .. N-1.
#pragma once
#include "_randomChoice.hpp"
#include "support/random.hpp"

#include <cstdint>
#include <cstdlib>

// Partial Fisher-Yates shuffle over a draw table of N ints (randomChoice): after
// srand(randDelta), result[i] is drawn from the N - i indices not drawn yet, one rand() per
// pick, kept in draw order. O(N + M) time, 4·N bytes of scratch (sized in size_t, no 32-bit
// product). Returns false when the table cannot be allocated, with nothing written.
inline bool _permpick(int32_t N, int32_t M, int32_t* result, int32_t randDelta) {
    std::srand(static_cast<unsigned>(randDelta));
    if (M <= 0) return true;
    int32_t* flags = orv::new_flags(N);
    if (!flags) return false;
    orv::CRand gen;
    for (int32_t i = 0; i < M; ++i) result[i] = orv::randomChoice(gen, flags, N, N - i);
    std::free(flags);
    return true;
}
