/*
 * Reads and writes single keys of the editor's settings file through the guarded settingsfile
 * helpers. Every read opens the file read-only and falls back to the caller's default when the
 * open yields nothing. Every write opens the file for writing, sets one key, saves at once through
 * the checked writer and returns that writer's result.
 */
#include "EditorSettings.h"

#include "common/SettingsFile.h"
#include "common/SettingsFileSave.h"
#include "common/UserFolders.h"

#include <memory>

namespace kd
{
namespace
{
    const settingsfile::Kind kind { "editor settings", 1 << 20 };

    std::unique_ptr<juce::PropertiesFile> open()
    {
        return settingsfile::open (EditorSettings::file(), EditorSettings::options(), kind, settingsfile::Access::read);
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
    // When the guarded open returns null, the caller's fallback is returned unchanged.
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
    auto p = settingsfile::open (file(), options(), kind, settingsfile::Access::write);
    p->setValue (key, value);
    // The label passed to the saver joins the kind's name and the key, as in "editor settings
    // kdUpdateBase".
    return saveSettingsFile (*p, kind.what + " " + key).ok;
}
} // namespace kd
