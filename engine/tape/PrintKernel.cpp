/*
 * Fills the fractional-read table with Kaiser-windowed sinc taps and measures one phase's
 * frequency response. Row i is the kernel shifted by i/256 of a sample. Each row is windowed over
 * a radius of 32 samples with beta 5.5 and cut off at 0.95 of Nyquist. Each row is then scaled to
 * sum to one.
 */
#include "PrintKernel.h"

#include "Bessel.h"

#include <numbers>

namespace kd::tape
{
void PrintKernel::build()
{
    if (built())
        return;

    constexpr double kWindowNorm = 42.69464515184779; // I0 (5.5)
    constexpr double pi = std::numbers::pi;
    table.assign (static_cast<std::size_t> (kPhases + 1) * kTaps, 0.0);

    for (int i = 0; i <= kPhases; ++i)
    {
        double* row = table.data() + static_cast<std::size_t> (i) * kTaps;
        double sum = 0.0;
        for (int j = 0; j < kTaps; ++j)
        {
            const double t = (j - kTapsBefore) - static_cast<double> (i) / kPhases;
            const double r = t / 32.0;
            if (std::abs (r) >= 1.0)
                continue;
            // The tap sits exactly on t = 0 only for (i, j) = (0, 31) or (256, 32), where the
            // sinc's limit 0.95 replaces the 0/0.
            const bool centre = (j - kTapsBefore) * kPhases == i;
            const double sinc = centre ? 0.95 : std::sin (0.95 * pi * t) / (pi * t);
            row[j] = sinc * besselI0 (5.5 * std::sqrt (1.0 - r * r)) / kWindowNorm;
            sum += row[j];
        }
        // Each row sums to one, so a constant passes unchanged at every fractional position.
        for (int j = 0; j < kTaps; ++j)
            row[j] /= sum;
    }
}

double PrintKernel::readerMag (double f, double fs) const
{
    // The half-sample phase, where an interpolator's treble loss is largest.
    const double* half = phase (kPhases / 2);
    const double w = 2.0 * std::numbers::pi * f / fs;
    double re = 0.0, im = 0.0;
    for (int j = 0; j < kTaps; ++j)
    {
        re += half[j] * std::cos (w * j);
        im -= half[j] * std::sin (w * j);
    }
    return std::hypot (re, im);
}
} // namespace kd::tape
