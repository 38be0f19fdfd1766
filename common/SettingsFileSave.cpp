#include "SettingsFileSave.h"

#include "Log.h"
#include "SettingsFile.h"

#include <cerrno>

namespace kd
{
namespace
{
    WriteOutcome write (juce::PropertiesFile& settings)
    {
        // No file: settings the guard kept from a file it refused and could not set aside.
        const auto file = settings.getFile();
        if (file == juce::File())
            return { false, 0 };
        if (! file.getParentDirectory().createDirectory())
            return { false, errno };

        juce::XmlElement doc ("PROPERTIES");
        const auto& values = settings.getAllProperties();
        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = doc.createNewChildElement ("VALUE");
            e->setAttribute ("name", values.getAllKeys()[i]);
            const auto& value = values.getAllValues()[i];
            if (auto element = settingsfile::valueElement (value))
                e->addChildElement (element.release());
            else
                e->setAttribute ("val", value);
        }
        return writeTextChecked (file, doc.toString());
    }
} // namespace

WriteOutcome saveSettingsFile (juce::PropertiesFile& settings, const juce::String& what)
{
    if (! settings.needsToBeSaved())
        return { true, 0 };
    const auto outcome = write (settings);
    if (outcome.ok)
        settings.setNeedsToBeSaved (false);
    else
        Log::get().write ("EVENT  " + what + " not saved - " + outcome.reason());
    return outcome;
}
} // namespace kd
