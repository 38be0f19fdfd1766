#pragma once

#include "MessagePump.h"
#include "PlayTestSignal.h"
#include "processor/ChainProcessor.h"

#include <gtest/gtest.h>

// What a host records from one parameter: values and change gestures.
struct Recorder final : juce::AudioProcessorParameter::Listener
{
    explicit Recorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~Recorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            balanced = balanced && ! open;
            open = true;
        }
        else
        {
            ++ends;
            balanced = balanced && open;
            open = false;
        }
    }

    juce::AudioProcessorParameter& parameter;
    int changes = 0, begins = 0, ends = 0;
    bool open = false, balanced = true;
};

// A host's play head, playing (or not) at a time the test sets.
struct HostPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSeconds (seconds);
        return info;
    }
    double seconds = 0.0;
    bool playing = true;
};

// A processor prepared for one layout and fed with noise, block by block, as a host would.
class ProcessorRig
{
public:
    explicit ProcessorRig (int channels = 2, double rate = 48000.0, int maxBlock = 512)
        : sampleRate (rate)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
    }

    // The host's way, as automation would: the parameter's real value.
    void set (const char* id, float realValue)
    {
        auto* p = processor.apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    float value (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    static float inputAt (juce::int64 position, int channel) { return testSignalAt (position, channel); }

    // Runs blocks of the given size; returns the output, channel by channel, in one buffer.
    juce::AudioBuffer<float> run (int numSamples, int blockSize = 512)
    {
        auto out = playTestSignal (processor, position, numSamples, blockSize);
        position += numSamples;
        return out;
    }

    const double sampleRate;
    ChainProcessor processor;
    juce::int64 position = 0; // samples fed so far
};
