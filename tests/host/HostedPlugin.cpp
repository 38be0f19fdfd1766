/*
 * Scans the built VST3 once into a process-wide singleton whose format manager and descriptions
 * all tests share. The static helpers keep no state and act on the instance a test passes in. The
 * message helpers step the framework's own loop on this thread so the plug-in's deferred work can
 * run.
 */
#include "HostedPlugin.h"

#include "PlayTestSignal.h"

#include <gtest/gtest.h>

namespace juce::detail
{
// The framework's own step of its message loop (juce_events on Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

HostedPlugin& HostedPlugin::get()
{
    // A function-local static, built on the first call; if the constructor throws, the next call
    // tries again.
    static HostedPlugin instance;
    return instance;
}

HostedPlugin::HostedPlugin()
{
    juce::addHeadlessDefaultFormatsToManager (manager);
    for (auto* format : manager.getFormats())
        if (format->getName() == "VST3")
            format->findAllTypesForFile (types, KELDRA_VST3_PATH);
    // Throws instead of failing a test, because description() reads the first entry and would have
    // nothing to return.
    if (types.isEmpty())
        throw std::runtime_error ("no plug-in found in " KELDRA_VST3_PATH);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::create (double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = manager.createPluginInstance (description(), sampleRate, blockSize, error);
    // A non-fatal failure: the caller still gets the null pointer and checks it with ASSERT_NE.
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
    // A refused layout returns before any preparation, leaving the instance unprepared.
    if (! plugin.setBusesLayout (layout))
        return false;
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}

juce::AudioProcessorParameter& HostedPlugin::parameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return *p;
    throw std::runtime_error (("no parameter " + name).toStdString());
}

juce::AudioBuffer<float> HostedPlugin::play (juce::AudioPluginInstance& plugin, juce::int64 position, int numSamples,
                                             int block, const std::function<void (juce::int64)>& beforeBlock)
{
    return playTestSignal (plugin, position, numSamples, block, beforeBlock);
}

void HostedPlugin::runMessages (int milliseconds)
{
    runMessagesUntil ([] { return false; }, milliseconds);
}

bool HostedPlugin::runMessagesUntil (const std::function<bool()>& done, int milliseconds)
{
    // The inner loop drains everything pending, then sleeps 1 ms before polling done again. With 0
    // ms, as runMessages (0) passes, the queue is drained once only if the counter has not yet
    // passed end at the first check.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    }
    return true;
}
