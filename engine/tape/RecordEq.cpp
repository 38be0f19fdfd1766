/*
 * Designs and holds the record equalisation and the de-emphasis, keyed by curve, tape speed and
 * rate so that they are redesigned only when a key changes. design builds the pre-emphasis and an
 * optional bass shelf from the curve's time constants. It also fits a three-band shelf to the
 * treble loss of the interpolator and decimator. adopt copies a finished design into a running
 * set. Setting the curve to -1 marks a design stale.
 */
#include "RecordEq.h"

#include "DecimFir.h"
#include "EqTimeConstant.h"
#include "ExactlyEqual.h"
#include "UpsampFir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd::tape
{
namespace
{
// Amplitude ratio of -3 dB.
constexpr double kMinus3Db = 0.70794578;
// Corner of a 3180 microsecond time constant, about 50 Hz.
constexpr double kBassCorner = 1.0 / (2.0 * std::numbers::pi * 0.00318);

double trebleCorner (int curve, double ips) { return 1.0 / (2.0 * std::numbers::pi * eqTimeConstant (curve, ips)); }
} // namespace

bool RecordEqSet::isFor (int eqCurve, double tapeIps, double fs) const noexcept
{
    return curve == eqCurve && exactlyEqual (ips, tapeIps) && exactlyEqual (sampleRate, fs);
}

void RecordEqSet::design (int eqCurve, double tapeIps, double fs, int phases)
{
    curve = eqCurve;
    ips = tapeIps;
    sampleRate = fs;
    rate = phases * fs;

    const double fTau = trebleCorner (eqCurve, tapeIps);
    // The numerator corner fTau/0.708 cancels the de-emphasis pole at the same frequency, so the
    // two together leave one pole at fTau.
    preEmphasis.set (rate, fTau / kMinus3Db, fTau, 1.0);
    if (hasBassTimeConstant (eqCurve, tapeIps))
        lowShelf.set (rate, kBassCorner, kBassCorner / 10.0, 10.0);
    else
        lowShelf = MatchedShelf {};

    // The droop target: what the interpolator's middle phase and the decimator take off from
    // 1 kHz to 20 kHz, at most 12 dB.
    ShelfFitCurve freqs {}, targets {};
    for (std::size_t i = 0; i < kShelfFitPoints; ++i)
    {
        // Log-spaced from 1 kHz, reaching 20 kHz at i = 35, and never above 0.45 of the
        // record-side rate.
        freqs[i] = std::min (0.45 * rate, 1000.0 * std::pow (20.0, double (i) / 35.0));
        const double loss = UpsampFir::magAt (phases, freqs[i], fs) * decimatorMagAt (freqs[i], rate);
        // The loss is floored at 1e-9 before the logarithm so a null cannot give an infinite
        // target.
        targets[i] = std::min (-20.0 * std::log10 (std::max (loss, 1e-9)), 12.0);
    }
    const auto fit = fitThreeShelf (rate, freqs, targets, fitStartHz (tapeIps));
    fit.applyTo (droop);
    fitError = fit.error;
}

void RecordEqSet::adopt (const RecordEqSet& other) noexcept
{
    droop.c = other.droop.c;
    droop.g = other.droop.g;
    // Only coefficients move; x1 and y1 stay, so a running filter switches design without a reset.
    for (auto [to, from] : { std::pair { &preEmphasis, &other.preEmphasis }, std::pair { &lowShelf, &other.lowShelf } })
    {
        to->b0 = from->b0;
        to->b1 = from->b1;
        to->a1 = from->a1;
    }
    curve = other.curve;
    ips = other.ips;
    sampleRate = other.sampleRate;
    rate = other.rate;
    fitError = other.fitError;
}

void RecordEqSet::invalidateFor (double recordRate) noexcept
{
    // Only a changed rate invalidates; the stored rate is updated at once so the next design and
    // comparison use it.
    if (! exactlyEqual (recordRate, rate))
    {
        rate = recordRate;
        curve = -1;
    }
}

void RecordEqSet::clear() noexcept
{
    droop.clear();
    preEmphasis.clear();
    lowShelf.clear();
}

void Deemphasis::update (int eqCurve, double tapeIps)
{
    // Same curve and speed means the current shelf still fits.
    if (eqCurve == curve && exactlyEqual (tapeIps, ips))
        return;
    curve = eqCurve;
    ips = tapeIps;
    // A plain first-order lowpass at fTau/0.708.
    shelf.set (rate, 0.0, trebleCorner (eqCurve, tapeIps) / kMinus3Db, 1.0);
}

void Deemphasis::invalidateFor (double recordRate) noexcept
{
    if (! exactlyEqual (recordRate, rate))
    {
        // Curve -1 makes the next update redesign at the new rate.
        rate = recordRate;
        curve = -1;
    }
}
} // namespace kd::tape
