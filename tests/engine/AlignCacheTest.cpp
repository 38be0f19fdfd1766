/*
 * Tests AlignCache, a table shared per sample rate and oversampling factor that holds record EQ
 * sets by curve and speed and repro alignments by curve, speed and stock. The first test walks
 * every slot and compares it with a fresh RecordEqSet design and a fresh ReproChain alignment made
 * from the same inputs. The other tests check the stock geometries, which requests slotFor serves,
 * that shared() builds one table per rate and factor across threads, and how AlignKey matches and
 * clears.
 */
#include "tape/AlignCache.h"
#include "tape/ReproChain.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using kd::tape::AlignCache;
using kd::tape::AlignKey;
using kd::tape::HeadGeometry;
using kd::tape::PrintKernel;
using kd::tape::ReaderResponse;
using kd::tape::RecordEqSet;
using kd::tape::ReproChain;
using kd::tape::TapeEQ;

// What an engine does without the cache, for the same inputs, must give the very same bits.
TEST (AlignCache, CopyEqualsAFreshFitBitForBit)
{
    constexpr double fs = 48000.0;
    constexpr int factor = 8;
    // shared() hands out the table for this rate and factor; all slots are compared against it
    // below.
    const auto cache = AlignCache::shared (fs, factor);
    PrintKernel kernel;
    kernel.build();

    // Every curve and speed slot is checked, and inside it every stock.
    for (int curve = 0; curve < AlignCache::kCurves; ++curve)
        for (int speed = 0; speed < AlignCache::kSpeeds; ++speed)
        {
            const double ips = AlignCache::kSpeedIps[speed];
            RecordEqSet record;
            record.design (curve, ips, fs, factor);
            const auto& cachedRecord = cache->recordSet ({ curve, speed, 0 });
            // EXPECT_EQ on doubles demands identical values, not near ones: the cache must
            // reproduce the fresh computation exactly.
            EXPECT_EQ (cachedRecord.droop.c, record.droop.c);
            EXPECT_EQ (cachedRecord.droop.g, record.droop.g);
            EXPECT_EQ (cachedRecord.preEmphasis.b0, record.preEmphasis.b0);
            EXPECT_EQ (cachedRecord.lowShelf.b1, record.lowShelf.b1);
            EXPECT_TRUE (cachedRecord.isFor (curve, ips, fs));

            for (int stock = 0; stock < AlignCache::kStocks; ++stock)
            {
                ReproChain chain;
                chain.prepare (fs);
                chain.setGeometry (AlignCache::stockGeometry (HeadGeometry {}, stock));
                // Curve 1 is CCIR and any other index NAB, the same mapping slotFor uses for curve
                // 7 below.
                chain.align (curve == 1 ? TapeEQ::Curve::ccir : TapeEQ::Curve::nab, ips, ReproChain::outputCorner (fs),
                             ReaderResponse { &kernel, fs });
                const auto& cached = cache->alignment ({ curve, speed, stock });
                SCOPED_TRACE (testing::Message() << "curve " << curve << ", " << ips << " ips, stock " << stock);
                EXPECT_EQ (cached.shelf.b0, chain.eq.shelf.b0);
                EXPECT_EQ (cached.shelf.b1, chain.eq.shelf.b1);
                EXPECT_EQ (cached.shelf.a1, chain.eq.shelf.a1);
                EXPECT_EQ (cached.integratorHz, chain.eq.integratorHz);
                EXPECT_EQ (cached.fitError, chain.eq.fitError);
                EXPECT_EQ (cached.alignment.c, chain.eq.alignment.c);
                EXPECT_EQ (cached.alignment.g, chain.eq.alignment.g);
                EXPECT_EQ (cached.thicknessKey, chain.eq.thicknessKey);
            }
        }
}

TEST (AlignCache, StockThicknessesAreTheScaledDefault)
{
    // Expected thicknesses for stocks 0 to 3, compared within a few ULPs by EXPECT_DOUBLE_EQ.
    const double expected[] = { 3.5e-4, 4.822834645669291e-4, 4.8779527559055115e-4, 4.767716535433071e-4 };
    for (int stock = 0; stock < 4; ++stock)
        EXPECT_DOUBLE_EQ (AlignCache::stockGeometry (HeadGeometry {}, stock).thickness, expected[stock]) << stock;
}

TEST (AlignCache, ServesOnlyTheDefaultHeadAtTheThreeSpeeds)
{
    HeadGeometry wideGap, scaledThickness;
    wideGap.gap *= 1.5;
    // 3.5e-4, stock 0's thickness, times this factor gives 4.8228e-4, stock 1's; slotFor still
    // refuses this geometry with stock 1, so the geometry it serves is the unscaled one.
    scaledThickness.thickness *= 1.3779527559055118; // the chain's, not the parameter's
    HeadGeometry biggerBump;
    biggerBump.bumpDb = 6.0;

    struct Case { int curve; double ips; int stock; HeadGeometry geometry; bool served; int speed; int slotCurve; };
    // The speeds 7.5, 15 and 30 ips map to slots 0, 1 and 2. An offset of 5e-10 from 30 is still
    // served but 2e-9 from 15 is not, so the speed match has a tolerance between the two. Stocks 4
    // and -1 fall outside the table.
    const Case cases[] = {
        { 0, 15.0, 0, {}, true, 1, 0 },
        { 1, 30.0 + 5e-10, 3, {}, true, 2, 1 },
        { 7, 7.5, 2, {}, true, 0, 0 },          // any curve but CCIR is NAB
        { 0, 7.5, 1, biggerBump, true, 0, 0 },  // the bump is not part of the fit
        { 0, 15.0 + 2e-9, 0, {}, false, 0, 0 },
        { 0, 20.0, 0, {}, false, 0, 0 },
        { 0, 15.0, 4, {}, false, 0, 0 },
        { 0, 15.0, -1, {}, false, 0, 0 },
        { 0, 15.0, 0, wideGap, false, 0, 0 },
        { 0, 15.0, 1, scaledThickness, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto slot = AlignCache::slotFor (c.curve, c.ips, c.stock, c.geometry);
        // When slotFor refuses a request it returns an empty optional; the slot fields are checked
        // only when it serves one.
        ASSERT_EQ (slot.has_value(), c.served) << c.curve << " " << c.ips << " " << c.stock;
        if (slot)
        {
            EXPECT_EQ (slot->curve, c.slotCurve);
            EXPECT_EQ (slot->speed, c.speed);
            EXPECT_EQ (slot->stock, c.stock);
        }
    }
}

TEST (AlignCache, OneBuildPerRateAndFactorAcrossThreads)
{
    constexpr double fs = 22050.0;
    std::vector<std::shared_ptr<const AlignCache>> got (6);
    {
        // The jthreads join when this block ends, so every element of `got` is written before it
        // is read.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < got.size(); ++i)
            threads.emplace_back ([&got, i] { got[i] = AlignCache::shared (fs, 8); });
    }
    for (const auto& cache : got)
        EXPECT_EQ (cache.get(), got[0].get());
    EXPECT_EQ (got[0]->rate, fs);
    // Another factor gets its own instance, which carries that factor.
    EXPECT_NE (AlignCache::shared (fs, 4).get(), got[0].get());
    EXPECT_EQ (AlignCache::shared (fs, 4)->oversampling, 4);
}

TEST (AlignKey, MatchesOnlyWhatItWasSetToUntilCleared)
{
    // A default key matches nothing, and clear() returns it to that state.
    AlignKey key;
    EXPECT_FALSE (key.matches (0, 15.0, 0));
    key = { 0, 15.0, 2 };
    EXPECT_TRUE (key.matches (0, 15.0, 2));
    EXPECT_FALSE (key.matches (1, 15.0, 2));
    EXPECT_FALSE (key.matches (0, 30.0, 2));
    EXPECT_FALSE (key.matches (0, 15.0, 3));
    key.clear();
    EXPECT_FALSE (key.matches (0, 15.0, 2));
}
} // namespace
