#pragma once

#include "CheckedWrite.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kd
{
// Saves a settings file as the framework lays it out (a value that is XML kept as an element),
// through the checked writer: a full disk leaves the old file whole. The framework's own save
// misses a short write, so every settings file is opened with its saving turned off (doNotSave)
// and saved only here. A save that fails is logged with `what`, which names what it loses
// ("editor settings kdHelpOn"), except where the settings have no file (refused, and not set
// aside), whose one refusal line has told it. Succeeds at once when nothing needs saving.
WriteOutcome saveSettingsFile (juce::PropertiesFile& settings, const juce::String& what);
} // namespace kd
