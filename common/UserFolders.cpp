#include "UserFolders.h"

namespace kd::folders
{
namespace
{
    // An XDG variable counts only when it holds an absolute path.
    juce::File xdgRoot (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        if (juce::File::isAbsolutePath (value))
            return juce::File (value);
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }
} // namespace

juce::File logs() { return xdgRoot ("XDG_STATE_HOME", ".local/state"); }

juce::File config() { return xdgRoot ("XDG_CONFIG_HOME", ".config"); }
} // namespace kd::folders
