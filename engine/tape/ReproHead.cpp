/*
 * Applies the reproduce head's speed-dependent losses one sample at a time. Gap loss is a
 * fractional boxcar over a ring buffer, spacing and thickness losses are tracking one-pole
 * lowpasses, and the head bump and its dip are tracking bells. prepare sizes the ring from the
 * rate and must come before process. reset zeroes the ring and every filter state without
 * reallocating.
 */
#include "ReproHead.h"

#include <algorithm>

namespace kd::tape
{
void ReproHead::prepare (double sampleRate)
{
    rate = sampleRate;
    // Holds 4 ms of samples plus margin; at 48 kHz that is 192 + 8 = 200 slots.
    gapLength = static_cast<std::int32_t> (0.004 * sampleRate) + 8;
    gapRing.assign (static_cast<std::size_t> (gapLength), 0.0);
    spacingLoss.prepare (sampleRate);
    thicknessLoss.prepare (sampleRate);
    // Bells designed at the old rate would otherwise keep running until their inputs move.
    for (auto* bell : { &bump, &dip })
    {
        bell->rate = sampleRate;
        bell->designedHz = -1.0;
    }
    reset();
}

void ReproHead::reset()
{
    std::fill (gapRing.begin(), gapRing.end(), 0.0);
    gapSum = 0.0;
    gapWrite = 0;
    gapWhole = 0;
    gapRuns = 0;
    spacingLoss.state = 0.0;
    thicknessLoss.state = 0.0;
    bump.clear();
    dip.clear();
}

double ReproHead::process (double x, double speed)
{
    const double v = std::max (speed, kMinSpeed);

    // Gap loss: running boxcar of fractional length, rebuilt on a length change and at least
    // every 65536 samples so rounding cannot pile up.
    const double boxcar = std::max (std::min (static_cast<double> (gapLength - 4), geometry.gap * rate / v), 1.0);
    const auto whole = static_cast<std::int32_t> (boxcar);
    const std::int32_t w = gapWrite;
    gapRing[static_cast<std::size_t> (w)] = x;
    gapWrite = w + 1 == gapLength ? 0 : w + 1;
    std::int32_t h = w - whole;
    if (h < 0)
        h += gapLength;

    // Sliding update: add the newest sample and drop the one that is whole samples back. This is
    // valid only while the whole length stays unchanged.
    if (whole == gapWhole && gapRuns < 65535)
    {
        gapSum += gapRing[static_cast<std::size_t> (w)] - gapRing[static_cast<std::size_t> (h)];
        ++gapRuns;
    }
    else
    {
        gapSum = 0.0;
        // A rebuild sums the newest whole samples, walking backwards from w and wrapping at index
        // 0.
        for (std::int32_t k = 0, i = w; k < whole; ++k)
        {
            gapSum += gapRing[static_cast<std::size_t> (i)];
            i = i == 0 ? gapLength - 1 : i - 1;
        }
        gapWhole = whole;
        gapRuns = 0;
    }
    // Adds the fraction of the next older sample and divides by the fractional length. For
    // example, a boxcar of 2.5 sums two samples plus half of the third, then divides by 2.5.
    const double g = (gapSum + gapRing[static_cast<std::size_t> (h)] * (boxcar - whole)) / boxcar;

    const double spacingHz = std::max (std::min (0.48 * rate, 0.015 * v / std::max (geometry.spacing, 1e-7)), 20.0);
    const double s = spacingLoss.process (g, spacingHz);
    const double thicknessHz = std::max (std::min (0.48 * rate, 0.159 * v / std::max (geometry.thickness, 1e-7)), 20.0);
    const double t = thicknessLoss.process (s, thicknessHz);

    // The bump centre scales linearly with speed, with geometry.bumpHz as its value at 30 ips. The
    // dip sits 2.7 times higher, with Q 1.3 and 0.45 of the bump's gain inverted.
    const double bumpHz = v / 30.0 * geometry.bumpHz;
    const double y = bump.process (t, bumpHz, geometry.bumpQ, geometry.bumpDb);
    return dip.process (y, 2.7 * bumpHz, 1.3, -0.45 * geometry.bumpDb);
}
} // namespace kd::tape
