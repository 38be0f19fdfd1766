#pragma once

#include <cstdint>

namespace kd::tape
{
// 32-bit xorshift generator (13, 17, 5) giving white noise in [-1, 1).
struct Xorshift32
{
    std::uint32_t state;

    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::int32_t> (state) * 4.6566129e-10;
    }
};
} // namespace kd::tape
