#include "GestureCap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double fs = 48000.0;

kd::GestureCap preparedCap()
{
    kd::GestureCap cap;
    cap.prepare (fs);
    return cap;
}

// Feeds a steady programme of the given RMS and peak for a time, outside any gesture.
void feedProgramme (kd::GestureCap& cap, double rms, double peak, double seconds)
{
    for (long i = std::lround (seconds * fs); i > 0; --i)
        ASSERT_EQ (cap.gainFor (rms * rms, peak, false), 1.0);
}
} // namespace

TEST (GestureCap, BlocksAreATenthOfASecond)
{
    EXPECT_EQ (preparedCap().blockLength(), 4800);
    kd::GestureCap cap;
    cap.prepare (44100.0);
    EXPECT_EQ (cap.blockLength(), 4410);
    cap.prepare (5.0);
    EXPECT_EQ (cap.blockLength(), 1);
}

TEST (GestureCap, CapsPeaksAtTheRmsOfTheMinuteBeforeAndReleases)
{
    auto cap = preparedCap();
    feedProgramme (cap, 0.1, 0.14, 90.0); // the ring keeps only the last minute
    feedProgramme (cap, 0.2, 0.28, 60.0);

    // A peak of 0.8 during the gesture: pulled down to 0.2/0.8 within a few ms.
    double g = 1.0;
    for (int i = 0; i < 480; ++i)
        g = cap.gainFor (0.64, 0.8, true);
    EXPECT_NEAR (cap.reference(), 0.2, 1e-9);
    EXPECT_NEAR (g, 0.25, 1e-3);

    // The gesture ends: back to exactly 1 over some hundreds of ms.
    g = cap.gainFor (0.0, 0.0, false);
    EXPECT_LT (g, 0.3);
    long samples = 1;
    while (cap.gainFor (0.0, 0.0, false) < 1.0)
        ++samples;
    EXPECT_FALSE (cap.active());
    EXPECT_GT (samples, 0.2 * fs);
    EXPECT_LT (samples, 4.0 * fs);
}

TEST (GestureCap, NoCeilingWithoutProgrammeOrBelowTheReference)
{
    // No programme before the gesture: the reference is 0 and disables the ceiling.
    auto empty = preparedCap();
    for (int i = 0; i < 4800; ++i)
        EXPECT_EQ (empty.gainFor (1.0, 1.0, true), 1.0);

    // Peaks below the reference pass untouched, bit for bit.
    auto cap = preparedCap();
    feedProgramme (cap, 0.5, 0.3, 2.0);
    for (int i = 0; i < 4800; ++i)
        EXPECT_EQ (cap.gainFor (0.01, 0.1, true), 1.0);
    EXPECT_FALSE (cap.active());
}

TEST (GestureCap, ReferenceCountsAPartialBlock)
{
    auto cap = preparedCap();
    feedProgramme (cap, 0.3, 0.4, 0.05); // half a block
    cap.gainFor (1.0, 1.0, true);
    EXPECT_NEAR (cap.reference(), 0.3, 1e-12);
}
