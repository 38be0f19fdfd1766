/*
 * Builds the reproduce EQ for a curve and speed. align picks the treble time constant and the
 * integrator corner and sets the matched treble shelf. It then models the reproduce losses at 36
 * log-spaced frequencies and fits the three-shelf alignment to the dB gap between that model and
 * the ideal analog response. adopt copies a finished design without touching running filter
 * states, and setRate invalidates the keys so that the next align redesigns.
 */
#include "TapeEQ.h"

#include "EqTimeConstant.h"
#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kd::tape
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// |c / (1 - (1 - c) z^-1)| for a one-pole lowpass with its corner at hz.
double onePoleMag (double hz, double rate, std::complex<double> z1)
{
    // Evaluates the transfer function at z1 = e^(-j 2 pi f / rate), using the same coefficient
    // formula as the running one-poles.
    const double c = 1.0 - std::exp (-twoPi * hz / rate);
    return std::abs (c / (1.0 - (1.0 - c) * z1));
}

// A boxcar of fractional length over the time the gap takes to pass.
double gapMag (double samples, std::complex<double> z1)
{
    // Sums z^-m over the whole taps, weights the next term by the fractional part, and divides by
    // the length, so DC gives 1.
    const auto whole = static_cast<int> (samples);
    std::complex<double> sum, zm = 1.0;
    for (int m = 0; m < whole; ++m, zm *= z1)
        sum += zm;
    sum += (samples - whole) * zm;
    return std::abs (sum) / samples;
}
} // namespace

void TapeEQ::align (Curve curve, double ips, const HeadGeometry& geometry, double fitLimit, const ReaderResponse& reader)
{
    const int curveIndex = static_cast<int> (curve);
    // Keys compare exactly, so any change in curve, speed or thickness redesigns. The other
    // geometry fields, fitLimit and reader are not keys, so changing only them leaves the old
    // alignment in place.
    if (curveIndex == curveKey && exactlyEqual (ips, ipsKey) && exactlyEqual (geometry.thickness, thicknessKey))
        return;
    curveKey = curveIndex;
    ipsKey = ips;
    thicknessKey = geometry.thickness;

    const double trebleHz = 1.0 / (twoPi * eqTimeConstant (curveIndex, ips));
    // Curves with a bass time constant at this speed take the NAB integrator corner; the others
    // take the 10 Hz one.
    integratorHz = hasBassTimeConstant (curveIndex, ips) ? kNabIntegratorHz : kFlatIntegratorHz;
    shelf.set (rate, trebleHz, 0.0, 1.0);

    // The boost that brings the losses and the digital shelf to the ideal analog treble zero.
    const double v = std::max (ips, 0.05);
    const double gapSamples = std::max (rate * geometry.gap / v, 1.0);
    const double spacingHz = std::max (std::min (0.48 * rate, 0.015 * v / std::max (geometry.spacing, 1e-7)), 20.0);
    const double thicknessHz = std::max (std::min (0.48 * rate, 0.159 * v / std::max (geometry.thickness, 1e-7)), 20.0);
    ShelfFitCurve freqs {}, targets {};
    for (std::size_t i = 0; i < kShelfFitPoints; ++i)
    {
        // Frequencies run 400 Hz times 50^(i/35), so i = 0 gives 400 Hz and i = 35 gives 20 kHz.
        // They are capped at 0.45 rate, which cuts in only below about 44.4 kHz.
        const double f = std::min (0.45 * rate, 400.0 * std::pow (50.0, static_cast<double> (i) / 35.0));
        const auto z1 = std::polar (1.0, -twoPi * f / rate);
        // Squared below to model two cascaded output one-poles at fitLimit, as the chain runs at
        // its output corner.
        const double output = onePoleMag (fitLimit, rate, z1);
        const double losses = output * output * gapMag (gapSamples, z1) * onePoleMag (spacingHz, rate, z1)
                              * onePoleMag (thicknessHz, rate, z1) * reader (f);
        const double ideal = std::sqrt (1.0 + (f / trebleHz) * (f / trebleHz));
        freqs[i] = f;
        // The target in dB is the loss to make up plus the gap between the ideal treble zero and
        // the digital shelf. The floors keep both logarithms finite.
        targets[i] = -20.0 * std::log10 (std::max (losses, 1e-6))
                     + 20.0 * std::log10 (ideal / std::max (shelf.magAt (f, rate), 1e-9));
    }

    const auto fit = fitThreeShelf (rate, freqs, targets, fitStartHz (ips));
    fit.applyTo (alignment);
    fitError = fit.error;
}

void TapeEQ::adopt (const TapeEQ& other)
{
    shelf.b0 = other.shelf.b0;
    shelf.b1 = other.shelf.b1;
    shelf.a1 = other.shelf.a1;
    rate = other.rate;
    integratorHz = other.integratorHz;
    fitError = other.fitError;
    alignment.c = other.alignment.c;
    alignment.g = other.alignment.g;
    curveKey = other.curveKey;
    ipsKey = other.ipsKey;
    thicknessKey = other.thicknessKey;
}

void TapeEQ::setRate (double sampleRate)
{
    if (! exactlyEqual (sampleRate, rate))
    {
        rate = sampleRate;
        // A curveKey of -1 makes align's key check fail even when the other inputs are unchanged.
        curveKey = -1;
    }
}
} // namespace kd::tape
