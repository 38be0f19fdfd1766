#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kd::tape
{
// Windowed-sinc table for reading the print at a fractional position: 257 phases of 64 taps,
// blended linearly between neighbouring phases. A read at p spans 31 samples before floor(p)
// and 32 after it.
class PrintKernel
{
public:
    static constexpr int kPhases = 256;
    static constexpr int kTaps = 64;
    static constexpr int kTapsBefore = 31;

    std::vector<double> table; // (kPhases + 1) x kTaps, phase i at offset i * kTaps

    // Builds the table when it is still empty; an existing table is kept.
    void build();

    bool built() const { return ! table.empty(); }

    const double* phase (int i) const { return table.data() + static_cast<std::size_t> (i) * kTaps; }

    // Interpolated value of a circular buffer of the given length at position p (p >= 0).
    template <typename Sample>
    double read (const Sample* buffer, std::size_t length, double p) const
    {
        const auto n = static_cast<std::int64_t> (length);
        const double q = std::fmod (p, static_cast<double> (length));
        const double whole = std::floor (q);
        const double frac = (q - whole) * kPhases;
        const int i = static_cast<int> (frac);
        const double t = frac - i;
        const double* lo = phase (i);
        const double* hi = phase (i + 1);
        const std::int64_t first = static_cast<std::int64_t> (whole) - kTapsBefore;

        // Four running sums side by side, so the read does not wait on 64 additions in a row.
        double sum[4] = {};
        const auto tap = [&] (int j, Sample x) { sum[j % 4] += (lo[j] + t * (hi[j] - lo[j])) * static_cast<double> (x); };
        if (first >= 0 && first + kTaps <= n)
        {
            const Sample* x = buffer + first;
            for (int j = 0; j < kTaps; ++j)
                tap (j, x[j]);
        }
        else
        {
            for (int j = 0; j < kTaps; ++j)
            {
                auto slot = (first + j) % n;
                if (slot < 0)
                    slot += n;
                tap (j, buffer[slot]);
            }
        }
        return (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }

    // Magnitude of the half-sample phase at frequency f: the worst-case droop of a print read.
    double readerMag (double f, double fs) const;
};

// The print read's worst-case response at one rate, as a function of frequency.
struct ReaderResponse
{
    const PrintKernel* kernel;
    double rate;

    double operator() (double f) const { return kernel->readerMag (f, rate); }
};
} // namespace kd::tape
