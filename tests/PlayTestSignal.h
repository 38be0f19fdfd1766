#pragma once

#include "TestSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

// Feeds the test signal, from `position` on, through a processor in blocks of `block` samples and
// returns its output, channel by channel, in one buffer. `beforeBlock` sees each block's position.
template <typename Processor>
juce::AudioBuffer<float> playTestSignal (Processor& processor, juce::int64 position, int numSamples, int block,
                                         const std::function<void (juce::int64)>& beforeBlock = {})
{
    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> out (channels, numSamples);
    juce::AudioBuffer<float> b (channels, block);
    juce::MidiBuffer midi;
    for (int done = 0; done < numSamples; done += block)
    {
        const int n = std::min (block, numSamples - done);
        b.setSize (channels, n, false, false, true);
        if (beforeBlock)
            beforeBlock (position + done);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                b.setSample (ch, i, testSignalAt (position + done + i, ch));
        processor.processBlock (b, midi);
        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, done, b, ch, 0, n);
    }
    return out;
}
