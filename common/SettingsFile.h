#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A settings file as it comes from disk, read by the guarded reader and never by the framework's
// PropertiesFile: its parser has no depth guard, it reads whatever the name leads to, and on every
// save it parses again, as XML, each value that begins like an element.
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

// The framework's properties file over what the guard read. The framework's own reading would
// open the file a second time, whatever then stands at its name, so it never reads: the values
// come from the guard's one reading, and `target` is where a save writes it (none for settings kept
// from a file that was refused and could not be set aside).
class Settings : public juce::PropertiesFile
{
public:
    Settings (const juce::File& fileToSave, const juce::PropertiesFile::Options& options);

    const juce::File target;
};

// The file as the guard read it. A file it refuses (not a regular file, too large, too deep, too
// dense with entities as a whole, another root): for reading, none, and the caller's defaults
// stand; for writing, it is set aside as "<name>.refused" (in place of an older one), and when
// that fails the settings start empty and no save goes over the file. A value the guard refuses
// (one the framework would parse again on a save that is too deep, or one too dense with
// entities) is dropped, so its default is used and the rest kept. Each refusal is logged once a
// process.
std::unique_ptr<Settings> open (const juce::File& file, const juce::PropertiesFile::Options& options, const Kind& kind,
                                Access access);

// A value as a save writes it: its element when the value is XML within the rule, else none (it
// is kept as text).
std::unique_ptr<juce::XmlElement> valueElement (const juce::String& value);
} // namespace kd::settingsfile
