#pragma once

#include <cstdint>

// The input the processor tests feed: steady noise at about -12 dBFS, different on each channel,
// computed from its position so any sample can be checked against the output later.
inline float testSignalAt (std::int64_t position, int channel)
{
    auto x = (std::uint32_t) (position * 2 + channel) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return ((float) (x & 0xffff) / 32768.0f - 1.0f) * 0.25f;
}
