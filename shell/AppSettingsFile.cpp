#include "AppSettingsFile.h"

#include "common/Log.h"
#include "common/SettingsFile.h"
#include "common/UserFolders.h"
#include "common/Version.h"

namespace kd::app
{
namespace
{
    constexpr juce::int64 maxBytes = 4 * 1024 * 1024;
    constexpr int maxDepth = 8;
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
    const auto file = options.getDefaultFile();
    if (! settingsfile::isAcceptable (file, maxBytes, maxDepth))
        settingsfile::setAside (file, "app settings");

    auto settings = std::make_unique<juce::PropertiesFile> (options);
    if (const auto dropped = settingsfile::dropRefusedValues (*settings, maxDepth); ! dropped.isEmpty())
        Log::get().write ("EVENT  app settings refused the values " + dropped.joinIntoString (", ") + " - defaults in use");
    return settings;
}
} // namespace kd::app
