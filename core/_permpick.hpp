// Random permutation selection: the first M entries of a random permutation of 0 .. N-1.
#pragma once
#include "support/kernel.hpp"
#include "_randomChoice.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace permpick_k {

// Partial Fisher-Yates shuffle over a swap map of N ints (randomChoice): after
// srand(randDelta), result[i] is drawn from the N - i indices not drawn yet, one rand() per
// pick, kept in draw order. O(N + M) time, 4·N bytes of scratch. When the map cannot be
// allocated nothing is written and `status` says so.
inline void _permpick(int64_t N, int64_t M, int32_t* result, uint32_t randDelta,
                      orv::Status& status) {
    orv::serial_stream(randDelta, [&](auto& gen) noexcept {
        if (M <= 0) return;
        orv::Buffer<int32_t> flags(static_cast<size_t>(N), status, "the swap map");
        if (!flags) return;
        std::memset(flags.get(), 0xFF, static_cast<size_t>(N) * sizeof(int32_t));  // all -1
        for (int64_t i = 0; i < M; ++i)
            result[i] = randomChoice::randomChoice(gen, flags.get(), N, N - i);
    });
}

}  // namespace permpick_k
