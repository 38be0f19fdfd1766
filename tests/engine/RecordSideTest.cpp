/*
 * Checks the oversampled record side: each test sample is scaled to a field, pushed into a
 * channel's interpolator, run through kPhases record steps, written to the magnetisation ring and
 * decimated back to one output sample. MonoRecorder drives one RecordSide. PairRecorder drives two
 * RecordChannels through runRecordSteps with one shared PairMagnetics and one BiasOscillator, so
 * the tests can compare a pair against two mono recorders bit for bit. Further tests cover
 * silence, reset, bias and drive behaviour, the accuracy of sineOfTurns and the stock magnetics
 * table.
 */
#include "Analysis.h"
#include "tape/RecordSide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using namespace kd::tape;

constexpr double kFs = 48000.0;
// Each input sample becomes kPhases record steps, so the record side runs at 8 x 48 kHz = 384 kHz;
// the pair's bias and magnetics are given this rate by hand.
constexpr int kPhases = 8;
constexpr double kFieldPerUnit = 30000.0; // A/m for a full-scale input at drive 1

// The equalisation and de-emphasis are designed before reset runs, so the cleared state belongs to
// the designed filters.
void setUp (RecordChannel& channel, double fs = kFs)
{
    channel.prepare (fs, kPhases);
    channel.eq.design (0, 15.0, fs, kPhases);
    channel.deemphasis.update (0, 15.0);
    channel.reset();
}

// One mono engine's record side followed by the print decimation, sample by sample.
struct MonoRecorder
{
    RecordSide side;

    // The side is prepared before setUp touches its channel, and the final reset comes after the
    // stock, bias frequency and level are set.
    explicit MonoRecorder (double bias, int stock = 0)
    {
        side.prepare (kFs, kPhases);
        setUp (side.channel);
        side.magnetics.load (stock);
        side.bias.setFrequency (55000.0);
        side.bias.level = bias;
        side.reset();
    }

    // One input sample at a time. A sample of 0.5 at drive 2 becomes a field of 30000 A/m; run
    // performs the record steps, then the ring advances by kPhases and decimate yields the single
    // output.
    double record (double x, double drive = 1.0)
    {
        side.channel.interpolator.push (x * drive * kFieldPerUnit);
        side.run();
        side.channel.ring.advance (kPhases);
        return side.channel.ring.decimate();
    }

    // State carries over from sample to sample, so a block gives exactly what the same samples
    // would give one call at a time.
    std::vector<double> record (std::span<const double> input, double drive = 1.0)
    {
        std::vector<double> out;
        for (const double x : input)
            out.push_back (record (x, drive));
        return out;
    }
};

// The stereo pair's form: two channels, shared magnetics, the first channel's bias.
struct PairRecorder
{
    RecordChannel first, second;
    BiasOscillator bias;
    PairMagnetics magnetics;

    // The rates are set here rather than by a prepare: magnetics and bias both run at kPhases x
    // kFs, the same 384 kHz the mono side records at.
    explicit PairRecorder (double level)
    {
        setUp (first);
        setUp (second);
        magnetics.load (0);
        magnetics.setRate (kPhases * kFs);
        bias.rate = kPhases * kFs;
        bias.setFrequency (55000.0);
        bias.level = level;
    }

    // Both channels must hold their new sample before runRecordSteps advances both in lockstep
    // with the one bias and magnetics; each ring then decimates on its own.
    std::pair<double, double> record (double x1, double x2)
    {
        first.interpolator.push (x1 * kFieldPerUnit);
        second.interpolator.push (x2 * kFieldPerUnit);
        runRecordSteps (first, second, bias, magnetics, kPhases);
        first.ring.advance (kPhases);
        second.ring.advance (kPhases);
        return { first.ring.decimate(), second.ring.decimate() };
    }
};

// Amplitude at 3f over amplitude at f. For example, 0.01 means the third harmonic sits 40 dB below
// the fundamental.
double thirdHarmonicRatio (std::span<const double> out, double f)
{
    return kd::test::binAmplitude (out, 3.0 * f, kFs) / kd::test::binAmplitude (out, f, kFs);
}

// Skips the start-up transient of the filters and the hysteresis.
std::span<const double> settled (const std::vector<double>& x) { return std::span<const double> (x).subspan (x.size() / 4); }

// Silence must give exactly 0.0 from mono and pair alike at every bias from 0 to 1.5, both in
// every output and in every stored ring value.
TEST (RecordSide, SilenceRecordsExactZerosAtAnyBias)
{
    for (const double bias : { 0.0, 0.2, 0.55, 1.0, 1.5 })
    {
        SCOPED_TRACE (bias);
        MonoRecorder mono (bias);
        PairRecorder pair (bias);
        for (int n = 0; n < 2000; ++n)
        {
            ASSERT_EQ (mono.record (0.0), 0.0);
            const auto [a, b] = pair.record (0.0, 0.0);
            ASSERT_EQ (a, 0.0);
            ASSERT_EQ (b, 0.0);
        }
        for (const auto* ring : { &mono.side.channel.ring, &pair.first.ring, &pair.second.ring })
            for (const double v : ring->values)
                ASSERT_EQ (v, 0.0);
        // The tape itself is being magnetised by the bias; only the difference is silent.
        if (bias > 0.0)
        {
            // With bias on, the mb values must have moved, so the zero output is not simply a sign
            // that nothing ran.
            EXPECT_GT (std::abs (mono.side.magnetics.mb) + std::abs (pair.magnetics.mb), 0.0);
        }
    }
}

TEST (RecordSide, ResetForgetsTheTapesHistory)
{
    // After a loud burst the tape keeps a remanence, so silence is not silent; a reset (and a
    // new rate) starts from a demagnetised tape again.
    MonoRecorder mono (0.55);
    // The amplitude of 2.0 is twice full scale, loud enough to leave remanence.
    mono.record (kd::test::sine (200.0, kFs, 2000, 2.0));
    double residue = 0.0;
    for (int n = 0; n < 500; ++n)
        residue = std::max (residue, std::abs (mono.record (0.0)));
    // This must be nonzero, or the reset checks below would pass without proving anything.
    EXPECT_GT (residue, 0.0);

    for (const bool newRate : { false, true })
    {
        if (newRate)
            mono.side.prepare (2.0 * kFs, kPhases);
        mono.side.reset();
        for (int n = 0; n < 500; ++n)
            ASSERT_EQ (mono.record (0.0), 0.0) << newRate;
    }
}

TEST (RecordSide, WithoutBiasTheReferenceStaysDemagnetised)
{
    MonoRecorder mono (0.0);
    for (const double x : kd::test::sine (1000.0, kFs, 2000, 0.8))
    {
        mono.record (x);
        // Without bias, mb stays exactly zero at every sample while m[0] follows the signal.
        ASSERT_EQ (mono.side.magnetics.mb, 0.0);
    }
    EXPECT_GT (std::abs (mono.side.magnetics.m[0]), 0.0);
}

TEST (RecordSide, BiasLinearisesTheTape)
{
    // 9600 samples at 48 kHz are 200 cycles of 1 kHz; settled discards the first quarter.
    const auto input = kd::test::sine (1000.0, kFs, 9600, 0.5);
    const double unbiased = thirdHarmonicRatio (settled (MonoRecorder (0.0).record (input)), 1000.0);
    const double biased = thirdHarmonicRatio (settled (MonoRecorder (0.55).record (input)), 1000.0);
    // The biased ratio must be under a tenth of the unbiased one, that is, at least 20 dB less
    // third harmonic.
    EXPECT_LT (biased, 0.1 * unbiased) << "third harmonic: " << biased << " biased, " << unbiased << " unbiased";
}

TEST (RecordSide, MoreDriveCompressesMore)
{
    const auto input = kd::test::sine (1000.0, kFs, 9600, 0.5);
    // These start values let the first drive pass both comparisons.
    double lastGain = 1e300, lastThird = 0.0;
    for (const double drive : { 0.5, 1.0, 2.0, 4.0 })
    {
        const auto out = MonoRecorder (0.55).record (input, drive);
        // Dividing by the input amplitude, 0.5 x drive, would give a flat gain for a linear tape.
        // Here the gain must fall and the third harmonic must rise with each doubling of drive.
        const double gain = kd::test::binAmplitude (settled (out), 1000.0, kFs) / (0.5 * drive);
        const double third = thirdHarmonicRatio (settled (out), 1000.0);
        EXPECT_LT (gain, lastGain) << drive;
        EXPECT_GT (third, lastThird) << drive;
        lastGain = gain;
        lastThird = third;
    }
}

TEST (RecordSide, PairChannelsRecordExactlyAsMonoChannels)
{
    // One bias-only reference serves both channels of a pair; each channel's tape is its own.
    const auto left = kd::test::sine (440.0, kFs, 3000, 0.7);
    const auto right = kd::test::sine (3100.0, kFs, 3000, 0.3);
    MonoRecorder monoLeft (0.55), monoRight (0.55);
    // same gets the same signal on both channels, so its two outputs must match.
    PairRecorder pair (0.55), same (0.55);
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const auto [a, b] = pair.record (left[n], right[n]);
        // Exact equality at every sample, not closeness.
        ASSERT_EQ (a, monoLeft.record (left[n])) << n;
        ASSERT_EQ (b, monoRight.record (right[n])) << n;
        const auto [c, d] = same.record (left[n], left[n]);
        ASSERT_EQ (c, d) << n;
    }
}

TEST (SineOfTurns, IsWithinAFewUlp)
{
    // The bias, the LFO, wow and flutter: dense over the turn, plus the folds' seams and the ends.
    std::vector<double> phases { 0.0, 0.25, 0.5, 0.75, std::nextafter (0.25, 0.0), std::nextafter (0.5, 0.0),
                                 std::nextafter (0.75, 1.0), std::nextafter (1.0, 0.0), 1e-300, 1e-12 };
    // A step of 0.000731 adds about 1368 phases spread over the turn.
    for (double p = 0.0; p < 1.0; p += 0.000731)
        phases.push_back (p);
    for (const double p : phases)
    {
        // Against the library's sine of the rounded 2 pi p, whose own argument is good to about
        // an ulp of 2 pi.
        const double want = std::sin (2.0 * std::numbers::pi * p);
        // The tolerance is 4 epsilon times the larger of |want| and 1, so near a zero crossing it
        // becomes an absolute 4 epsilon.
        ASSERT_NEAR (kd::sineOfTurns (p), want, 4.0 * std::numeric_limits<double>::epsilon() * std::max (std::abs (want), 1.0)) << p;
    }
    // Zero and the quarter turns must come out exact.
    EXPECT_EQ (kd::sineOfTurns (0.0), 0.0);
    EXPECT_EQ (kd::sineOfTurns (0.25), 1.0);
    EXPECT_EQ (kd::sineOfTurns (0.75), -1.0);
}

TEST (StockMagnetics, TableByStock)
{
    struct Row
    {
        int stock;
        double ms, k, a, thickness;
    };
    // Stocks -1 and 4 expect stock 0's row, so out-of-range stocks fall back to it.
    const Row rows[] = {
        { 0, 350000.0, 27000.0, 22000.0, 1.0 },
        { 1, 359333.3333333333, 31218.75, 25437.5, 1.3779527559055118 },
        { 2, 373333.3333333333, 31218.75, 25437.5, 1.3937007874015748 },
        { 3, 280000.0, 32062.5, 26125.0, 1.3622047244094488 },
        { -1, 350000.0, 27000.0, 22000.0, 1.0 },
        { 4, 350000.0, 27000.0, 22000.0, 1.0 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.stock);
        const auto s = stockMagnetics (r.stock);
        EXPECT_EQ (s.ja.ms, r.ms);
        EXPECT_EQ (s.ja.k, r.k);
        EXPECT_EQ (s.ja.a, r.a);
        EXPECT_EQ (s.thicknessFactor, r.thickness);
        // Every listed stock shares alpha and c.
        EXPECT_EQ (s.ja.alpha, 0.0016);
        EXPECT_EQ (s.ja.c, 0.17);
    }
}
} // namespace
