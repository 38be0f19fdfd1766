#pragma once

#include <juce_audio_processors_headless/juce_audio_processors_headless.h>

// The built KELDRA.vst3, found once per test binary; each test makes its own instances.
class HostedPlugin
{
public:
    static HostedPlugin& get();

    const juce::PluginDescription& description() const { return *types.getFirst(); }
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize);

    // Prepares an instance for a layout of the given channel count; false if it refuses it.
    static bool prepare (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize);

private:
    HostedPlugin();

    juce::AudioPluginFormatManager manager;
    juce::OwnedArray<juce::PluginDescription> types;
};
