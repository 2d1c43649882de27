// The row scaling of the modules that take `maxormins`: every column of a matrix multiplied by
// its own integer factor (1 to minimise, -1 to maximise, whatever int32 the caller's entry
// became).
#pragma once
#include "support/kernel.hpp"

#include <cstdint>

namespace rowsign {

// r[i][j] = b[j] * a[i][j] for the Nind x Lind row-major a (r a separate buffer); rows in
// order or split statically over the team, with the same result. Nothing for an empty shape.
inline void m_mul_row_int(const double* a, const int32_t* b, double* r, int64_t Nind,
                          int64_t Lind, orv::Mode mode) noexcept {
    if (Nind < 1 || Lind < 1) return;
    orv::for_rows(Nind, mode, Lind * 2, [&](int64_t i) noexcept {
        const double* ai = a + i * Lind;
        double* ri = r + i * Lind;
        for (int64_t j = 0; j < Lind; ++j) ri[j] = static_cast<double>(b[j]) * ai[j];
    });
}

}  // namespace rowsign

// Defines the C symbol m_mul_row_int(a, b, r, Nind, Lind, Parallel), visible from the module's
// shared library: Parallel 1 parallel, 0 serial, any other value does nothing.
#define ROWSIGN_EXPORT_M_MUL_ROW_INT                                                           \
    extern "C" __attribute__((visibility("default"))) void m_mul_row_int(                     \
        const double* a, const int32_t* b, double* r, int Nind, int Lind, int Parallel) {     \
        if (Parallel == 0 || Parallel == 1)                                                    \
            rowsign::m_mul_row_int(a, b, r, Nind, Lind,                                        \
                                   Parallel ? orv::Mode::parallel : orv::Mode::serial);        \
    }
