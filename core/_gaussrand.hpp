// Standard normal deviates by the two-phase Box-Muller method, over any of the generators
// (the C library's or an item's own). The state belongs to the caller, who resets it where a
// unit of work begins. Python-free.
#pragma once
#include "support/kernel.hpp"

#include <cmath>

namespace gaussrand {

// phase 0: the next call draws U, V; phase 1: it reuses them.
struct State {
    int phase = 0;
    double U = 0.0;
    double V = 0.0;
};

// The angle factor is this decimal constant, not 2 pi at full precision.
constexpr double kTwoPi = 6.28318531;
// A first draw of 0 would give an infinite radius: 2^-32 stands for it (radius about 6.66).
constexpr double kSmallestU = 1.0 / 4294967296.0;

// Phase 0 draws U then V (two numbers) and returns sqrt(-2 ln U) sin(2 pi V); phase 1 draws
// nothing and returns sqrt(-2 ln U) cos(2 pi V) of the same pair.
template <class G>
inline double gaussrand(State& s, G& gen) noexcept {
    double Z;
    if (s.phase == 0) {
        s.U = gen() * orv::kRandScale;
        s.V = gen() * orv::kRandScale;
        if (s.U == 0.0) s.U = kSmallestU;
        Z = std::sqrt(-2.0 * std::log(s.U)) * std::sin(kTwoPi * s.V);
    } else {
        Z = std::sqrt(-2.0 * std::log(s.U)) * std::cos(kTwoPi * s.V);
    }
    s.phase = 1 - s.phase;
    return Z;
}

}  // namespace gaussrand
