#include "UserFolders.h"

#include "RegularFile.h"

namespace kd::folders
{
namespace
{
    juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    // An XDG variable counts only when it holds an absolute path.
    juce::File xdgRoot (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        if (juce::File::isAbsolutePath (value))
            return juce::File (value);
        return home().getChildFile (fallbackBelowHome);
    }

    // One line of user-dirs.dirs: NAME="$HOME/Music" (shell syntax, as xdg-user-dirs writes it).
    // Only a value that is an absolute path once $HOME is expanded counts.
    juce::File userDir (const char* name, const char* fallbackBelowHome)
    {
        if (const auto read = readRegularFile (config().getChildFile ("user-dirs.dirs"), 64 * 1024); read.ok())
        {
            juce::StringArray lines;
            lines.addLines (read.text());
            for (auto line : lines)
            {
                line = line.trim();
                if (! line.startsWith (juce::String (name) + "="))
                    continue;
                auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
                if (value == "$HOME" || value.startsWith ("$HOME/"))
                    value = home().getFullPathName() + value.substring (5);
                if (juce::File::isAbsolutePath (value) && ! value.startsWith ("~"))
                    return juce::File (value);
            }
        }
        return home().getChildFile (fallbackBelowHome);
    }
} // namespace

juce::File logs() { return xdgRoot ("XDG_STATE_HOME", ".local/state"); }

juce::File config() { return xdgRoot ("XDG_CONFIG_HOME", ".config"); }

juce::File cache() { return xdgRoot ("XDG_CACHE_HOME", ".cache"); }

juce::File music() { return userDir ("XDG_MUSIC_DIR", "Music"); }

juce::File desktop() { return userDir ("XDG_DESKTOP_DIR", "Desktop"); }

juce::File downloads() { return userDir ("XDG_DOWNLOAD_DIR", "Downloads"); }
} // namespace kd::folders
