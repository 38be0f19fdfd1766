/*
 * Designs and evaluates the polyphase interpolator's taps. designPhase builds one phase's 33 taps
 * as a sinc cut at 0.98 of the input Nyquist, Kaiser-windowed with beta 5, and normalises them to
 * sum to 1. prepare stores every phase tap-major, so that one tap row spans all phases.
 */
#include "UpsampFir.h"

#include "Bessel.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace kd::tape
{
std::array<double, UpsampFir::kTaps> UpsampFir::designPhase (int phases, int phase)
{
    constexpr double i0OfBeta = 27.23987182360445; // I0(5)
    // The fractional delay of phase p: with 8 phases, phase 0 has u = 0.125 and phase 7 has u = 1,
    // so tap j sits at time 16 - j - u.
    const double u = (phase + 1) / double (phases);
    std::array<double, kTaps> taps {};
    double sum = 0.0;
    for (int j = 0; j < kTaps; ++j)
    {
        const double t = 16.0 - j - u;
        // The window's half-width of 16.5 is larger than any |t| here, so every tap falls inside
        // it.
        const double r = t / 16.5;
        if (std::abs (r) >= 1.0)
            continue;
        // At t = 0 the sinc takes its limit, 0.98.
        const double s = t > 0.0 || t < 0.0 ? std::sin (0.98 * std::numbers::pi * t) / (std::numbers::pi * t) : 0.98;
        const double w = besselI0 (5.0 * std::sqrt (1.0 - r * r)) / i0OfBeta;
        taps[std::size_t (j)] = s * w;
        sum += s * w;
    }
    for (auto& tap : taps)
        tap /= sum;
    return taps;
}

void UpsampFir::prepare (int phases)
{
    if (phases != phases_ || coefficients_.empty())
    {
        phases_ = phases;
        // Tap-major layout: tap j of phase p is at j x phases + p.
        coefficients_.assign (std::size_t (phases) * kTaps, 0.0);
        for (int p = 0; p < phases; ++p)
        {
            const auto taps = designPhase (phases, p);
            for (std::size_t j = 0; j < kTaps; ++j)
                coefficients_[j * std::size_t (phases) + std::size_t (p)] = taps[j];
        }
    }
    clear();
}

void UpsampFir::clear() noexcept
{
    ring_.fill (0.0);
    index_ = 0;
}

double UpsampFir::magAt (int phases, double f, double fs)
{
    // Measures only the middle phase, phases / 2, by summing its taps as an FIR at f.
    const auto taps = designPhase (phases, phases / 2);
    std::complex<double> sum;
    for (int j = 0; j < kTaps; ++j)
        sum += taps[std::size_t (j)] * std::polar (1.0, -2.0 * std::numbers::pi * f * j / fs);
    return std::abs (sum);
}
} // namespace kd::tape
