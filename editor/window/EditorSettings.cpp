#include "EditorSettings.h"

#include "common/Log.h"
#include "common/SettingsFile.h"
#include "common/SettingsFileSave.h"
#include "common/UserFolders.h"

#include <memory>

namespace kd
{
namespace
{
    constexpr juce::int64 maxBytes = 1 << 20;
    constexpr int maxDepth = 16;

    // The framework's parser has no depth guard, so the text passes ours before the framework
    // loads it. A missing file is fine; one refused is logged once per process.
    bool safeToLoad (const juce::File& f)
    {
        const bool ok = settingsfile::isAcceptable (f, maxBytes, maxDepth);
        static bool logged = false;
        if (! ok && ! logged)
        {
            logged = true;
            Log::get().write ("SETTINGS  refused " + f.getFullPathName() + "; defaults in use");
        }
        return ok;
    }

    // Values that would reach the framework's parser are dropped, here and on every save.
    void dropRefusedValues (juce::PropertiesFile& p)
    {
        const auto dropped = settingsfile::dropRefusedValues (p, maxDepth);
        static bool logged = false;
        if (! dropped.isEmpty() && ! std::exchange (logged, true))
            Log::get().write ("SETTINGS  refused the values " + dropped.joinIntoString (", ") + "; defaults in use");
    }

    std::unique_ptr<juce::PropertiesFile> open()
    {
        const auto f = EditorSettings::file();
        if (! safeToLoad (f))
            return nullptr;
        auto p = std::make_unique<juce::PropertiesFile> (f, EditorSettings::options());
        dropRefusedValues (*p);
        p->setNeedsToBeSaved (false); // a read never writes
        return p;
    }
} // namespace

juce::PropertiesFile::Options EditorSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "KELDRA";
    o.filenameSuffix = "settings";
    o.folderName = "Ostrel";
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = true; // saved through the checked writer only
    o.millisecondsBeforeSaving = 3000;
    return o;
}

juce::File EditorSettings::file() { return folders::config().getChildFile ("Ostrel").getChildFile ("KELDRA.settings"); }

bool EditorSettings::readBool (const juce::String& key, bool fallback)
{
    auto p = open();
    return p != nullptr ? p->getBoolValue (key, fallback) : fallback;
}

int EditorSettings::readInt (const juce::String& key, int fallback)
{
    auto p = open();
    return p != nullptr ? p->getIntValue (key, fallback) : fallback;
}

juce::String EditorSettings::readText (const juce::String& key, const juce::String& fallback)
{
    auto p = open();
    return p != nullptr ? p->getValue (key, fallback) : fallback;
}

bool EditorSettings::write (const juce::String& key, const juce::var& value)
{
    const auto f = file();
    // A refused file is kept aside, and a fresh one holds the program's own key.
    if (! safeToLoad (f) && ! settingsfile::setAside (f, "editor settings"))
        return false;
    if (! f.getParentDirectory().createDirectory())
        return false;
    juce::PropertiesFile p (f, options());
    dropRefusedValues (p);
    p.setValue (key, value);
    return saveSettingsFile (p);
}
} // namespace kd
