#include "SettingsFileSave.h"

#include "Log.h"
#include "SettingsFile.h"

#include <cerrno>

namespace kd
{
namespace
{
    // Ours keep their file aside: the framework's own would read it again.
    juce::File fileOf (const juce::PropertiesFile& settings)
    {
        const auto* guarded = dynamic_cast<const settingsfile::Settings*> (&settings);
        return guarded != nullptr ? guarded->target : settings.getFile();
    }

    WriteOutcome write (juce::PropertiesFile& settings, const juce::File& file)
    {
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
    // No file: settings kept from a file that was refused and could not be set aside, a loss
    // the refusal's one line has told.
    const auto file = fileOf (settings);
    if (file == juce::File())
        return { false, 0 };
    const auto outcome = write (settings, file);
    if (outcome.ok)
        settings.setNeedsToBeSaved (false);
    else
        Log::get().write ("EVENT  " + what + " not saved - " + outcome.reason());
    return outcome;
}
} // namespace kd
