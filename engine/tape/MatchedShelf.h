#pragma once

namespace kd::tape
{
// First-order shelf g (1 + s/w1)/(1 + s/w2), matched to the analog prototype at DC, at Nyquist
// and at one midpoint. Runs y = b0 x + b1 x1 - a1 y1. Default-constructed it is the identity.
struct MatchedShelf
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    // Corners in Hz; a corner of 0 or less is absent. Keeps the running states unless the
    // design comes out as the identity.
    void set (double rate, double f1, double f2, double g);

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void clear() noexcept { x1 = y1 = 0.0; }

    // |H(e^(i 2 pi f / rate))| of the current coefficients.
    double magAt (double f, double rate) const;
};
} // namespace kd::tape
