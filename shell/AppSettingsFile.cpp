#include "AppSettingsFile.h"

#include "common/SettingsFile.h"
#include "common/UserFolders.h"
#include "common/Version.h"

namespace kd::app
{
namespace
{
    const settingsfile::Kind kind { "app settings", 4 * 1024 * 1024 };
} // namespace

juce::PropertiesFile::Options settingsOptions()
{
    // "settings" without the dot: with one, the framework would take ".82" of the version for the
    // extension it replaces.
    juce::PropertiesFile::Options options;
    options.applicationName = juce::String ("KELDRA ") + kVersionText;
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = folders::config().getFullPathName();
    options.doNotSave = true; // saved through the checked writer only
    return options;
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options)
{
    // The wrapper writes its keys as it runs: a refused file is set aside at once.
    return settingsfile::open (options.getDefaultFile(), options, kind, settingsfile::Access::write);
}
} // namespace kd::app
