#include "Analysis.h"
#include "EngineFixtures.h"
#include "StereoChain.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using kd::ChainEngine;
using kd::StereoChain;

// A stereo pair prepared, reset and given a record, as the processor starts one.
struct PairRig
{
    StereoChain chain;
    ChainEngine::Params params;

    explicit PairRig (const ChainEngine::Params& p = kd::test::defaultLikeRecord(), double fs = 48000.0)
        : params (p)
    {
        chain.prepare (fs);
        chain.setParams (params, true, true);
    }

    std::pair<double, double> step (double a, double b)
    {
        double o1 = 0.0, o2 = 0.0;
        chain.processSample (a, b, o1, o2);
        return { o1, o2 };
    }

    double rate() const { return chain.engine1.sampleRate(); }
    long samples (double seconds) const { return std::lround (seconds * rate()); }
};

// A programme with some body: two tones and a slow swell.
double music (long n, double fs)
{
    const double t = double (n) / fs;
    return (0.4 + 0.3 * std::sin (2.0 * std::numbers::pi * 0.7 * t))
           * (std::sin (2.0 * std::numbers::pi * 220.0 * t) + 0.5 * std::sin (2.0 * std::numbers::pi * 1870.0 * t));
}

TEST (StereoChain, IdenticalInputsGiveIdenticalChannels)
{
    PairRig rig;
    for (long n = 0; n < rig.samples (3.0); ++n)
    {
        const double x = music (n, rig.rate());
        const auto [a, b] = rig.step (x, x);
        ASSERT_EQ (a, b) << n;
    }
}

TEST (StereoChain, SilenceGivesExactSilenceAtAnyBiasAndDrive)
{
    struct Case
    {
        double bias, drive;
    };
    for (const auto& c : { Case { 0.55, 1.0 }, Case { 0.0, 1.0 }, Case { 1.0, 4.0 }, Case { 0.3, 0.25 } })
    {
        SCOPED_TRACE (testing::Message() << "bias " << c.bias << ", drive " << c.drive);
        auto p = kd::test::defaultLikeRecord();
        p.bias = c.bias;
        p.drive = c.drive;
        PairRig rig (p);
        for (long n = 0; n < rig.samples (2.0); ++n)
        {
            const auto [a, b] = rig.step (0.0, 0.0);
            ASSERT_EQ (a, 0.0) << n;
            ASSERT_EQ (b, 0.0) << n;
        }
    }
}

TEST (StereoChain, NonFiniteInputsCountAsSilence)
{
    PairRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (long n = 0; n < rig.samples (1.0); ++n)
    {
        const auto [a, b] = rig.step (n % 2 ? nan : inf, n % 3 ? -inf : nan);
        ASSERT_EQ (a, 0.0) << n;
        ASSERT_EQ (b, 0.0) << n;
    }
}

TEST (StereoChain, EachChannelSoundsAsAMonoEngineWhileTheCeilingRests)
{
    // Both share one tape, but each channel's magnetisation is its own and the bias-only
    // reference is the same as a mono engine's own: the pair must not drift from mono.
    const auto p = kd::test::defaultLikeRecord();
    PairRig rig (p);
    ChainEngine left, right;
    for (auto* e : { &left, &right })
    {
        e->prepare (48000.0);
        e->reset();
        e->setParams (p);
    }
    for (long n = 0; n < rig.samples (3.0); ++n)
    {
        const double x = music (n, rig.rate()), y = 0.8 * music (n + 997, rig.rate());
        const auto [a, b] = rig.step (x, y);
        ASSERT_EQ (a, left.processSample (x)) << n;
        ASSERT_EQ (b, right.processSample (y)) << n;
    }
    EXPECT_FALSE (rig.chain.ceiling().active());
}

TEST (StereoChain, CeilingEngagesOnlyFarOffSpeedAndReturnsToExactlyOne)
{
    // A vari-speed run to 200 % passes the ceiling's threshold (half the play speed off nominal)
    // after about five seconds; 140 % never reaches it.
    for (const double top : { 140.0, 200.0 })
    {
        SCOPED_TRACE (top);
        auto p = kd::test::defaultLikeRecord();
        PairRig rig (p, 24000.0);
        long n = 0;
        const auto play = [&] (double seconds, auto&& check)
        {
            for (long i = rig.samples (seconds); i > 0; --i, ++n)
            {
                const double x = 0.5 * music (n, rig.rate());
                rig.step (x, x);
                check();
            }
        };
        play (4.0, [&] { ASSERT_FALSE (rig.chain.ceiling().active()); });

        rig.params.variSpeed = top;
        rig.chain.setParams (rig.params, true, true);
        bool engaged = false;
        play (7.0, [&]
              {
                  const double off = std::abs (rig.chain.engine1.capstanRatio() - 1.0);
                  if (rig.chain.ceiling().active())
                  {
                      ASSERT_GT (off, 0.5);
                      engaged = true;
                  }
              });
        EXPECT_EQ (engaged, top > 150.0);

        rig.params.variSpeed = 100.0;
        rig.chain.setParams (rig.params, true, true);
        play (8.0, [] {});
        EXPECT_LT (std::abs (rig.chain.engine1.capstanRatio() - 1.0), 0.5);
        EXPECT_FALSE (rig.chain.ceiling().active());
    }
}

TEST (StereoChain, ANewRateSoundsAsAPairStartedAtThatRate)
{
    // After a host rate change at the same speed, curve and stock the equalisation must be the
    // new rate's, not the old rate's shelves running at the new rate.
    PairRig moved (kd::test::defaultLikeRecord(), 44100.0);
    for (long n = 0; n < 2000; ++n)
        moved.step (music (n, 44100.0), -music (n, 44100.0));
    moved.chain.prepare (96000.0);
    moved.chain.setParams (moved.params, true, true);

    // The fresh pair holds the same record before its prepare, so that its smoothed controls
    // start where the moved pair's do.
    StereoChain fresh;
    fresh.setParams (moved.params, true, true);
    fresh.prepare (96000.0);
    fresh.setParams (moved.params, true, true);
    for (long n = 0; n < moved.samples (0.5); ++n)
    {
        const double x = music (n, 96000.0);
        const auto [a1, b1] = moved.step (x, 0.5 * x);
        double a2 = 0.0, b2 = 0.0;
        fresh.processSample (x, 0.5 * x, a2, b2);
        ASSERT_EQ (a1, a2) << n;
        ASSERT_EQ (b1, b2) << n;
    }
}

TEST (StereoChain, SharedMagneticsFollowStockAndRate)
{
    PairRig rig;
    for (long n = 0; n < 2000; ++n)
        rig.step (music (n, rig.rate()), music (n, rig.rate()));
    EXPECT_NE (rig.chain.magnetics().m[0], 0.0);
    EXPECT_EQ (rig.chain.magnetics().rate, 384000.0);

    // Another stock on the same tape keeps its magnetisation; another record-side rate starts
    // from a demagnetised tape.
    rig.params.stock = 3;
    rig.chain.setParams (rig.params, true, true);
    EXPECT_EQ (rig.chain.magnetics().ja.ms, 280000.0);
    EXPECT_NE (rig.chain.magnetics().m[0], 0.0);

    rig.params.oversampling = 4;
    rig.chain.setParams (rig.params, true, true);
    EXPECT_EQ (rig.chain.magnetics().rate, 384000.0) << "a new factor waits for prepare";
    rig.chain.prepare (rig.rate());
    rig.chain.setParams (rig.params, true, true);
    EXPECT_EQ (rig.chain.magnetics().rate, 192000.0);
    EXPECT_EQ (rig.chain.magnetics().period, 1.0 / 192000.0);
    EXPECT_EQ (rig.chain.magnetics().m[0], 0.0);
    EXPECT_EQ (rig.chain.magnetics().mb, 0.0);
}

TEST (StereoChain, TapeStandsStillWhileHalted)
{
    // A vari-speed run with the host stopped halts the tape: nothing is recorded, the shared
    // magnetisation and both rings hold still, and recording resumes when the host plays.
    PairRig rig;
    for (long n = 0; n < rig.samples (0.5); ++n)
        rig.step (music (n, rig.rate()), music (n, rig.rate()));
    rig.params.variSpeed = 50.0;
    rig.chain.setParams (rig.params, true, true);
    rig.chain.engine1.setReferenceRunning (false);
    rig.chain.engine2.setReferenceRunning (false);
    rig.step (0.3, 0.3);
    ASSERT_TRUE (rig.chain.engine1.halted());

    const auto magnetics = rig.chain.magnetics();
    const auto ring1 = rig.chain.engine1.recordSide().channel.ring;
    const auto ring2 = rig.chain.engine2.recordSide().channel.ring;
    for (long n = 0; n < rig.samples (0.2); ++n)
        rig.step (music (n, rig.rate()), -music (n, rig.rate()));
    EXPECT_EQ (rig.chain.magnetics().m, magnetics.m);
    EXPECT_EQ (rig.chain.magnetics().mb, magnetics.mb);
    EXPECT_EQ (rig.chain.engine1.recordSide().channel.ring.values, ring1.values);
    EXPECT_EQ (rig.chain.engine1.recordSide().channel.ring.index, ring1.index);
    EXPECT_EQ (rig.chain.engine2.recordSide().channel.ring.values, ring2.values);

    rig.chain.engine1.setReferenceRunning (true);
    rig.chain.engine2.setReferenceRunning (true);
    rig.step (0.3, 0.3);
    rig.step (0.3, 0.3);
    EXPECT_NE (rig.chain.magnetics().m, magnetics.m);
    EXPECT_NE (rig.chain.engine1.recordSide().channel.ring.index, ring1.index);
}

TEST (StereoChain, SilentBeforePrepare)
{
    StereoChain chain;
    double a = 1.0, b = 1.0;
    chain.processSample (0.5, -0.5, a, b);
    EXPECT_EQ (a, 0.0);
    EXPECT_EQ (b, 0.0);
}
} // namespace
