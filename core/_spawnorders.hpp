// Permutation populations: every row holds Lind distinct values of [Lb, Ub], drawn without
// replacement (randomChoice) over the pool of n = Ub - Lb + 1 values.
//
// Each row starts from a fresh swap map. The map (n int32) is allocated once per thread and
// after a row only the entries the row wrote are restored to -1, so a row costs O(Lind), not
// O(n); a row that exhausts the pool (Lind == n) ends with update_restNum's refill instead.
// Serial: one stream seeded with randDelta, rows in order; parallel: row i seeded with
// randDelta + i. Assumes 1 <= Lind <= n.
#pragma once
#include "support/random.hpp"
#include "_randomChoice.hpp"

#include <cstdint>
#include <cstdlib>

namespace spawn_p {

// Per-thread scratch: the swap map and the positions the current row wrote.
struct Scratch {
    int32_t* flags = nullptr;
    int64_t* written = nullptr;
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        std::free(flags);
        std::free(written);
    }
};

}  // namespace spawn_p

// Returns false when memory for a swap map runs out.
inline bool _spawnorders(int32_t* Chrom, int Nind, int Lind, int Lb, int Ub, uint32_t randDelta,
                         int Parallel) {
    // the pool size in wrapping 32-bit arithmetic, as the front end checked it against Lind
    const int64_t n =
        static_cast<int32_t>(static_cast<uint32_t>(Ub) - static_cast<uint32_t>(Lb) + 1u);
    const uint32_t base = static_cast<uint32_t>(Lb);
    const int64_t lind = Lind;
    const size_t flag_size = orv::flag_bytes(n);
    const bool exhausts = lind == n;
    return orv::for_items_scratch<spawn_p::Scratch>(
        Nind, randDelta, Parallel, [&](int64_t i, auto& rand, spawn_p::Scratch& s) {
            if (!s.flags) {
                s.flags = orv::new_flags(n);
                if (!s.flags) return false;
                if (!exhausts) {
                    s.written = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * lind));
                    if (!s.written) return false;
                }
            }
            int32_t* row = Chrom + i * lind;
            int64_t restNum = n;
            if (exhausts) {
                for (int64_t j = 0; j < lind; ++j) {
                    row[j] =
                        static_cast<int32_t>(base + orv::randomChoice(rand, s.flags, n, restNum));
                    restNum = orv::update_restNum(s.flags, flag_size, n, restNum);
                }
            } else {
                for (int64_t j = 0; j < lind; ++j) {
                    row[j] = static_cast<int32_t>(
                        base + orv::randomChoice_at(rand, s.flags, restNum, s.written[j]));
                    restNum = orv::update_restNum(s.flags, flag_size, n, restNum);
                }
                for (int64_t j = 0; j < lind; ++j) s.flags[s.written[j]] = -1;
            }
            return true;
        });
}
