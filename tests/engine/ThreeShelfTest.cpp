/*
 * Tests fitThreeShelf, which fits the three corner coefficients and gains of a ThreeShelf section
 * to target dB values at a set of frequencies. Target curves come from running sines through a
 * known section, and the fitted section is measured the same way. This makes it possible to
 * compare the fit's reported error with the measured worst deviation. Further tests check that any
 * target keeps the fit within its gain and corner bounds, that a flat target gives near-zero
 * gains, and that applyTo leaves the running states alone.
 */
#include "Analysis.h"
#include "tape/ThreeShelf.h"

#include <gtest/gtest.h>

namespace
{
using kd::tape::fitThreeShelf;
using kd::tape::ShelfFitCurve;
using kd::tape::ThreeShelf;

ShelfFitCurve audioBand (double rate, double low, double high)
{
    ShelfFitCurve f {};
    // Log-spaced points from low, at i=0, to high, at i=35, each clamped to 0.45·rate. At 44.1
    // kHz, 20 kHz becomes 19845 Hz.
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = std::min (0.45 * rate, low * std::pow (high / low, double (i) / 35.0));
    return f;
}

// Steady-state gain of a section at f, measured with a sine through a fresh copy.
double measuredDb (ThreeShelf shelf, double f, double rate)
{
    // The section is taken by value and cleared, so each measurement starts from zero state and
    // leaves the caller's section unchanged.
    shelf.clear();
    auto x = kd::test::sine (f, rate, 16384);
    for (auto& v : x)
        v = shelf.process (v);
    // Only the second half of the 16384 samples is analysed, after the section has settled.
    const std::span<const double> settled (x.begin() + 8192, x.end());
    return kd::test::toDb (kd::test::binAmplitude (settled, f, rate));
}

ThreeShelf sectionWith (double rate, std::array<double, 3> cornersHz, std::array<double, 3> gains)
{
    ThreeShelf s;
    for (std::size_t m = 0; m < 3; ++m)
        s.c[m] = 1.0 - std::exp (-2.0 * std::numbers::pi * cornersHz[m] / rate);
    s.g = gains;
    return s;
}

TEST (ThreeShelf, FitCorrectsMostOfATrebleLossAndReportsItsErrorTruly)
{
    constexpr double rate = 48000.0;
    const auto freqs = audioBand (rate, 400.0, 20000.0);
    const ThreeShelf wanted = sectionWith (rate, { 15000.0, 6000.0, 2500.0 }, { 1.5, 0.4, 0.1 });
    ShelfFitCurve targets {};
    double untouched = 0.0; // the error of leaving the signal alone
    for (std::size_t i = 0; i < freqs.size(); ++i)
    {
        targets[i] = measuredDb (wanted, freqs[i], rate);
        untouched = std::max (untouched, std::abs (targets[i]));
    }

    const auto fit = fitThreeShelf (rate, freqs, targets, 14000.0);
    // The fit must remove at least 85 % of the worst dB error left by doing nothing.
    EXPECT_LT (fit.error, 0.15 * untouched);

    ThreeShelf got;
    fit.applyTo (got);
    double worst = 0.0;
    for (std::size_t i = 0; i < freqs.size(); ++i)
        worst = std::max (worst, std::abs (measuredDb (got, freqs[i], rate) - targets[i]));
    // The error the fit reports must agree with the measured worst deviation to within 0.01 dB.
    EXPECT_NEAR (worst, fit.error, 0.01);
}

TEST (ThreeShelf, FitKeepsGainsAndCornersInBoundsForAnyTarget)
{
    struct Case
    {
        const char* name;
        double rate, start;
        double (*target) (double f);
    };
    // Includes targets that no gain within bounds can reach, such as cuts and very large boosts.
    // The bounds must hold for all of them anyway.
    const Case cases[] = {
        { "flat", 48000.0, 14000.0, [] (double) { return 0.0; } },
        { "cut, which no gain can give", 48000.0, 14000.0, [] (double f) { return -f / 1000.0; } },
        { "boost beyond reach", 44100.0, 12500.0, [] (double f) { return 60.0 * f / 20000.0; } },
        { "record-side droop", 384000.0, 16000.0, [] (double f) { return std::min (12.0, 6.0 * f / 20000.0); } },
        { "rising then falling", 96000.0, 16000.0, [] (double f) { return f < 8000.0 ? f / 2000.0 : 4.0 - (f - 8000.0) / 3000.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto freqs = audioBand (c.rate, 1000.0, 20000.0);
        ShelfFitCurve targets {};
        for (std::size_t i = 0; i < freqs.size(); ++i)
            targets[i] = c.target (freqs[i]);
        const auto fit = fitThreeShelf (c.rate, freqs, targets, c.start);
        for (std::size_t m = 0; m < 3; ++m)
        {
            EXPECT_GE (fit.g[m], 0.0);
            EXPECT_LE (fit.g[m], 16.0);
            // Allows rounding slack at the 500 Hz floor.
            EXPECT_GE (fit.corner[m], 500.0 * (1.0 - 1e-12));
            EXPECT_LE (fit.corner[m], 0.45 * c.rate);
            EXPECT_GT (fit.c[m], 0.0);
            EXPECT_LT (fit.c[m], 1.0);
        }
        EXPECT_TRUE (std::isfinite (fit.error));
    }
}

TEST (ThreeShelf, FlatTargetLeavesTheSignalAlone)
{
    const auto freqs = audioBand (48000.0, 400.0, 20000.0);
    const auto fit = fitThreeShelf (48000.0, freqs, ShelfFitCurve {}, 14000.0);
    EXPECT_LT (fit.error, 1e-3);
    for (const double g : fit.g)
        EXPECT_LT (g, 1e-3);
}

TEST (ThreeShelf, ApplyingAFitKeepsTheRunningStates)
{
    ThreeShelf s = sectionWith (48000.0, { 9000.0, 3000.0, 1000.0 }, { 1.0, 1.0, 1.0 });
    s.process (0.8);
    // After one processed sample lp holds nonzero states; applyTo must change g but leave lp
    // untouched.
    const auto states = s.lp;
    const auto fit = fitThreeShelf (48000.0, audioBand (48000.0, 400.0, 20000.0), ShelfFitCurve {}, 14000.0);
    fit.applyTo (s);
    EXPECT_EQ (s.lp, states);
    EXPECT_EQ (s.g, fit.g);
}
} // namespace
