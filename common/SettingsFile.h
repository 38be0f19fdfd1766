#pragma once

#include <juce_core/juce_core.h>

// A settings file as it comes from disk, read before the framework's PropertiesFile loads it: its
// parser has no depth guard, it reads whatever the name leads to, and on every save it parses
// again, as XML, each value that begins like an element.
namespace kd::settingsfile
{
// Absent (or a folder, which no write replaces), or a regular file of at most maxBytes that the guarded reader takes, with the root the
// framework writes ("PROPERTIES"). Another root would read as empty and be overwritten unkept.
bool isAcceptable (const juce::File& file, juce::int64 maxBytes, int maxDepth);

// Moves a refused file aside as "<name>.refused" (in place of an older one), so that nothing
// saved is lost and the next save starts a fresh file. Logs what happened; false when it stays.
bool setAside (const juce::File& file, const juce::String& what);

// Removes every value that the framework would parse as XML and the guarded reader refuses, so
// that value's default is used and the rest kept. Gives the keys removed.
juce::StringArray dropRefusedValues (juce::PropertySet& settings, int maxDepth);
} // namespace kd::settingsfile
