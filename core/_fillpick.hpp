// Random compensation selection: one random cyclic shift of 0 .. Nind-1.
#pragma once
#include <cstdint>
#include <cstdlib>

// NewChrIx[i] = (i + Rg) mod Nind with one offset Rg in 1 .. Nind-1 (0 for Nind 1), drawn
// once in the calling thread after srand(randDelta); so no entry equals its own position
// when Nind >= 2. The sum is formed in 64 bits. O(Nind), no allocation; the parallel fill
// writes the same entries as the serial one.
inline void _fillpick(int32_t* NewChrIx, int32_t Nind, int32_t randDelta, int32_t Parallel) {
    std::srand(static_cast<unsigned>(randDelta));
    const int64_t Rg = Nind == 1 ? 0 : std::rand() % (Nind - 1) + 1;
    const int64_t n = Nind;
    if (Parallel == 1) {
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < n; ++i) NewChrIx[i] = static_cast<int32_t>((i + Rg) % n);
    } else if (Parallel == 0) {
        for (int64_t i = 0; i < n; ++i) NewChrIx[i] = static_cast<int32_t>((i + Rg) % n);
    }
}
