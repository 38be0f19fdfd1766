#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace kd
{
// The input delayed by the reported latency: what the processor plays while the machine is out
// of circuit (READY off, host bypass), so the host's latency compensation still lines up. It is
// fed with every block, so the delayed input is there the moment it is needed.
class DryDelay
{
public:
    // Sized for the longest latency the rate can report; allocates.
    void prepare (int channels, int longestLatency);

    // Stores the block's input and leaves the block as it is.
    void push (const juce::AudioBuffer<float>& buffer);
    // Stores the block's input and replaces it by the input `latency` samples earlier.
    void delay (juce::AudioBuffer<float>& buffer, int latency);

private:
    template <typename Step>
    void run (int channels, int numSamples, Step&& step);

    std::vector<std::vector<float>> rings;
    int writeIndex = 0;
};
} // namespace kd
