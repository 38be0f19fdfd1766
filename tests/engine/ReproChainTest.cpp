/*
 * Checks ReproChain against seeded random print values in ±3000 and against sines. The fixture
 * builds one PrintKernel, then prepares each chain at 48 kHz and aligns it to the NAB curve at 15
 * ips, using the rate's output corner and a ReaderResponse that points at that kernel. Tests cover
 * the corner law, dry versus wet reads, reset and level against tape speed.
 */
#include "tape/ReproChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
using kd::tape::PrintKernel;
using kd::tape::ReaderResponse;
using kd::tape::ReproChain;
using kd::tape::TapeEQ;

class ReproChainTest : public ::testing::Test
{
protected:
    static constexpr double fs = 48000.0;
    static constexpr double ms = 350000.0;

    void SetUp() override
    {
        kernel.build();
        // kernel.build() must run first, because every aligned chain's ReaderResponse holds the
        // kernel's address.
        prepare (chain);
    }

    void prepare (ReproChain& c) const
    {
        c.prepare (fs);
        c.align (TapeEQ::Curve::nab, 15.0, ReproChain::outputCorner (fs), ReaderResponse { &kernel, fs });
    }

    // A fixed seed makes each test's print repeatable; the distinct seeds used below give
    // unrelated sequences.
    static std::vector<double> print (std::size_t n, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<double> level (-3000.0, 3000.0);
        std::vector<double> x (n);
        for (auto& v : x)
            v = level (random);
        return x;
    }

    PrintKernel kernel;
    ReproChain chain;
};

TEST_F (ReproChainTest, OutputCornerFollowsTheRate)
{
    // The corner is held at 19 kHz through 48 kHz and scaled with the rate beyond it: 64 kHz gives
    // 64000 x 19000 / 48000 = 25333 Hz, and 192 kHz gives 28 kHz.
    EXPECT_DOUBLE_EQ (ReproChain::outputCorner (44100.0), 19000.0);
    EXPECT_DOUBLE_EQ (ReproChain::outputCorner (48000.0), 19000.0);
    EXPECT_DOUBLE_EQ (ReproChain::outputCorner (64000.0), 64000.0 * 19000.0 / 48000.0);
    EXPECT_DOUBLE_EQ (ReproChain::outputCorner (192000.0), 28000.0);
}

// The dry source off tape is the same read as the wet one at nominal speed.
TEST_F (ReproChainTest, DryTapeReadIsTheWetReadAtNominalSpeed)
{
    ReproChain dry;
    prepare (dry);
    for (double x : print (4000, 1))
        ASSERT_EQ (dry.playDryTape (x, 15.0, ms), chain.playWet (x, 15.0, 15.0, ms));
}

TEST_F (ReproChainTest, ResetLeavesNothingOfThePast)
{
    ReproChain fresh;
    prepare (fresh);
    // Playing at 9 ips fills the chain's state with history unlike anything fresh has seen.
    for (double x : print (3000, 2))
        chain.playWet (x, 9.0, 15.0, ms);
    chain.reset();
    for (double x : print (3000, 3))
        ASSERT_EQ (chain.playWet (x, 15.0, 15.0, ms), fresh.playWet (x, 15.0, 15.0, ms));
}

TEST_F (ReproChainTest, LevelFollowsTheTapeSpeedUpToItsCap)
{
    // A tone well above the bump; the level is read against the speed the print was made at.
    const auto level = [&] (double v)
    {
        ReproChain c;
        prepare (c);
        double peak = 0.0;
        // Half a second of tone; only the second half is measured, after the chain has settled.
        for (int n = 0; n < 24000; ++n)
        {
            const double y = c.playWet (1000.0 * std::sin (2.0 * std::numbers::pi * 1000.0 * n / fs), v, 15.0, ms);
            if (n > 12000)
                peak = std::max (peak, std::abs (y));
        }
        return peak;
    };
    const double nominal = level (15.0);
    EXPECT_EQ (level (0.0), 0.0);
    EXPECT_NEAR (level (7.5) / nominal, 0.5 * 0.5, 0.02);   // half the flux change, half the level
    EXPECT_NEAR (level (30.0) / nominal, 2.0 * 1.2, 0.1);   // the level factor stops at 1.2
}
} // namespace
