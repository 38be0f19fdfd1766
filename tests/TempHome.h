/*
 * Gives one test a fresh HOME in a new temporary folder, with the three XDG folders unset so that
 * anything falling back to HOME lands there. The destructor puts each of the four variables back
 * as it was at construction, or unsets it if it had no value, and then deletes the folder with
 * everything in it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <string>

// A temporary HOME for one test, with the XDG variables unset; everything is put back after.
class TempHome
{
public:
    TempHome()
    {
        // Only variables set before are saved; one with no value is unset again at the end.
        for (auto* name : { "HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
            if (const char* v = std::getenv (name))
                saved[name] = v;
        // The temporary file's unique name becomes the folder.
        folder = juce::File::createTempFile ("keldra-home");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_STATE_HOME");
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_CACHE_HOME");
    }

    ~TempHome()
    {
        for (auto* name : { "HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        {
            if (auto it = saved.find (name); it != saved.end())
                ::setenv (name, it->second.c_str(), 1);
            else
                ::unsetenv (name);
        }
        folder.deleteRecursively();
    }

    const juce::File& dir() const { return folder; }
    void setVariable (const char* name, const juce::String& value) { ::setenv (name, value.toRawUTF8(), 1); }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

private:
    juce::File folder;
    std::map<std::string, std::string> saved;
};
