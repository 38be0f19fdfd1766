/*
 * Keeps one ring per channel holding the recent input, so the processor can output the input as it
 * was a given number of samples earlier. push and delay both write each sample at a shared write
 * index, so feeding every block keeps the rings continuous.
 */
#include "DryDelay.h"

#include <algorithm>
#include <cmath>

namespace kd
{
namespace
{
    // As the engines take it: a sample that is not finite is silence.
    float finiteOrZero (float x) { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void DryDelay::prepare (int channels, int longestLatency)
{
    // One slot more than the longest latency, so a delay of exactly that latency still reads a
    // slot that has not yet been overwritten.
    rings.assign ((size_t) std::max (channels, 0), std::vector<float> ((size_t) std::max (longestLatency, 0) + 1, 0.0f));
    writeIndex = 0;
}

template <typename Step>
void DryDelay::run (int channels, int numSamples, Step&& step)
{
    if (rings.empty())
        return;
    const int size = (int) rings.front().size();
    const int used = std::min (channels, (int) rings.size());
    for (int ch = 0; ch < used; ++ch)
    {
        auto* ring = rings[(size_t) ch].data();
        int w = writeIndex;
        for (int i = 0; i < numSamples; ++i)
        {
            step (ch, i, ring, w, size);
            if (++w == size)
                w = 0;
        }
    }
    // Every channel starts from the same index, which advances once per block; the 64-bit sum
    // keeps a large block from overflowing.
    writeIndex = (int) ((writeIndex + (juce::int64) numSamples) % size);
}

void DryDelay::push (const juce::AudioBuffer<float>& buffer)
{
    run (buffer.getNumChannels(), buffer.getNumSamples(), [&] (int ch, int i, float* ring, int w, int)
    {
        ring[w] = finiteOrZero (buffer.getSample (ch, i));
    });
}

void DryDelay::delay (juce::AudioBuffer<float>& buffer, int latency)
{
    const int channels = buffer.getNumChannels();
    run (channels, buffer.getNumSamples(), [&] (int ch, int i, float* ring, int w, int size)
    {
        const int back = std::clamp (latency, 0, size - 1);
        ring[w] = finiteOrZero (buffer.getSample (ch, i));
        // The sample is written before the read, so a latency of 0 returns it unchanged; with size
        // 5, w 1 and back 3, the read comes from slot 3, written three samples earlier.
        buffer.setSample (ch, i, ring[(w - back + size) % size]);
    });
    // Channels the ring does not hold (none in a supported layout) stay silent.
    for (int ch = (int) rings.size(); ch < channels; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}
} // namespace kd
