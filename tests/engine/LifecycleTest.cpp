#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
        // The record side is sized by prepare only, never by a block's parameters.
        EXPECT_EQ (e.oversampling(), 8) << c.asked;
        e.prepare (48000.0);
        e.setParams (p);
        EXPECT_EQ (e.oversampling(), c.inUse) << c.asked;
        EXPECT_DOUBLE_EQ (e.recordDelay(), 15.0 / 48000.0 + 139.5 / (48000.0 * c.inUse)) << c.asked;
        EXPECT_EQ (e.recordSide().channel.interpolator.phases(), c.inUse) << c.asked;
        EXPECT_TRUE (e.recordSide().channel.eq.isFor (p.eqCurve, p.ips, 48000.0)) << c.asked;
    }
}

TEST (Lifecycle, ResetRunsLikeAFreshEngine)
{
    // Whatever a run leaves behind (vari-speed, a jam, DROP SYNC, thumbs, the ceiling's
    // statistics, both reproduce chains, the code memory), reset must forget it: the engine then
    // plays exactly as a fresh one, through a spool-by gesture too. The noise generators are
    // seeded once at construction, so hiss and scrape stay off in the comparison.
    constexpr double rate = 22050.0;
    const auto programme = [] (long n)
    {
        const double burst = n % 11025 < 2205 ? 1.0 : 0.1;
        return 0.3 * burst * std::sin (2.0 * std::numbers::pi * 330.0 * static_cast<double> (n) / rate);
    };

    auto p = kd::test::defaultLikeRecord();
    p.depth = 2.0;
    p.waveform = 0.5;
    p.thumbLight = 0.5;
    p.wow = 0.3;
    p.flutter = 0.4;
    p.dryTape = true;
    p.invertWet = true;
    p.offset = 0.01;
    auto chase = p; // snapped onto a far offset, the servo bends the tape into a spool
    chase.offset = 3.0;
    auto busy = p;
    busy.variSpeed = 40.0;
    busy.noise = 0.5;
    busy.scrape = 0.5;
    busy.thumbHeavy = 1.0;
    busy.bias = 0.3;
    auto dropped = busy;
    dropped.dropSync = true;

    const auto play = [&] (ChainEngine& e, long& n, const kd::ChainEngine::Params& record, double seconds)
    {
        e.setParams (record);
        std::vector<double> out;
        for (const long end = n + std::lround (seconds * rate); n < end; ++n)
            out.push_back (e.processSample (programme (n)));
        return out;
    };

    ChainEngine used;
    used.prepare (rate);
    used.setParams (p);
    used.reset();
    long n = 0;
    play (used, n, p, 0.5);
    used.requestOffsetSnap();
    play (used, n, chase, 1.0);
    play (used, n, busy, 0.5);
    used.requestJam();
    play (used, n, busy, 0.05);
    play (used, n, dropped, 0.3);
    used.requestJam(); // reset lands inside one jam's fade, with another pending
    play (used, n, p, 0.005);
    used.requestJam();
    used.reset();

    ChainEngine fresh;
    fresh.prepare (rate);
    fresh.setParams (p);
    fresh.reset();

    long usedAt = 0, freshAt = 0;
    for (const auto* record : { &p, &chase })
    {
        if (record == &chase)
        {
            used.requestOffsetSnap();
            fresh.requestOffsetSnap();
        }
        const auto a = play (used, usedAt, *record, 1.0), b = play (fresh, freshAt, *record, 1.0);
        const auto differ = std::mismatch (a.begin(), a.end(), b.begin());
        EXPECT_TRUE (differ.first == a.end()) << "first difference at sample " << usedAt - std::lround (rate) + (differ.first - a.begin())
                                              << (record == &p ? " at nominal speed" : " in the spool");
    }
    EXPECT_GT (fresh.capstanRatio(), 1.5); // the comparison did reach a spool
}
