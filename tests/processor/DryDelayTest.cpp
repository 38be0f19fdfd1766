#include "processor/DryDelay.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// A ramp on the left, its negative on the right: every sample names its own position.
juce::AudioBuffer<float> ramp (int start, int length)
{
    juce::AudioBuffer<float> b (2, length);
    for (int i = 0; i < length; ++i)
    {
        b.setSample (0, i, (float) (start + i + 1));
        b.setSample (1, i, -(float) (start + i + 1));
    }
    return b;
}

float delayedRamp (int position, int latency) { return position >= latency ? (float) (position - latency + 1) : 0.0f; }
} // namespace

// Fed with every block, delayed only once READY goes off: the switch is seamless, whatever the
// block sizes and however long the latency.
TEST (DryDelay, PlaysTheInputLateByExactlyTheLatency)
{
    for (int latency : { 0, 1, 37, 5940 })
    {
        SCOPED_TRACE (latency);
        kd::DryDelay dry;
        dry.prepare (2, 10440);
        const int sizes[] = { 512, 1, 4096, 33, 4096, 700, 64 };
        int position = 0;
        for (size_t k = 0; k < std::size (sizes); ++k)
        {
            auto block = ramp (position, sizes[k]);
            if (k < 3)
            {
                dry.push (block);
            }
            else
            {
                dry.delay (block, latency);
                for (int i = 0; i < sizes[k]; ++i)
                {
                    ASSERT_EQ (block.getSample (0, i), delayedRamp (position + i, latency)) << "at " << position + i;
                    ASSERT_EQ (block.getSample (1, i), -delayedRamp (position + i, latency));
                }
            }
            position += sizes[k];
        }
    }
}

TEST (DryDelay, NonFiniteInputComesOutSilent)
{
    kd::DryDelay dry;
    dry.prepare (1, 100);
    juce::AudioBuffer<float> block (1, 4);
    block.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 1, std::numeric_limits<float>::infinity());
    block.setSample (0, 2, 0.5f);
    block.setSample (0, 3, -std::numeric_limits<float>::infinity());
    dry.delay (block, 0);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    EXPECT_EQ (block.getSample (0, 1), 0.0f);
    EXPECT_EQ (block.getSample (0, 2), 0.5f);
    EXPECT_EQ (block.getSample (0, 3), 0.0f);
}
