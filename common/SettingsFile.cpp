#include "SettingsFile.h"

#include "Log.h"
#include "RegularFile.h"
#include "UntrustedXml.h"

namespace kd::settingsfile
{
bool isAcceptable (const juce::File& file, juce::int64 maxBytes, int maxDepth)
{
    // A folder in its place reads as nothing and makes every write fail: it is no file to set aside.
    const auto read = readRegularFile (file, maxBytes);
    if (read.status == FileRead::Status::missing || file.isDirectory())
        return true;
    const auto xml = read.ok() ? parseUntrustedXml (read.text(), maxDepth) : nullptr;
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}

bool setAside (const juce::File& file, const juce::String& what)
{
    const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
    aside.deleteFile();
    const bool moved = file.moveFileTo (aside);
    Log::get().write ("EVENT  " + what + " refused - "
                      + (moved ? "set aside as \"" + aside.getFileName() + "\"" : juce::String ("could not set it aside")));
    return moved;
}

juce::StringArray dropRefusedValues (juce::PropertySet& settings, int maxDepth)
{
    juce::StringArray dropped;
    const auto& all = settings.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        // The framework's parser gives up at once on text that does not begin with '<'.
        const auto& value = all.getAllValues()[i];
        if (value.trimStart().startsWithChar ('<') && parseUntrustedXml (value, maxDepth) == nullptr)
            dropped.add (all.getAllKeys()[i]);
    }
    for (const auto& key : dropped)
        settings.removeValue (key);
    return dropped;
}
} // namespace kd::settingsfile
