#include "tape/PrintStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using kd::tape::PrintKernel;
using kd::tape::PrintStore;

// A small rate keeps the rings short: 6008 samples of ring, a reel of 2000 s.
class PrintStoreTest : public ::testing::Test
{
protected:
    static constexpr double fs = 1000.0;

    void SetUp() override
    {
        kernel.build();
        store.prepare (fs);
        store.reset();
    }

    // Print sample k; float-exact so the ring and the reel hold the same values.
    static double tape (std::uint64_t k) { return static_cast<float> (std::sin (0.013 * static_cast<double> (k)) + 0.2); }

    void print (std::uint64_t samples)
    {
        for (std::uint64_t i = 0; i < samples; ++i)
            store.writePrint (tape (store.printCount));
    }

    double ringLength() const { return static_cast<double> (store.printRing.size()); }
    double newest() const { return static_cast<double> (store.printCount) - 1.0; }

    // A reel of the store's length at the rate, owned here as the processor owns its own.
    void attachReel()
    {
        reelMemory.assign (static_cast<std::size_t> (store.reelSeconds * fs), 0.0f);
        store.attachReel (reelMemory.data(), reelMemory.size());
    }

    PrintKernel kernel;
    PrintStore store;
    std::vector<float> reelMemory;
};

TEST (PrintStorePrepare, SizesRingsAndReelForTheRate)
{
    struct Case { double fs; std::size_t ring; double reelSeconds; };
    for (const auto c : { Case { 48000.0, 288008, 2000.0 }, Case { 96000.0, 576008, 1000.0 }, Case { 44100.0, 264608, 2000.0 } })
    {
        PrintStore store;
        store.prepare (c.fs);
        EXPECT_EQ (store.printRing.size(), c.ring) << c.fs;
        EXPECT_EQ (store.dryRing.size(), c.ring) << c.fs;
        EXPECT_DOUBLE_EQ (store.reelSeconds, c.reelSeconds) << c.fs;
        EXPECT_EQ (store.reel.load(), nullptr);
    }
}

TEST_F (PrintStoreTest, PrepareDropsTheReel)
{
    attachReel();
    EXPECT_EQ (store.reelCapacity.load(), 2000000u);
    store.prepare (fs);
    EXPECT_EQ (store.reel.load(), nullptr);
    EXPECT_EQ (store.reelCapacity.load(), 0u);
}

TEST (PrintStoreDry, WholeSampleLatencyIsAnExactDelay)
{
    constexpr double rate = 48000.0;
    PrintKernel kernel;
    kernel.build();
    PrintStore store;
    store.prepare (rate);
    store.reset();

    // As the engine forms it: head gap time at 15 ips plus 30 ms, whole samples.
    const double latency = std::ceil (rate * (1.40625 / 15.0 + 0.03)) / rate;
    const auto delay = static_cast<std::size_t> (std::llround (latency * rate));
    ASSERT_EQ (delay, 5940u);

    std::mt19937 random (7);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    std::vector<double> input;
    for (int i = 0; i < 20000; ++i)
    {
        input.push_back (level (random));
        store.writeDry (input.back());
        const double expected = input.size() > delay ? input[input.size() - 1 - delay] : 0.0;
        ASSERT_EQ (store.readDry (latency, kernel), expected) << "sample " << i;
    }
}

TEST_F (PrintStoreTest, FractionalDryLatencyReadsThroughTheKernel)
{
    for (int i = 0; i < 200; ++i)
        store.writeDry (tape (static_cast<std::uint64_t> (i)));
    const double latency = 10.5 / fs;
    const double pd = static_cast<double> (store.dryCount) - 1.0 - 10.5;
    EXPECT_DOUBLE_EQ (store.readDry (latency, kernel), kernel.read (store.dryRing.data(), store.dryRing.size(), pd));
    EXPECT_EQ (store.readDry (150.5 / fs, kernel), 0.0); // before 64 samples
}

TEST_F (PrintStoreTest, ReadPositionStaysBehindTheNewestSample)
{
    print (1000);
    EXPECT_DOUBLE_EQ (store.readPosition (0.1), 999.0 - 100.0);
    EXPECT_DOUBLE_EQ (store.readPosition (0.01), 999.0 - 32.0);
    EXPECT_DOUBLE_EQ (store.readPosition (-1.0), 999.0 - 32.0);
}

TEST_F (PrintStoreTest, EarlyOrUndefinedPositionsAreSilent)
{
    print (200);
    EXPECT_EQ (store.readPrint (63.9, kernel), 0.0);
    EXPECT_EQ (store.readPrint (-5.0, kernel), 0.0);
    EXPECT_EQ (store.readPrint (std::numeric_limits<double>::quiet_NaN(), kernel), 0.0);
    EXPECT_NE (store.readPrint (100.0, kernel), 0.0);
}

// Where each position is read from: the ring while it holds it, then the reel, then silence.
TEST_F (PrintStoreTest, ReadsComeFromRingThenReelThenSilence)
{
    print (1000);
    attachReel();
    print (static_cast<std::uint64_t> (3 * ringLength()));
    const double firstOnReel = 1000.0;

    const auto ringRead = [&] (double p) { return kernel.read (store.printRing.data(), store.printRing.size(), p); };
    const auto reelRead = [&] (double p) { return kernel.read (store.reel.load(), store.reelCapacity.load(), p); };

    const double inRing = newest() - 2000.25;
    const double onReel = newest() - ringLength() - 500.5;
    const double beforeReel = firstOnReel - 10.0;
    EXPECT_EQ (store.readPrint (inRing, kernel), ringRead (inRing));
    EXPECT_NE (store.readPrint (inRing, kernel), 0.0);
    EXPECT_EQ (store.readPrint (onReel, kernel), reelRead (onReel));
    EXPECT_NE (store.readPrint (onReel, kernel), 0.0);
    EXPECT_EQ (store.readPrint (beforeReel, kernel), 0.0);
}

// A drop-sync can leave the audio head further back than the ring reaches. Without a reel the
// read must be silence, not the ring's newer contents at the same slot.
TEST_F (PrintStoreTest, OlderThanTheRingWithoutReelIsSilent)
{
    print (static_cast<std::uint64_t> (3 * ringLength()));
    const double edge = newest() + 1.0 - (ringLength() - PrintStore::kReadMargin);
    EXPECT_NE (store.readPrint (edge, kernel), 0.0);
    for (double back : { 1.0, 10.5, 2000.0, ringLength() + 3.0 })
    {
        EXPECT_EQ (store.readPrint (edge - back, kernel), 0.0) << back;
        // The slot itself holds programme: the read must not fall back on it.
        EXPECT_NE (kernel.read (store.printRing.data(), store.printRing.size(), edge - back), 0.0);
    }
}

TEST_F (PrintStoreTest, ReelHoldsPrintSampleKAtSlotKModLength)
{
    print (777);
    attachReel();
    print (5000);
    const auto length = store.reelCapacity.load();
    EXPECT_EQ (store.reelFill, 5000u);
    EXPECT_EQ (store.reelHeld(), 5000u);
    for (std::uint64_t k = 777; k < 5777; k += 97)
        EXPECT_EQ (reelMemory[k % length], static_cast<float> (tape (k))) << k;
    EXPECT_EQ (reelMemory[776 % length], 0.0f);
}

// The same tape read while it is in the ring and again once only the reel holds it.
TEST_F (PrintStoreTest, RingReadAndReelReadAgree)
{
    attachReel();
    print (1000);
    const double p = 500.375;
    const double fromRing = store.readPrint (p, kernel);
    print (static_cast<std::uint64_t> (ringLength()));
    ASSERT_GT (static_cast<double> (store.printCount) - p, ringLength());
    EXPECT_EQ (store.readPrint (p, kernel), fromRing);
    EXPECT_NE (fromRing, 0.0);
}

TEST_F (PrintStoreTest, DetachedReelIsNoLongerRead)
{
    attachReel();
    print (static_cast<std::uint64_t> (2 * ringLength()));
    const double old = 2000.5;
    ASSERT_NE (store.readPrint (old, kernel), 0.0);

    store.detachReel();
    print (1);
    EXPECT_FALSE (store.reelInUse);
    EXPECT_EQ (store.reelFill, 0u);
    EXPECT_EQ (store.reelHeld(), 0u);
    EXPECT_EQ (store.readPrint (old, kernel), 0.0);

    // Attached again with the same storage: its old tape stays unreadable.
    store.attachReel (reelMemory.data(), reelMemory.size());
    print (static_cast<std::uint64_t> (ringLength()));
    EXPECT_EQ (store.readPrint (old, kernel), 0.0);
}

TEST_F (PrintStoreTest, ResetClearsTapeAndCounts)
{
    attachReel();
    print (3000);
    store.writeDry (1.0);
    store.reset();
    EXPECT_EQ (store.printCount, 0u);
    EXPECT_EQ (store.dryCount, 0u);
    EXPECT_FALSE (store.reelInUse);
    EXPECT_EQ (store.reelFill, 0u);
    for (double v : store.printRing)
        ASSERT_EQ (v, 0.0);
    EXPECT_EQ (store.dryRing[0], 0.0);

    // The reel's memory keeps the old tape (zeroing hundreds of MB has no place on the audio
    // thread); the reel counts as holding only what is printed after the reset.
    ASSERT_NE (reelMemory[1000], 0.0f);
    EXPECT_EQ (store.reelHeld(), 0u);
    print (100);
    EXPECT_EQ (store.reelHeld(), 100u);
}
} // namespace
