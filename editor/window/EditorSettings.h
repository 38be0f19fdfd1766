#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kd
{
// The editor's per-user settings file, config()/Ostrel/KELDRA.settings, shared by every editor of
// both deliverables. Each access opens the file afresh, reads or writes one key and closes it, so
// other editors see a write the next time they read. A file the guarded reader refuses reads as
// empty and is left alone until a key is written, then set aside as "KELDRA.settings.refused"; a
// value it refuses reads as its default. Message thread.
class EditorSettings
{
public:
    static juce::PropertiesFile::Options options();
    static juce::File file();

    static bool readBool (const juce::String& key, bool fallback);
    static int readInt (const juce::String& key, int fallback);
    static juce::String readText (const juce::String& key, const juce::String& fallback = {});

    // Sets one key and saves at once; false when the file could not be written, which is logged.
    static bool write (const juce::String& key, const juce::var& value);
};
} // namespace kd
