#pragma once

namespace kd
{
// Clamp that gives a defined value for every input: a value that is not a number lands on
// the lower limit, which is where every limit of the engine sends it.
inline double clampOrLow (double x, double lo, double hi)
{
    if (! (x >= lo))
        return lo;
    return x > hi ? hi : x;
}
} // namespace kd
