/*
 * Checks that aligning a TapeEQ, alone or inside a ReproChain, to a curve, tape speed and head
 * geometry gives the expected treble zero and integrator corner. It also checks that the aligned
 * chain follows the ideal analog curve, and that realigning, adopting and rate changes behave. One
 * PrintKernel is built once and shared by every alignment and reader response.
 * expectSameCoefficients compares fitted coefficients and keys exactly but leaves out the running
 * filter states, so the adopt tests can check those states on their own.
 */
#include "Analysis.h"
#include "tape/AlignCache.h"
#include "tape/EqTimeConstant.h"
#include "tape/ReproChain.h"
#include "tape/TapeEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using kd::tape::AlignCache;
using kd::tape::HeadGeometry;
using kd::tape::PrintKernel;
using kd::tape::ReaderResponse;
using kd::tape::ReproChain;
using kd::tape::TapeEQ;
using Curve = TapeEQ::Curve;

const PrintKernel& kernel()
{
    // A static local initialised by a lambda, so build() runs once, on the first call, and every
    // later call gets the same built kernel.
    static const PrintKernel k = []
    {
        PrintKernel built;
        built.build();
        return built;
    }();
    return k;
}

// The output corner and the reader response are both derived from the same fs passed to setRate,
// so the alignment matches the rate the filter runs at.
TapeEQ alignedAt (double fs, Curve curve, double ips, const HeadGeometry& geometry = {})
{
    TapeEQ eq;
    eq.setRate (fs);
    eq.align (curve, ips, geometry, ReproChain::outputCorner (fs), ReaderResponse { &kernel(), fs });
    return eq;
}

// Uses exact equality because equal keys and rates are expected to give bit-identical results. The
// states x1, y1 and lp are deliberately not compared.
void expectSameCoefficients (const TapeEQ& a, const TapeEQ& b)
{
    EXPECT_EQ (a.shelf.b0, b.shelf.b0);
    EXPECT_EQ (a.shelf.b1, b.shelf.b1);
    EXPECT_EQ (a.shelf.a1, b.shelf.a1);
    EXPECT_EQ (a.rate, b.rate);
    EXPECT_EQ (a.integratorHz, b.integratorHz);
    EXPECT_EQ (a.fitError, b.fitError);
    EXPECT_EQ (a.alignment.c, b.alignment.c);
    EXPECT_EQ (a.alignment.g, b.alignment.g);
    EXPECT_EQ (a.curveKey, b.curveKey);
    EXPECT_EQ (a.ipsKey, b.ipsKey);
    EXPECT_EQ (a.thicknessKey, b.thicknessKey);
}

// The curve's treble zero: the shelf is matched to 1 + s/w at Nyquist, where the analog
// gain sqrt(1 + (f/zero)^2) gives the zero back.
TEST (TapeEQ, ShelfZeroAndIntegratorCornerFollowCurveAndSpeed)
{
    // Expected treble zero and integrator corner for each curve and speed; in these cases NAB
    // gives about 50.05 Hz and CCIR gives 10 Hz.
    struct Case { Curve curve; double ips; double zeroHz; double integratorHz; };
    for (const auto c : { Case { Curve::nab, 15.0, 3183.1, 50.0487 }, Case { Curve::nab, 30.0, 9094.6, 10.0 },
                          Case { Curve::ccir, 30.0, 9094.6, 10.0 }, Case { Curve::ccir, 15.0, 4547.3, 10.0 },
                          Case { Curve::ccir, 7.5, 2273.6, 10.0 }, Case { Curve::nab, 7.5, 3183.1, 50.0487 } })
    {
        for (double fs : { 48000.0, 96000.0 })
        {
            const auto eq = alignedAt (fs, c.curve, c.ips);
            EXPECT_NEAR (eq.integratorHz, c.integratorHz, 1e-4) << c.ips;
            const double nyquist = eq.shelf.magAt (0.5 * fs, fs);
            // Inverts the analog gain: with magnitude m at Nyquist, zero = (fs/2)/sqrt(m²−1). For
            // NAB at 15 ips and 48 kHz, m ≈ 7.61, so 24000/sqrt(56.85) ≈ 3183.1 Hz.
            EXPECT_NEAR (0.5 * fs / std::sqrt (nyquist * nyquist - 1.0), c.zeroHz, 0.1) << c.ips << " ips at " << fs;
            // The shelf must pass DC at exactly unity gain.
            EXPECT_NEAR (eq.shelf.magAt (0.0, fs), 1.0, 1e-12);
        }
    }
}

TEST (TapeEQ, AligningAgainForTheSameKeysChangesNothing)
{
    auto eq = alignedAt (48000.0, Curve::nab, 15.0);
    const TapeEQ before = eq;
    HeadGeometry other;
    // Gap and spacing change but the keys stay the same, and realigning must leave every
    // coefficient as it was.
    other.gap *= 2.0;
    other.spacing *= 3.0;
    for (const auto& geometry : { HeadGeometry {}, other })
    {
        eq.align (Curve::nab, 15.0, geometry, 19000.0, ReaderResponse { &kernel(), 48000.0 });
        expectSameCoefficients (eq, before);
    }

    other = {};
    // Only thickness is changed here; it is keyed, so the fit changes and thicknessKey records the
    // new thickness.
    other.thickness *= 1.3779527559055118;
    eq.align (Curve::nab, 15.0, other, 19000.0, ReaderResponse { &kernel(), 48000.0 });
    EXPECT_NE (eq.alignment.g, before.alignment.g);
    EXPECT_EQ (eq.thicknessKey, other.thickness);
}

TEST (TapeEQ, AdoptKeepsRunningStates)
{
    auto eq = alignedAt (48000.0, Curve::nab, 15.0);
    // Runs a sine through the filter first so that its states are nonzero before adopt.
    for (int n = 0; n < 100; ++n)
        eq.process (std::sin (0.3 * n));
    const TapeEQ before = eq;
    const auto other = alignedAt (48000.0, Curve::ccir, 30.0);
    // adopt takes the other filter's coefficients and keys but keeps this filter's running states,
    // as the checks below require.
    eq.adopt (other);
    expectSameCoefficients (eq, other);
    EXPECT_EQ (eq.shelf.x1, before.shelf.x1);
    EXPECT_EQ (eq.shelf.y1, before.shelf.y1);
    EXPECT_EQ (eq.alignment.lp, before.alignment.lp);
}

// The point of the alignment: the reproduce chain at nominal speed, together with the print
// read, follows the ideal analog EQ zero from 1 kHz up, within the fit's own error.
TEST (TapeEQ, AlignedChainFollowsTheIdealCurve)
{
    struct Case { double fs; Curve curve; double ips; };
    for (const auto c : { Case { 48000.0, Curve::nab, 15.0 }, Case { 44100.0, Curve::ccir, 7.5 }, Case { 96000.0, Curve::nab, 30.0 } })
    {
        ReproChain chain;
        chain.prepare (c.fs);
        chain.align (c.curve, c.ips, ReproChain::outputCorner (c.fs), ReaderResponse { &kernel(), c.fs });
        // The ideal zero in Hz is 1/(2πτ), where τ is the curve's time constant at this speed.
        const double zeroHz = 1.0 / (2.0 * std::numbers::pi * kd::tape::eqTimeConstant (static_cast<int> (c.curve), c.ips));

        // Measures the chain's gain at hz through a fresh chain and returns its dB deviation from
        // the ideal analog curve sqrt(1+(f/zero)²).
        const auto deviationDb = [&] (double hz)
        {
            chain.reset();
            const double w = 2.0 * std::numbers::pi * hz / c.fs;
            // The first 0.3 s is thrown away so that transients have died out before the
            // measurement.
            const auto settle = static_cast<std::size_t> (0.3 * c.fs);
            // Measures over a whole number of cycles covering at least 0.05 s. For example, 1 kHz
            // at 48 kHz gives 50 cycles of 48 samples, which is 2400 samples.
            const auto length = static_cast<std::size_t> (std::llround (std::ceil (0.05 * hz) * c.fs / hz));
            std::vector<double> out;
            for (std::size_t n = 0; n < settle + length; ++n)
            {
                const double y = chain.playWet (1000.0 * std::sin (w * static_cast<double> (n)), c.ips, c.ips, 350000.0);
                if (n >= settle)
                    out.push_back (y);
            }
            // The output is multiplied by the reader's magnitude so that the print read is part of
            // the chain being compared.
            const double gain = kd::test::binAmplitude (out, hz, c.fs) * kernel().readerMag (hz, c.fs);
            return 20.0 * std::log10 (gain / std::sqrt (1.0 + (hz / zeroHz) * (hz / zeroHz)));
        };

        // Every deviation is taken relative to 1 kHz, which cancels the overall level. The allowed
        // spread is the fit's own reported error plus 0.25 dB.
        const double reference = deviationDb (1000.0);
        for (double hz : { 2000.0, 5000.0, 10000.0, 15000.0, 18000.0 })
            EXPECT_NEAR (deviationDb (hz) - reference, 0.0, chain.eq.fitError + 0.25) << c.fs << " Hz rate, " << hz << " Hz";
    }
}

TEST (TapeEQ, FittedGainsAndCornersStayInRange)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        const AlignCache cache (fs, 8);
        for (const auto& eq : cache.alignments)
            for (std::size_t m = 0; m < 3; ++m)
            {
                EXPECT_GE (eq.alignment.g[m], 0.0);
                EXPECT_LE (eq.alignment.g[m], 16.0);
                // Inverts c = 1 − exp(−2πf/fs) to get the corner in Hz. The bounds are 500 Hz to
                // 0.45·fs, with a relative slack of 1e-9 for rounding.
                const double cornerHz = -std::log (1.0 - eq.alignment.c[m]) * fs / (2.0 * std::numbers::pi);
                EXPECT_GE (cornerHz, 500.0 * (1.0 - 1e-9)) << fs;
                EXPECT_LE (cornerHz, 0.45 * fs * (1.0 + 1e-9)) << fs;
            }
    }
}

// A rate change must realign: the alignment after it equals one made fresh at that rate.
TEST (ReproChainAlign, RateChangeRealigns)
{
    const ReaderResponse reader44 { &kernel(), 44100.0 }, reader96 { &kernel(), 96000.0 };
    ReproChain moved, fresh;
    moved.prepare (44100.0);
    moved.align (Curve::nab, 15.0, ReproChain::outputCorner (44100.0), reader44);
    moved.prepare (96000.0);
    // Preparing at a new rate leaves the EQ unaligned until align is called again.
    EXPECT_FALSE (moved.eq.aligned());
    moved.align (Curve::nab, 15.0, ReproChain::outputCorner (96000.0), reader96);

    fresh.prepare (96000.0);
    fresh.align (Curve::nab, 15.0, ReproChain::outputCorner (96000.0), reader96);
    expectSameCoefficients (moved.eq, fresh.eq);
    EXPECT_EQ (moved.integratorStep, fresh.integratorStep);
    // integratorStep is 2π·f/fs, here with the NAB integrator corner at 96 kHz.
    EXPECT_DOUBLE_EQ (moved.integratorStep, 2.0 * std::numbers::pi * TapeEQ::kNabIntegratorHz / 96000.0);

    // The shared cache at the new rate holds the same alignment.
    moved.adoptAlignment (AlignCache::shared (96000.0, 8)->alignment ({ 0, 1, 0 }));
    // The alignment taken from the shared cache must match a fresh alignment exactly.
    expectSameCoefficients (moved.eq, fresh.eq);
}

TEST (ReproChainAlign, IntegratorFollowsTheCurve)
{
    ReproChain chain;
    chain.prepare (48000.0);
    chain.align (Curve::ccir, 15.0, 19000.0, ReaderResponse { &kernel(), 48000.0 });
    // CCIR uses a 10 Hz integrator; adopting a NAB alignment afterwards must switch the step to
    // the NAB corner.
    EXPECT_DOUBLE_EQ (chain.integratorStep, 2.0 * std::numbers::pi * 10.0 / 48000.0);
    chain.adoptAlignment (alignedAt (48000.0, Curve::nab, 7.5));
    EXPECT_DOUBLE_EQ (chain.integratorStep, 2.0 * std::numbers::pi * TapeEQ::kNabIntegratorHz / 48000.0);
}
} // namespace
