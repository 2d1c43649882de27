// Permutation populations: every row holds Lind distinct values of [Lb, Ub], drawn without
// replacement (randomChoice) over the pool of n = Ub - Lb + 1 values.
//
// Each row starts from a fresh swap map. The map (n int32) is allocated once per thread and
// after a row only the entries the row wrote are restored to -1, so a row costs O(Lind), not
// O(n); a row that exhausts the pool (Lind == n) ends with update_restNum's refill instead.
// Serial: one stream seeded with randDelta, rows in order; parallel: row i seeded with
// randDelta + i. Assumes 1 <= Lind <= n.
#pragma once
#include "support/kernel.hpp"
#include "_randomChoice.hpp"

#include <cstddef>
#include <cstdint>

namespace spawnorders_k {

// Per-thread scratch: the swap map and the positions the current row wrote.
struct Scratch {
    orv::Buffer<int32_t> flags;
    orv::Buffer<int64_t> written;
};

// Fills Chrom (Nind x Lind, row-major). Reports to `status` when a thread's swap map or
// position list cannot be allocated.
inline void _spawnorders(int32_t* Chrom, int64_t Nind, int64_t Lind, int32_t Lb, int32_t Ub,
                         uint32_t randDelta, orv::Mode mode, orv::Status& status) noexcept {
    // the pool size in wrapping 32-bit arithmetic, as the front end checked it against Lind
    const int64_t n =
        static_cast<int32_t>(static_cast<uint32_t>(Ub) - static_cast<uint32_t>(Lb) + 1u);
    const uint32_t base = static_cast<uint32_t>(Lb);
    const size_t flag_size = randomChoice::flag_bytes(n);
    const bool exhausts = Lind == n;
    orv::for_items_scratch<Scratch>(
        Nind, randDelta, mode, Lind * 12, [&](int64_t i, auto& gen, Scratch& s) noexcept {
            if (!s.flags) {
                s.flags = randomChoice::new_flags(n, status, "the swap map");
                if (!s.flags) return false;
                if (!exhausts) {
                    s.written = orv::Buffer<int64_t>(static_cast<size_t>(Lind), status,
                                                     "the drawn positions");
                    if (!s.written) return false;
                }
            }
            int32_t* flags = s.flags.get();
            int32_t* row = Chrom + i * Lind;
            int64_t restNum = n;
            if (exhausts) {
                for (int64_t j = 0; j < Lind; ++j) {
                    row[j] = static_cast<int32_t>(
                        base + randomChoice::randomChoice(gen, flags, n, restNum));
                    restNum = randomChoice::update_restNum(flags, flag_size, n, restNum);
                }
            } else {
                int64_t* written = s.written.get();
                for (int64_t j = 0; j < Lind; ++j) {
                    row[j] = static_cast<int32_t>(
                        base + randomChoice::randomChoice_at(gen, flags, restNum, written[j]));
                    restNum = randomChoice::update_restNum(flags, flag_size, n, restNum);
                }
                for (int64_t j = 0; j < Lind; ++j) flags[written[j]] = -1;
            }
            return true;
        });
}

}  // namespace spawnorders_k
