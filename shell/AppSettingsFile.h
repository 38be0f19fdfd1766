#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The wrapper's settings file, config()/"KELDRA 0.3.82.settings", as the app opens it.
namespace kd::app
{
juce::PropertiesFile::Options settingsOptions();

// Opens the file as the guarded reader reads it, once (the framework never reads it): a file it
// refuses (not a regular file, too large, too deep, another root) is set aside as "… .refused"
// first, or, when that fails, never read (the app starts from its defaults); a value it refuses
// (one the framework would parse again, as the device setup, that is too deep, or any value too
// dense with entities) is dropped and logged, so that value's default is used and the rest of the
// file kept.
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options);
} // namespace kd::app
