// Failure reporting out of OpenMP regions, where nothing may throw.
#pragma once
#include "ref.hpp"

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

}  // namespace orv
