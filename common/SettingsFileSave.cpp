#include "SettingsFileSave.h"

#include "CheckedWrite.h"
#include "UntrustedXml.h"

namespace kd
{
bool saveSettingsFile (juce::PropertiesFile& settings)
{
    if (! settings.needsToBeSaved())
        return true;
    const auto file = settings.getFile();
    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement doc ("PROPERTIES");
    const auto& values = settings.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);
        const auto& value = values.getAllValues()[i];
        if (auto element = value.trimStart().startsWithChar ('<') ? parseUntrustedXml (value, 64) : nullptr)
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", value);
    }
    if (! writeTextChecked (file, doc.toString()).ok)
        return false;
    settings.setNeedsToBeSaved (false);
    return true;
}
} // namespace kd
