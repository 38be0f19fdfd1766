#pragma once

#include <array>
#include <cstddef>

namespace kd::tape
{
// Three one-pole treble shelves in parallel: y = x + sum g_m (x - lp_m), each lp_m a one-pole
// lowpass with coefficient c_m. Default-constructed it is the identity.
struct ThreeShelf
{
    std::array<double, 3> c {};
    std::array<double, 3> g {};
    std::array<double, 3> lp {};

    double process (double x) noexcept
    {
        double y = x;
        for (std::size_t m = 0; m < 3; ++m)
        {
            lp[m] += c[m] * (x - lp[m]);
            y += g[m] * (x - lp[m]);
        }
        return y;
    }

    void clear() noexcept { lp = {}; }
};

inline constexpr std::size_t kShelfFitPoints = 36;
using ShelfFitCurve = std::array<double, kShelfFitPoints>;

struct ThreeShelfFit
{
    std::array<double, 3> c {};
    std::array<double, 3> g {};
    std::array<double, 3> corner {}; // Hz
    double error = 0.0;              // worst deviation from the target, dB

    // Takes the fitted coefficients; the section's running states stay.
    void applyTo (ThreeShelf& shelf) const noexcept
    {
        shelf.c = c;
        shelf.g = g;
    }
};

// Fits the section at `rate` to `targets` (dB) at `freqs` (Hz), minimising the worst deviation.
// `start` is the corner the first of three start sets is built around. Gains stay in [0, 16],
// corners in [500 Hz, 0.45 rate]. Allocates nothing.
ThreeShelfFit fitThreeShelf (double rate, const ShelfFitCurve& freqs, const ShelfFitCurve& targets,
                             double start);
} // namespace kd::tape
