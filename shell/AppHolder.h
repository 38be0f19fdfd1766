#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

// The app's side of the framework's standalone wrapper, reached through its holder. The holder
// builds the processor inside its own constructor, so use these from the editor's start-up on.
// In the plug-in there is no holder and every call does nothing.
namespace kd::app
{
bool hasHolder();

// Writes the processor's state into the wrapper's settings, as the wrapper does on quit.
void saveProcessorState();

// The wrapper's settings file, or null without a holder or without settings.
juce::PropertySet* settings();

// Writes the wrapper's settings file when a key changed since it was last written; a failure is
// logged as losing `what` (the keys just set).
void saveSettingsIfNeeded (const juce::String& what);

// Lets the processor hear the audio device's input (the wrapper mutes it by default).
void unmuteInput();

// The wrapper's audio device manager, or null without a holder.
juce::AudioDeviceManager* deviceManager();

// The wrapper's own audio settings dialog; nothing without a holder.
void showWrapperAudioSettings();
} // namespace kd::app
