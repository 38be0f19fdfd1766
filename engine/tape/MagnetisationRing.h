#pragma once

#include "DecimFir.h"

#include <array>
#include <cstdint>

namespace kd::tape
{
// The record side's oversampled magnetisation (A/m, channel minus bias-only reference), and
// its decimation back to one print sample per input sample.
struct MagnetisationRing
{
    static constexpr std::uint32_t kSize = 512;
    static constexpr std::uint32_t kMask = kSize - 1;

    // Every entry is kept twice, at its slot and kSize further on, so that the decimator reads
    // the newest entries as one run without wrapping.
    std::array<double, 2 * kSize> values {};
    std::uint32_t index = 0; // the slot the next sample's first step writes

    void write (std::uint32_t step, double y) noexcept
    {
        const std::uint32_t slot = (index + step) & kMask;
        values[slot] = values[slot + kSize] = y;
    }

    void advance (std::uint32_t steps) noexcept { index = (index + steps) & kMask; }

    // The decimator over the 280 newest entries (the newest at index - 1). Four running sums
    // side by side, so the sample does not wait on 140 additions in a row.
    double decimate() const noexcept
    {
        const double* newest = values.data() + kSize + index - 1;
        const double* oldest = newest + 1 - kDecimFir.size();
        double sum[4] = {};
        for (std::size_t i = 0; i < kDecimFir.size() / 2; i += 4)
            for (std::size_t l = 0; l < 4; ++l)
                sum[l] += kDecimFir[i + l] * (*(newest - i - l) + oldest[i + l]);
        return (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }

    void clear() noexcept
    {
        values.fill (0.0);
        index = 0;
    }
};
} // namespace kd::tape
