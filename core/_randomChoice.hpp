// Draw without replacement: hands out 0 .. n-1 once each per cycle, in random order, in
// constant time per draw, by a partial Fisher-Yates shuffle over a sparse swap map.
//
// The map `flags` holds n int32 entries; -1 means "the position holds its own index". With
// a[i] = flags[i] (or i when that is -1), a[0 .. restNum-1] are the values not yet handed out
// in this cycle. A fresh map is all -1 (every byte 0xFF) with restNum = n. One cycle:
//     v = randomChoice(gen, flags, n, r);  r = update_restNum(flags, flag_bytes(n), n, r);
// Each draw takes exactly one number from `gen`; the update refills the map when the cycle
// ends. The generator is the process-wide C one (CRand) or a private one (PrivRand).
#pragma once
#include "support/kernel.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace randomChoice {

// Bytes of a swap map over a pool of n values.
inline size_t flag_bytes(int64_t var_num) noexcept {
    return static_cast<size_t>(var_num) * sizeof(int32_t);
}

// A fresh map of n entries (all -1) from malloc, or nullptr when memory runs out; free() it.
inline int32_t* new_flags(int64_t var_num) noexcept {
    const size_t bytes = flag_bytes(var_num);
    auto* flags = static_cast<int32_t*>(std::malloc(bytes ? bytes : 1));
    if (flags) std::memset(flags, 0xFF, bytes);
    return flags;
}

// A fresh map of n entries (all -1) owned by a Buffer; empty when it cannot be allocated,
// which is reported to `status` under `what`. Safe inside OpenMP regions.
inline orv::Buffer<int32_t> new_flags(int64_t var_num, orv::Status& status,
                                      const char* what) noexcept {
    orv::Buffer<int32_t> flags(static_cast<size_t>(var_num), status, what);
    if (flags) std::memset(flags.get(), 0xFF, flag_bytes(var_num));
    return flags;
}

// randomChoice, also giving the map position k it wrote, for callers that restore a map entry
// by entry instead of refilling it.
template <class G>
inline int32_t randomChoice_at(G& gen, int32_t* flags, int64_t restNum, int64_t& k) noexcept {
    k = gen() % restNum;
    const int32_t chosen = flags[k] != -1 ? flags[k] : static_cast<int32_t>(k);
    const int64_t last = restNum - 1;
    flags[k] = flags[last] != -1 ? flags[last] : static_cast<int32_t>(last);
    return chosen;
}

// One value of the current cycle: k = rand() % restNum picks a live position, its value is
// handed out and replaced by the value at the last live position. `var_num` is not read.
template <class G>
inline int32_t randomChoice(G& gen, int32_t* flags, int64_t var_num, int64_t restNum) noexcept {
    int64_t k;
    return randomChoice_at(gen, flags, restNum, k);
}

// The restNum for the next draw; after the last value of a cycle the map is refilled with -1
// (`flag_size` bytes) and a new cycle over all `var_num` values begins.
inline int64_t update_restNum(int32_t* flags, size_t flag_size, int64_t var_num,
                              int64_t restNum) noexcept {
    if (restNum != 1) return restNum - 1;
    std::memset(flags, 0xFF, flag_size);
    return var_num;
}

}  // namespace randomChoice
