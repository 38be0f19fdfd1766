#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kd
{
// A sample position from a double, clamped into lo..hi while still a double: converting an
// infinite or huge double to an integer is undefined. Not a number counts as 0.
inline std::int64_t clampedSamples (double x, std::int64_t lo, std::int64_t hi)
{
    if (! std::isfinite (x))
        x = std::isnan (x) ? 0.0 : x;
    return (std::int64_t) std::clamp (x, (double) lo, (double) std::max (lo, hi));
}
} // namespace kd
