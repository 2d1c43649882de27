// Random compensation selection: one random cyclic shift of 0 .. Nind-1.
#pragma once
#include "support/kernel.hpp"

#include <cstdint>
#include <cstdlib>

namespace fillpick_k {

// NewChrIx[i] = (i + Rg) mod Nind with one offset Rg in 1 .. Nind-1 (0 for Nind 1), drawn
// once in the calling thread after srand(randDelta); so no entry equals its own position
// when Nind >= 2. The sum is formed in 64 bits. O(Nind), no allocation; the parallel fill
// writes the same entries as the serial one. NewChrIx: Nind >= 1 int32.
inline void _fillpick(int32_t* NewChrIx, int64_t Nind, uint32_t randDelta, orv::Mode mode) {
    std::srand(randDelta);
    orv::CRand gen;
    const int64_t Rg = Nind == 1 ? 0 : gen() % (Nind - 1) + 1;
    orv::for_rows(Nind, mode, 2,
                  [&](int64_t i) noexcept { NewChrIx[i] = static_cast<int32_t>((i + Rg) % Nind); });
}

}  // namespace fillpick_k
