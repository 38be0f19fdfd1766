#pragma once

#include <initializer_list>
#include <numbers>

namespace kd
{
// sin (2 pi p) for 0 <= p < 1, within a few ulp, in plain arithmetic that runs several at a
// time where the caller has several: folded exactly onto a quarter turn, then the Taylor series
// to x^23 (the next term is below 1e-20 there).
inline double sineOfTurns (double p) noexcept
{
    double q = p < 0.5 ? p : p - 1.0;                    // -0.5 <= q < 0.5
    q = q > 0.25 ? 0.5 - q : (q < -0.25 ? -0.5 - q : q); // |q| <= 0.25
    const double x = 2.0 * std::numbers::pi * q;
    const double x2 = x * x;
    double sum = -1.0 / 25852016738884976640000.0; // -1/23!
    for (const double c : { 1.0 / 51090942171709440000.0, -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
                            -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
                            -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0 })
        sum = c + x2 * sum;
    return x + x * (x2 * sum);
}
} // namespace kd
