#include "EngineFixtures.h"

#include <gtest/gtest.h>

using kd::ChainEngine;

TEST (Lifecycle, PrepareSizesEverythingForTheRate)
{
    struct Case
    {
        double fs;
        std::size_t ring;   // code, print and dry rings
        double reelSeconds;
        std::int64_t ceilingBlock;
    };
    for (const auto& c : { Case { 48000.0, 288008, 2000.0, 4800 }, Case { 96000.0, 576008, 1000.0, 9600 },
                           Case { 192000.0, 1152008, 500.0, 19200 } })
    {
        ChainEngine e;
        e.prepare (c.fs);
        EXPECT_EQ (static_cast<std::size_t> (e.delayUnit().ringLength()), c.ring) << c.fs;
        EXPECT_EQ (e.printStore().printRing.size(), c.ring) << c.fs;
        EXPECT_EQ (e.printStore().dryRing.size(), c.ring) << c.fs;
        EXPECT_DOUBLE_EQ (e.printStore().reelSeconds, c.reelSeconds) << c.fs;
        EXPECT_EQ (e.printStore().reel.load(), nullptr) << c.fs;
        EXPECT_EQ (e.ceiling().blockLength(), c.ceilingBlock) << c.fs;
        EXPECT_EQ (e.oversampling(), 8);
    }
}

TEST (Lifecycle, ANewRateAlignsAgainOnTheNextParameters)
{
    // The same record after a new rate must not keep the designs made for the old one.
    ChainEngine e;
    const auto p = kd::test::defaultLikeRecord();
    e.prepare (48000.0);
    e.setParams (p);
    e.prepare (96000.0);
    e.setParams (p);
    EXPECT_TRUE (e.wetChain().eq.aligned());
    EXPECT_TRUE (e.dryChain().eq.aligned());
    EXPECT_DOUBLE_EQ (e.wetChain().eq.rate, 96000.0);
    EXPECT_TRUE (e.recordSide().channel.eq.isFor (p.eqCurve, p.ips, 96000.0));
    EXPECT_EQ (e.latencySamples(), 11880);
}

TEST (Lifecycle, OversamplingOutsideItsRangeIsIgnored)
{
    struct Case
    {
        int asked, inUse;
    };
    for (const auto& c : { Case { 4, 4 }, Case { 1, 1 }, Case { 32, 32 }, Case { 0, 8 }, Case { 33, 8 }, Case { -8, 8 } })
    {
        ChainEngine e;
        e.prepare (48000.0);
        auto p = kd::test::defaultLikeRecord();
        p.oversampling = c.asked;
        e.setParams (p);
        EXPECT_EQ (e.oversampling(), c.inUse) << c.asked;
        EXPECT_DOUBLE_EQ (e.recordDelay(), 15.0 / 48000.0 + 139.5 / (48000.0 * c.inUse)) << c.asked;
        EXPECT_EQ (e.recordSide().channel.interpolator.phases(), c.inUse) << c.asked;
        EXPECT_TRUE (e.recordSide().channel.eq.isFor (p.eqCurve, p.ips, 48000.0)) << c.asked;
    }
}
