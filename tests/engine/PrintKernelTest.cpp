#include "Analysis.h"
#include "tape/PrintKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using kd::tape::PrintKernel;

class PrintKernelTest : public ::testing::Test
{
protected:
    void SetUp() override { kernel.build(); }
    PrintKernel kernel;
};

TEST_F (PrintKernelTest, EveryPhaseSumsToOne)
{
    ASSERT_EQ (kernel.table.size(), 257u * 64u);
    for (int i = 0; i <= PrintKernel::kPhases; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < PrintKernel::kTaps; ++j)
            sum += kernel.phase (i)[j];
        EXPECT_NEAR (sum, 1.0, 1e-12) << "phase " << i;
    }
}

TEST_F (PrintKernelTest, LastPhaseIsTheFirstOneSampleLater)
{
    // Keeps a read continuous as its position crosses a whole sample.
    EXPECT_EQ (kernel.phase (256)[0], 0.0);
    for (int j = 1; j < PrintKernel::kTaps; ++j)
        EXPECT_NEAR (kernel.phase (256)[j], kernel.phase (0)[j - 1], 1e-15) << "tap " << j;
}

TEST_F (PrintKernelTest, BuildKeepsAnExistingTable)
{
    kernel.table[5] = 42.0;
    kernel.build();
    EXPECT_EQ (kernel.table[5], 42.0);
}

// A sine read between samples comes back at the time asked for: the window is centred on the
// position, not a sample early or late.
TEST_F (PrintKernelTest, FractionalReadFollowsTheSignal)
{
    constexpr double fs = 48000.0;
    constexpr std::size_t n = 4096;
    for (double hz : { 100.0, 1000.0, 5000.0 })
    {
        std::vector<double> buffer (n);
        const double w = 2.0 * std::numbers::pi * hz / fs;
        for (std::size_t k = 0; k < n; ++k)
            buffer[k] = std::sin (w * static_cast<double> (k));
        double worst = 0.0;
        for (double p = 1000.0; p < 1100.0; p += 0.37)
            worst = std::max (worst, std::abs (kernel.read (buffer.data(), n, p) - std::sin (w * p)));
        EXPECT_LT (worst, 2e-3) << hz << " Hz";
    }
}

TEST_F (PrintKernelTest, ReadAcrossTheRingEndWraps)
{
    constexpr std::size_t n = 512;
    std::vector<double> buffer (n), rotated (n);
    for (std::size_t k = 0; k < n; ++k)
        buffer[k] = std::sin (0.05 * static_cast<double> (k)) + 0.3 * std::cos (0.31 * static_cast<double> (k));
    // rotated[k] = buffer[k + 100]: position p in buffer is p - 100 in rotated.
    for (std::size_t k = 0; k < n; ++k)
        rotated[k] = buffer[(k + 100) % n];
    for (double p : { 2.25, 20.5, 500.75, 511.5 })
        EXPECT_NEAR (kernel.read (buffer.data(), n, p), kernel.read (rotated.data(), n, p + n - 100.0), 1e-12) << p;
}

// The reader response is what a half-sample read does to a sine.
TEST_F (PrintKernelTest, ReaderResponseMatchesAHalfSampleRead)
{
    constexpr double fs = 48000.0;
    constexpr std::size_t n = 48000;
    EXPECT_NEAR (kernel.readerMag (0.0, fs), 1.0, 1e-12);
    for (double hz : { 1000.0, 10000.0, 18000.0, 21000.0, 23000.0 })
    {
        std::vector<double> buffer (n), read;
        for (std::size_t k = 0; k < n; ++k)
            buffer[k] = std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (k) / fs);
        for (std::size_t k = 100; k < 100 + 4800; ++k)
            read.push_back (kernel.read (buffer.data(), n, static_cast<double> (k) + 0.5));
        EXPECT_NEAR (kd::test::binAmplitude (read, hz, fs), kernel.readerMag (hz, fs), 1e-9) << hz << " Hz";
    }
}
} // namespace
