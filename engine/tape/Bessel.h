#pragma once

namespace kd::tape
{
// Zeroth-order modified Bessel function of the first kind, as the window designs sum it:
// 1 + the sum over m = 1..31 of ((x/2)^m / m!)^2.
inline double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int m = 1; m <= 31; ++m)
    {
        term *= (x / 2.0) / m;
        sum += term * term;
    }
    return sum;
}
} // namespace kd::tape
