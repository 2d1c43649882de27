// Failure reporting out of OpenMP regions, where nothing may throw.
#pragma once
#include "ref.hpp"

#include <cstdint>

namespace orv {

// Set inside a region (any thread), raised after it by the front end.
class RegionStatus {
  public:
    void no_memory() {
#pragma omp atomic write
        nomem_ = 1;
    }
    bool failed() const { return nomem_ != 0; }
    // Raise MemoryError when any item ran out of memory.
    void raise() const {
        if (nomem_) {
            PyErr_NoMemory();
            throw_py();
        }
    }

  private:
    int nomem_ = 0;
};

// Run body(i) for every item i < n that draws no random numbers. Parallel 1: static split over
// the OpenMP team; 0: items in order in the calling thread; any other flag does nothing. The
// body must not throw.
template <class Body>
inline void for_rows(int64_t n, int Parallel, Body&& body) {
    if (Parallel == 1) {
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < n; ++i) body(i);
    } else if (Parallel == 0) {
        for (int64_t i = 0; i < n; ++i) body(i);
    }
}

}  // namespace orv
