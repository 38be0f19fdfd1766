/*
 * Checks the playback head and the pieces around it: TrackingBell, ReproHead and TapeHiss. gainAt
 * drives any per-sample process with a sine, discards half a second of settling and measures the
 * bin amplitude at the tone's frequency. preparedHead scales the geometry's thickness before
 * prepare. The head tests check the corners set at 15 ips and 48 kHz, a bump that follows tape
 * speed, a gap that cancels a whole wavelength, and treble loss at slow speed. The hiss tests
 * check silence at zero level, scaling with the signal, and bandwidth against speed.
 */
#include "Analysis.h"
#include "tape/ReproHead.h"
#include "tape/TapeHiss.h"
#include "tape/TrackingBell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using kd::tape::ReproHead;
using kd::tape::TrackingBell;

constexpr double fs = 48000.0;

// Steady-state gain of a per-sample process for a sine at hz.
template <typename Process>
double gainAt (Process&& process, double hz, double rate = fs)
{
    // Radians per sample for the tone.
    const double w = 2.0 * std::numbers::pi * hz / rate;
    const auto settle = static_cast<std::size_t> (0.5 * rate);
    // At least 20 cycles, or 5% of hz for high tones: 31 Hz gets 20 cycles (30968 samples at 48
    // kHz) and 5 kHz gets 250.
    const auto cycles = std::max (20.0, std::ceil (0.05 * hz));
    const auto length = static_cast<std::size_t> (std::llround (cycles * rate / hz));
    std::vector<double> out;
    for (std::size_t n = 0; n < settle + length; ++n)
    {
        const double y = process (std::sin (w * static_cast<double> (n)));
        if (n >= settle)
            out.push_back (y);
    }
    return kd::test::binAmplitude (out, hz, rate);
}

ReproHead preparedHead (double thicknessFactor = 1.0)
{
    ReproHead head;
    // The thickness is changed before prepare is called.
    head.geometry.thickness *= thicknessFactor;
    head.prepare (fs);
    return head;
}

TEST (TrackingBell, ZeroDecibelsIsTheIdentity)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    for (const auto& [hz, q] : { std::pair { 31.0, 0.85 }, { 1000.0, 1.3 }, { 30000.0, 0.01 } })
    {
        TrackingBell bell;
        bell.rate = fs;
        for (int i = 0; i < 5000; ++i)
        {
            const double x = level (random);
            // At 0 dB the bell must pass the input within 1e-12, even at 30 kHz with Q 0.01.
            ASSERT_NEAR (bell.process (x, hz, q, 0.0), x, 1e-12) << hz << " Hz";
        }
    }
}

TEST (TrackingBell, CentreGainIsTheGainAsked)
{
    for (const auto& [hz, q, db] : { std::tuple { 31.0, 0.85, 2.6 }, { 83.7, 1.3, -1.17 }, { 5000.0, 2.0, 6.0 } })
    {
        TrackingBell bell;
        bell.rate = fs;
        const double gain = gainAt ([&, hz = hz, q = q, db = db] (double x) { return bell.process (x, hz, q, db); }, hz);
        // The measured centre gain, in dB, must be within 0.01 dB of the gain requested.
        EXPECT_NEAR (20.0 * std::log10 (gain), db, 0.01) << hz << " Hz";
    }
}

TEST (TrackingBell, CentreAboveTheLimitIsDesignedAtIt)
{
    TrackingBell high, limit;
    high.rate = limit.rate = fs;
    high.process (0.0, 30000.0, 1.0, 3.0);
    // 0.45 x fs is 21600 Hz. A 30 kHz request yields identical coefficients, so centres above that
    // limit are designed at it.
    limit.process (0.0, 0.45 * fs, 1.0, 3.0);
    EXPECT_EQ (high.b0, limit.b0);
    EXPECT_EQ (high.b1, limit.b1);
    EXPECT_EQ (high.b2, limit.b2);
    EXPECT_EQ (high.a2, limit.a2);
}

TEST (ReproHead, CornersAtFifteenIpsAnd48k)
{
    struct Case { const char* stock; double factor; double thicknessHz; };
    for (const auto c : { Case { "456", 1.0, 6814.2857 }, Case { "900", 1.3779527559055118, 4945.2245 } })
    {
        auto head = preparedHead (c.factor);
        head.process (0.0, 15.0);
        EXPECT_EQ (head.gapWhole, 1) << c.stock;        // 0.3776 samples, held at one
        EXPECT_DOUBLE_EQ (head.spacingLoss.corner, 23040.0) << c.stock;
        EXPECT_NEAR (head.thicknessLoss.corner, c.thicknessHz, 1e-3) << c.stock;
        EXPECT_DOUBLE_EQ (head.bump.designedHz, 31.0) << c.stock;
        EXPECT_NEAR (head.dip.designedHz, 83.7, 1e-9) << c.stock;
    }
}

// The bump moves with the tape: its peak sits near bumpHz x speed / 30.
TEST (ReproHead, HeadBumpFollowsTheTapeSpeed)
{
    struct Case { double ips; double lawHz; };
    for (const auto c : { Case { 7.5, 15.5 }, Case { 15.0, 31.0 }, Case { 30.0, 62.0 } })
    {
        double peakHz = 0.0, peakGain = 0.0;
        for (int k = 0; k <= 40; ++k) // 20 steps an octave, one octave either side
        {
            // The sweep runs one octave below to one octave above lawHz in steps of 1/20 octave; k
            // = 20 is lawHz itself.
            const double hz = c.lawHz * std::pow (2.0, -1.0 + k / 20.0);
            auto head = preparedHead();
            const double gain = gainAt ([&] (double x) { return head.process (x, c.ips); }, hz);
            if (gain > peakGain)
            {
                peakGain = gain;
                peakHz = hz;
            }
        }
        // The peak must lie within 4% of lawHz and rise more than 1.5 dB.
        EXPECT_NEAR (peakHz / c.lawHz, 1.0, 0.04) << c.ips << " ips, peak at " << peakHz << " Hz";
        EXPECT_GT (20.0 * std::log10 (peakGain), 1.5) << c.ips << " ips";
    }
}

// At a speed where the gap spans exactly eight samples, a sine of eight-sample period averages
// to nothing, and the running sum must not drift over its rebuilds.
TEST (ReproHead, GapOfWholeWavelengthCancels)
{
    auto head = preparedHead();
    // This speed makes the gap span exactly eight samples, which gapWhole confirms below.
    const double ips = head.geometry.gap * fs / 8.0;
    const double passHz = 1000.0;
    const double pass = gainAt ([&] (double x) { return head.process (x, ips); }, passHz);
    head.reset();
    std::vector<double> out;
    // 200000 samples run the sum through many rebuilds; only the last 10000 are measured.
    for (int n = 0; n < 200000; ++n)
    {
        const double y = head.process (std::sin (2.0 * std::numbers::pi * n / 8.0), ips);
        if (n >= 190000)
            out.push_back (y);
    }
    EXPECT_EQ (head.gapWhole, 8);
    // Residual RMS must stay below 1e-9 of the 1 kHz passband gain.
    EXPECT_LT (kd::test::rms (out), 1e-9 * pass);
}

TEST (ReproHead, SlowTapeLosesTreble)
{
    auto head = preparedHead();
    const double fast = gainAt ([&] (double x) { return head.process (x, 30.0); }, 10000.0);
    head.reset();
    const double slow = gainAt ([&] (double x) { return head.process (x, 7.5); }, 10000.0);
    EXPECT_LT (slow, 0.5 * fast);
}

TEST (TapeHiss, SilentAtZeroAndRidingOnTheSignal)
{
    kd::tape::TapeHiss hiss;
    hiss.prepare (fs);
    const auto seed = hiss.random.state;
    // At level 0 the input must return unchanged and the random state must not move, so no random
    // number is drawn.
    EXPECT_EQ (hiss.process (0.25, 0.0, 15.0), 0.25);
    EXPECT_EQ (hiss.random.state, seed);

    const auto deviation = [&] (double wet)
    {
        hiss.reset();
        std::vector<double> d;
        for (int n = 0; n < 48000; ++n)
            d.push_back (hiss.process (wet, 1.0, 15.0) - wet);
        return kd::test::rms (d);
    };
    const double floor = deviation (0.0);
    EXPECT_GT (floor, 1e-6);
    EXPECT_LT (floor, 4e-5);
    // At a signal of 0.5 the expected ratio is (0.55 x 0.5 + 4e-5) / 4e-5 = 6876, and the
    // tolerance is 5% of that.
    EXPECT_NEAR (deviation (0.5) / floor, (0.55 * 0.5 + 4e-5) / 4e-5, 0.05 * 6876.0);
}

TEST (TapeHiss, BandwidthFollowsTheTapeSpeed)
{
    struct Case { double rate; double ips; double cornerHz; };
    // Expected corners: 6900 Hz at 15 ips and 48 kHz, 3000 Hz at zero speed, 7680 Hz at 30 ips and
    // 16 kHz, and 20 Hz for a negative speed.
    for (const auto c : { Case { 48000.0, 15.0, 6900.0 }, Case { 48000.0, 0.0, 3000.0 }, Case { 16000.0, 30.0, 7680.0 }, Case { 48000.0, -20.0, 20.0 } })
    {
        kd::tape::TapeHiss hiss;
        hiss.prepare (c.rate);
        hiss.process (0.0, 0.5, c.ips);
        EXPECT_DOUBLE_EQ (hiss.lowpass.corner, c.cornerHz) << c.rate << " Hz, " << c.ips << " ips";
    }
}
} // namespace
