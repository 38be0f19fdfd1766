#pragma once

#include "ChainEngine.h"
#include "RawParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The audio processor: the host's and the app's view of the machine.
class ChainProcessor final : public juce::AudioProcessor
{
public:
    ChainProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "KELDRA"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The 50 host parameters in their fixed order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Fills the engine record from the cached parameter values (every field but audioHeadRepro).
    void fillParams (kd::ChainEngine::Params& params) const;

    juce::AudioProcessorValueTreeState apvts;

private:
    kd::RawParams raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainProcessor)
};
