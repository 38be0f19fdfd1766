#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A settings file as it comes from disk, seen by the guarded reader before the framework's
// PropertiesFile loads it: its parser has no depth guard, it reads whatever the name leads to, and
// on every save it parses again, as XML, each value that begins like an element.
namespace kd::settingsfile
{
// How deep a value's elements may nest. The file holds each value two levels further down
// (PROPERTIES, VALUE); the one rule decides what a save writes as an element and what a read takes.
constexpr int maxValueDepth = 14;

// One of the program's settings files: how the log names it and the largest size it may have.
struct Kind
{
    juce::String what; // "app settings", "editor settings"
    juce::int64 maxBytes = 0;
};

enum class Access
{
    read, // a refused file stays as it is and reads as empty
    write // a refused file is set aside first, so a fresh one holds what is written
};

// The file as the framework's PropertiesFile, once the guard has passed it. A file it refuses
// (not a regular file, too large, too deep, another root): for reading, none, and the caller's
// defaults stand; for writing, it is set aside as "<name>.refused" (in place of an older one), and
// when that fails the settings start empty without it being read, and no save goes over it.
// A value the framework would parse again and the guard refuses is dropped, so its default is
// used and the rest kept. Each refusal is logged once a process.
std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, const juce::PropertiesFile::Options& options,
                                            const Kind& kind, Access access);

// A value as a save writes it: its element when the value is XML within the rule, else none (it
// is kept as text).
std::unique_ptr<juce::XmlElement> valueElement (const juce::String& value);
} // namespace kd::settingsfile
