/*
 * Designs a first-order shelf from its corners and DC gain, and measures the response of the
 * result. set takes the analog prototype's gain at Nyquist (gN) and the geometric mean gM of the
 * DC and Nyquist gains. It solves for the frequency where the prototype reaches gM and scales the
 * bilinear prewarp so the digital filter meets it there. Flat or degenerate designs fall back to
 * the identity.
 */
#include "MatchedShelf.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kd::tape
{
namespace
{
// An absent corner contributes nothing to the midpoint equation.
double inverseSquare (double f) { return f > 0.0 ? 1.0 / (f * f) : 0.0; }

// True for both signed zeros, and also for NaN, so a NaN design becomes the identity.
bool isZero (double x) { return ! (x < 0.0 || x > 0.0); }
} // namespace

void MatchedShelf::set (double rate, double f1, double f2, double g)
{
    const auto identity = [this]
    {
        b0 = 1.0;
        b1 = a1 = 0.0;
        clear();
    };

    const double e1 = f1 > 0.0 ? (rate / 2.0) / f1 : 0.0;
    const double e2 = f2 > 0.0 ? (rate / 2.0) / f2 : 0.0;
    const double gN = g * std::sqrt ((1.0 + e1 * e1) / (1.0 + e2 * e2));
    const double gM = std::sqrt (g * gN);

    if (std::abs (gN - g) < 1e-6 * std::max (g, gN))
        return identity();

    const double d = g * g * inverseSquare (f1) - gM * gM * inverseSquare (f2);
    if (isZero (d))
        return identity();

    const double fm2 = (gM * gM - g * g) / d;
    // No positive squared frequency means the prototype never reaches gM.
    if (! (fm2 > 0.0))
        return identity();

    // Capped below half the rate so the tangent stays finite.
    const double fm = std::min (std::sqrt (fm2), 0.499 * rate);
    const double k = std::sqrt (std::abs ((gM * gM - gN * gN) / (g * g - gM * gM)))
                     * std::tan (std::numbers::pi * fm / rate);
    b0 = (gN + g * k) / (1.0 + k);
    b1 = -(gN - g * k) / (1.0 + k);
    a1 = -(1.0 - k) / (1.0 + k);
}

double MatchedShelf::magAt (double f, double rate) const
{
    const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * f / rate);
    return std::abs ((b0 + b1 * z1) / (1.0 + a1 * z1));
}
} // namespace kd::tape
