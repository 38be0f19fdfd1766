/*
 * Checks the filters that move signals to and from the oversampled rate. UpsampFir produces one
 * output per phase from a history of pushed samples; kDecimFir is a fixed 280-tap table;
 * MagnetisationRing takes eight writes per step and decimates them to one sample. Tests cover unit
 * DC gain and the delay of each phase, measured against predicted magnitude, tap sum and symmetry,
 * the decimator's response at eight times the rate, and the ring's pass and stop bands.
 */
#include "Analysis.h"
#include "tape/DecimFir.h"
#include "tape/MagnetisationRing.h"
#include "tape/UpsampFir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
using kd::tape::kDecimFir;
using kd::tape::MagnetisationRing;
using kd::tape::UpsampFir;

TEST (UpsampFir, EveryPhaseHasUnityGainAtDc)
{
    for (const int phases : { 1, 2, 3, 8, 16, 32 })
    {
        UpsampFir fir;
        fir.prepare (phases);
        // Sixty-four pushes of 0.75 fill the history, so every phase must output 0.75.
        for (int i = 0; i < 64; ++i)
            fir.push (0.75);
        for (int p = 0; p < phases; ++p)
        {
            const auto taps = UpsampFir::designPhase (phases, p);
            // Each phase's taps must sum to 1.
            EXPECT_NEAR (std::accumulate (taps.begin(), taps.end(), 0.0), 1.0, 1e-14) << phases << " " << p;
            EXPECT_NEAR (fir.at (p), 0.75, 1e-14) << phases << " " << p;
        }
    }
}

TEST (UpsampFir, PhasesInterpolateBetweenInputSamplesAtTheirDelay)
{
    // Phase p of n reproduces the input 16 - (p + 1)/n samples behind the newest one; an eighth
    // of a sample off would miss by 0.016 at 1 kHz.
    constexpr double fs = 48000.0, f = 1000.0;
    constexpr int phases = 8;
    UpsampFir fir;
    fir.prepare (phases);
    const auto input = [] (double n) { return std::sin (2.0 * std::numbers::pi * f * n / fs); };
    for (int n = 0; n < 200; ++n)
    {
        fir.push (input (n));
        // The first 40 samples are skipped until the history is full.
        if (n < 40)
            continue;
        for (int p = 0; p < phases; ++p)
            ASSERT_NEAR (fir.at (p), input (n - 16.0 + (p + 1.0) / phases), 1e-3) << n << " " << p;
    }
}

TEST (UpsampFir, MiddlePhaseResponseMatchesASineThroughIt)
{
    constexpr double fs = 48000.0;
    UpsampFir fir;
    fir.prepare (8);
    for (const double f : { 1000.0, 15000.0, 20000.0 })
    {
        fir.clear();
        std::vector<double> out;
        for (const double x : kd::test::sine (f, fs, 4096))
        {
            fir.push (x);
            // Phase 4's output is compared with magAt's prediction for that rate.
            out.push_back (fir.at (4));
        }
        const std::span<const double> settled (out.begin() + 64, out.end());
        EXPECT_NEAR (kd::test::binAmplitude (settled, f, fs), UpsampFir::magAt (8, f, fs), 2e-3) << f;
    }
    // magAt must be unity at 1 kHz and lower at 20 kHz than at 10 kHz.
    EXPECT_NEAR (UpsampFir::magAt (8, 1000.0, fs), 1.0, 1e-3);
    EXPECT_LT (UpsampFir::magAt (8, 20000.0, fs), UpsampFir::magAt (8, 10000.0, fs));
}

TEST (DecimFir, ReferenceTapsSumAndSymmetry)
{
    // The two centre taps (139, 140) are equal, as are the two end taps (0, 279); a sum of 1 gives
    // unit DC gain.
    EXPECT_NEAR (kDecimFir[139], 0.12418907589831363, 1e-16);
    EXPECT_NEAR (kDecimFir[140], 0.12418907589831363, 1e-16);
    EXPECT_NEAR (kDecimFir[0], -1.6646472247575104e-05, 1e-19);
    EXPECT_NEAR (kDecimFir[279], -1.6646472247575104e-05, 1e-19);
    EXPECT_NEAR (std::accumulate (kDecimFir.begin(), kDecimFir.end(), 0.0), 1.0, 1e-14);
    for (std::size_t i = 0; i < kDecimFir.size(); ++i)
        EXPECT_EQ (kDecimFir[i], kDecimFir[279 - i]) << i;
}

TEST (DecimFir, ResponseAtTheSampleRate)
{
    // Record side at eight times fs; frequencies as fractions of fs.
    constexpr double fs = 48000.0, rate = 8.0 * fs;
    // Frequencies are fractions of fs, so 0.5 is the output Nyquist at 24 kHz.
    const auto db = [&] (double fraction) { return kd::test::toDb (kd::tape::decimatorMagAt (fraction * fs, rate)); };
    for (double fr = 0.0; fr <= 0.4; fr += 0.005)
        EXPECT_NEAR (db (fr), 0.0, 0.002) << fr;
    EXPECT_NEAR (db (0.45), -0.09, 0.005);
    // -6.02 dB is half amplitude.
    EXPECT_NEAR (db (0.5), -6.02, 0.005);
    EXPECT_NEAR (db (0.55), -39.7, 0.05);
    // From 0.57 fs up to 4 fs, the Nyquist of the eightfold rate, the response must stay below -70
    // dB.
    for (double fr = 0.57; fr <= 4.0; fr += 0.0037)
        EXPECT_LT (db (fr), -70.0) << fr;
}

TEST (MagnetisationRing, DecimatesAnOversampledSignalToOneSamplePerStep)
{
    // A band-limited sine passes at unity; one above the output's Nyquist frequency is gone.
    constexpr double fs = 48000.0, rate = 8.0 * fs;
    for (const auto& [f, expected, tolerance] : { std::tuple { 0.3 * fs, 1.0, 1e-3 }, std::tuple { 0.6 * fs, 0.0, 3e-4 } })
    {
        MagnetisationRing ring;
        std::vector<double> out;
        std::uint32_t step = 0;
        for (int n = 0; n < 2048; ++n)
        {
            for (std::uint32_t i = 0; i < 8; ++i, ++step)
                ring.write (i, std::sin (2.0 * std::numbers::pi * f * step / rate));
            ring.advance (8);
            out.push_back (ring.decimate());
        }
        const std::span<const double> settled (out.begin() + 64, out.end());
        // √2 times RMS is the sine's amplitude: 0.3 fs passes near 1, and 0.6 fs, above the output
        // Nyquist, comes out near 0.
        EXPECT_NEAR (std::sqrt (2.0) * kd::test::rms (settled), expected, tolerance) << f;
    }
}
} // namespace
