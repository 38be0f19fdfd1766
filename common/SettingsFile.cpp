#include "SettingsFile.h"

#include "Log.h"
#include "RegularFile.h"
#include "UntrustedXml.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace kd::settingsfile
{
namespace
{
    constexpr int maxFileDepth = maxValueDepth + 2;

    // The editor's file is opened for every key it reads or writes: one line a process for each
    // refusal of a file.
    void logOnce (const juce::File& file, const juce::String& line)
    {
        static std::mutex lock;
        static std::set<juce::String> written;
        {
            const std::scoped_lock hold (lock);
            if (! written.insert (file.getFullPathName() + "\n" + line).second)
                return;
        }
        Log::get().write (line);
    }

    // A rename and nothing else: the framework's move falls back to copying, which opens the file,
    // and the open of a FIFO waits for a writer that never comes. The rename replaces an older
    // set-aside copy by itself, so one that fails leaves that copy as it was.
    bool setAside (const juce::File& file, const juce::String& what)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".refused");
        if (::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        {
            logOnce (file, "EVENT  " + what + " refused - could not set it aside, defaults in use and nothing saved");
            return false;
        }
        Log::get().write ("EVENT  " + what + " refused - set aside as \"" + aside.getFileName() + "\"");
        return true;
    }

    // The values as the framework would load them, less those the guard refuses; their keys are
    // given back.
    juce::StringArray load (const UntrustedValues& read, juce::PropertySet& settings)
    {
        juce::StringArray dropped;
        int place = 0;
        for (auto* e : read.xml->getChildIterator())
        {
            if (e->isTextElement())
                continue;
            const bool dense = std::ranges::find (read.denseChildren, place++) != read.denseChildren.end();
            const auto name = e->getStringAttribute ("name");
            if (! e->hasTagName ("VALUE") || name.isEmpty())
                continue;
            const auto* element = e->getFirstChildElement();
            const auto value = element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                  : e->getStringAttribute ("val");
            // The framework's parser gives up at once on text that does not begin with '<'.
            if (dense || (value.trimStart().startsWithChar ('<') && valueElement (value) == nullptr))
                dropped.add (name);
            else
                settings.getAllProperties().set (name, value);
        }
        return dropped;
    }
} // namespace

Settings::Settings (const juce::File& fileToSave, const juce::PropertiesFile::Options& options)
    : juce::PropertiesFile (juce::File(), options), target (fileToSave)
{
}

std::unique_ptr<Settings> open (const juce::File& file, const juce::PropertiesFile::Options& options, const Kind& kind,
                                Access access)
{
    // Absent, or a folder (which no write replaces): empty. Else a regular file within the cap that
    // the guard takes, with the root the framework writes; another root would read as empty and be
    // overwritten unkept.
    const auto bytes = readRegularFile (file, kind.maxBytes);
    const bool absent = bytes.status == FileRead::Status::missing || file.isDirectory();
    const auto read = bytes.ok() ? parseUntrustedValues (bytes.text(), maxFileDepth) : UntrustedValues {};
    if (! absent && (read.xml == nullptr || ! read.xml->hasTagName ("PROPERTIES")))
    {
        if (access == Access::read)
        {
            logOnce (file, "EVENT  " + kind.what + " refused - defaults in use");
            return nullptr;
        }
        // Settings of no file, which no save writes, when the file stays.
        return std::make_unique<Settings> (setAside (file, kind.what) ? file : juce::File(), options);
    }

    auto settings = std::make_unique<Settings> (file, options);
    if (read.xml == nullptr)
        return settings;
    if (const auto dropped = load (read, *settings); ! dropped.isEmpty())
    {
        logOnce (file, "EVENT  " + kind.what + " refused the values " + dropped.joinIntoString (", ") + " - defaults in use");
        settings->setNeedsToBeSaved (access == Access::write); // a write leaves them out of the file
    }
    return settings;
}

std::unique_ptr<juce::XmlElement> valueElement (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<') ? parseUntrustedXml (value, maxValueDepth) : nullptr;
}
} // namespace kd::settingsfile
