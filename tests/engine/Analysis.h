/*
 * Header-only signal helpers for the engine tests: a sine generator, RMS, the amplitude of one DFT
 * bin, a cross-correlation lag and a dB conversion. The measuring helpers take spans, so vectors
 * pass straight in.
 */
#pragma once

// Small signal helpers shared by the engine tests.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace kd::test
{
inline std::vector<double> sine (double freq, double rate, std::size_t count, double amplitude = 1.0)
{
    std::vector<double> x (count);
    for (std::size_t n = 0; n < count; ++n)
        x[n] = amplitude * std::sin (2.0 * std::numbers::pi * freq * double (n) / rate);
    return x;
}

inline double rms (std::span<const double> x)
{
    // Returns 0 for an empty span instead of dividing by zero.
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (const double v : x)
        sum += v * v;
    return std::sqrt (sum / double (x.size()));
}

// Peak amplitude of the component at `freq`, from one Hann-windowed DFT bin.
inline double binAmplitude (std::span<const double> x, double freq, double rate)
{
    std::complex<double> acc;
    double windowSum = 0.0;
    const double n = double (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The Hann window is sampled at the centres i + 0.5, so neither end sample gets a weight
        // of zero.
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double (i) + 0.5) / n);
        acc += w * x[i] * std::polar (1.0, -2.0 * std::numbers::pi * freq * double (i) / rate);
        windowSum += w;
    }
    // Dividing by windowSum and doubling gives amplitude A for a sine of amplitude A on the bin.
    // The window-weighted sum comes to about A/2 times windowSum.
    return 2.0 * std::abs (acc) / windowSum;
}

// The lag (in samples, within +-maxLag) by which `b` trails `a`, by cross-correlation.
inline int lagOf (std::span<const double> a, std::span<const double> b, int maxLag)
{
    int best = 0;
    // Starting far below any sum lets the first lag win. The strict > keeps the most negative lag
    // on ties.
    double bestSum = -1e300;
    const auto size = static_cast<long> (std::min (a.size(), b.size()));
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        // The bounds keep both i and i + lag inside the shorter span.
        for (long i = std::max (0L, -long (lag)); i < size && i + lag < size; ++i)
            sum += a[static_cast<std::size_t> (i)] * b[static_cast<std::size_t> (i + lag)];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

// A gain of 0 gives minus infinity.
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace kd::test
