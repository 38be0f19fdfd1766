#include "SettingsFile.h"

#include "Log.h"
#include "RegularFile.h"
#include "UntrustedXml.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace kd::settingsfile
{
namespace
{
    constexpr int maxFileDepth = maxValueDepth + 2;

    // Absent (or a folder, which no write replaces), or a regular file within the cap that the
    // guarded reader takes, with the root the framework writes. Another root would read as empty
    // and be overwritten unkept.
    bool isAcceptable (const juce::File& file, juce::int64 maxBytes)
    {
        const auto read = readRegularFile (file, maxBytes);
        if (read.status == FileRead::Status::missing || file.isDirectory())
            return true;
        const auto xml = read.ok() ? parseUntrustedXml (read.text(), maxFileDepth) : nullptr;
        return xml != nullptr && xml->hasTagName ("PROPERTIES");
    }

    // The editor's file is opened for every key it reads: one line a process for each refusal.
    void logOnce (const juce::String& line)
    {
        static std::mutex lock;
        static std::set<juce::String> written;
        {
            const std::scoped_lock hold (lock);
            if (! written.insert (line).second)
                return;
        }
        Log::get().write (line);
    }

    // A rename and nothing else: the framework's move falls back to copying, which opens the file,
    // and the open of a FIFO waits for a writer that never comes.
    bool setAside (const juce::File& file, const juce::String& what)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        aside.deleteFile();
        const bool moved = ::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
        Log::get().write ("EVENT  " + what + " refused - "
                          + (moved ? "set aside as \"" + aside.getFileName() + "\""
                                   : juce::String ("could not set it aside, defaults in use")));
        return moved;
    }

    juce::StringArray dropRefusedValues (juce::PropertySet& settings)
    {
        juce::StringArray dropped;
        const auto& all = settings.getAllProperties();
        for (int i = 0; i < all.size(); ++i)
        {
            // The framework's parser gives up at once on text that does not begin with '<'.
            const auto& value = all.getAllValues()[i];
            if (value.trimStart().startsWithChar ('<') && valueElement (value) == nullptr)
                dropped.add (all.getAllKeys()[i]);
        }
        for (const auto& key : dropped)
            settings.removeValue (key);
        return dropped;
    }
} // namespace

std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, const juce::PropertiesFile::Options& options,
                                            const Kind& kind, Access access)
{
    if (! isAcceptable (file, kind.maxBytes))
    {
        if (access == Access::read)
        {
            logOnce ("EVENT  " + kind.what + " refused - defaults in use");
            return nullptr;
        }
        // Never handed to the framework, which would read what the guard refused: settings of no
        // file, which no save writes.
        if (! setAside (file, kind.what))
            return std::make_unique<juce::PropertiesFile> (juce::File(), options);
    }

    auto settings = std::make_unique<juce::PropertiesFile> (file, options);
    if (const auto dropped = dropRefusedValues (*settings); ! dropped.isEmpty())
        logOnce ("EVENT  " + kind.what + " refused the values " + dropped.joinIntoString (", ") + " - defaults in use");
    if (access == Access::read)
        settings->setNeedsToBeSaved (false); // a read never writes
    return settings;
}

std::unique_ptr<juce::XmlElement> valueElement (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<') ? parseUntrustedXml (value, maxValueDepth) : nullptr;
}
} // namespace kd::settingsfile
