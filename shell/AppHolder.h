#pragma once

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
} // namespace kd::app
