/*
 * Checks that the processor's audio callback makes no heap allocation in steady running. In each
 * test the rig first runs a second of audio and pumps messages, and only then is an
 * AllocationCounter created, which must read zero after many blocks. The first test shows that the
 * counter registers a single ten-int vector, so a zero later is meaningful.
 */
#include "AllocationCounter.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Writes the rig's reference input for the absolute positions position to position + n - 1, so
// blocks of any size join into one continuous signal.
void fillInput (juce::AudioBuffer<float>& b, juce::int64 position)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, ProcessorRig::inputAt (position + i, ch));
}
} // namespace

TEST (BlockAllocation, TheCounterSeesAllocations)
{
    AllocationCounter counter;
    std::vector<int> v (10);
    EXPECT_EQ (counter.count(), 1u);
}

TEST (BlockAllocation, SteadyBlocksAllocateNothing)
{
    ProcessorRig rig;
    rig.run (48000);
    pumpMessages (20);

    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    AllocationCounter counter;
    for (int k = 0; k < 1000; ++k)
    {
        fillInput (b, rig.position);
        rig.position += 512;
        rig.processor.processBlock (b, midi);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (BlockAllocation, BlocksOfAnySizeAllocateNothing)
{
    ProcessorRig rig (2, 48000.0, 4096);
    rig.run (48000);
    pumpMessages (20);

    juce::AudioBuffer<float> storage (2, 4096);
    juce::MidiBuffer midi;
    const int sizes[] = { 1, 4096, 7, 512, 33, 4095, 2, 1024, 128, 3000, 64, 1, 1, 2048, 441 };
    AllocationCounter counter;
    for (int round = 0; round < 20; ++round)
        for (int n : sizes)
        {
            // Refers to the storage's first n samples instead of owning memory, so building each
            // block allocates no sample data.
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
            fillInput (block, rig.position);
            rig.position += n;
            rig.processor.processBlock (block, midi);
        }
    EXPECT_EQ (counter.count(), 0u);
}
