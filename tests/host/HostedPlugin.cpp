#include "HostedPlugin.h"

#include <gtest/gtest.h>

HostedPlugin& HostedPlugin::get()
{
    static HostedPlugin instance;
    return instance;
}

HostedPlugin::HostedPlugin()
{
    juce::addHeadlessDefaultFormatsToManager (manager);
    for (auto* format : manager.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (types, KELDRA_VST3_PATH);
    if (types.isEmpty())
        throw std::runtime_error ("no plug-in found in " KELDRA_VST3_PATH);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::create (double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = manager.createPluginInstance (description(), sampleRate, blockSize, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "createPluginInstance: " << error;
    return plugin;
}

bool HostedPlugin::prepare (juce::AudioPluginInstance& plugin, int channels, double sampleRate, int blockSize)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! plugin.setBusesLayout (layout))
        return false;
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
