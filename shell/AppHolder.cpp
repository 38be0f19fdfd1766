#include "AppHolder.h"

#include "common/SettingsFileSave.h"

// The only file that includes the wrapper's header.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace kd::app
{
bool hasHolder() { return juce::StandalonePluginHolder::getInstance() != nullptr; }

void saveProcessorState()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->savePluginState();
}

juce::PropertySet* settings()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? holder->settings.get() : nullptr;
}

void saveSettingsIfNeeded (const juce::String& what)
{
    if (auto* file = dynamic_cast<juce::PropertiesFile*> (settings()))
        saveSettingsFile (*file, "app settings " + what);
}

void unmuteInput()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->getMuteInputValue() = false;
}

juce::AudioDeviceManager* deviceManager()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? &holder->deviceManager : nullptr;
}

void showWrapperAudioSettings()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}
} // namespace kd::app
