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

    // One of our parameters, by the name the host shows.
    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& name);

    // Feeds `numSamples` of the test signal from `position` on in blocks of `block` and returns the
    // output; `beforeBlock` runs before each block with its first sample's position.
    static juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, juce::int64 position, int numSamples,
                                          int block, const std::function<void (juce::int64)>& beforeBlock = {});

    // The plug-in's deferred work runs on this host's message loop (it attaches to the host's
    // run loop): runs that loop for a while, or until `done` holds (false if it never did).
    static void runMessages (int milliseconds);
    static bool runMessagesUntil (const std::function<bool()>& done, int milliseconds = 30000);

private:
    HostedPlugin();

    juce::AudioPluginFormatManager manager;
    juce::OwnedArray<juce::PluginDescription> types;
};
