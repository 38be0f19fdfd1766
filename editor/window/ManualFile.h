#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kd::manual
{
// What openManual did with the file.
struct Opened
{
    enum class What
    {
        written,   // the resource was written and the fresh file opened
        olderCopy, // the write failed; a copy left by an earlier run was opened
        nothing    // the write failed and there was no copy: nothing opened
    };
    What what = What::nothing;
    juce::File file;
};

// <cacheRoot>/Ostrel/KELDRA-manual.html. The folder is private to the user (0700), so no one
// else can plant the file the browser is sent to, as they could in the shared /tmp.
juce::File fileBelow (const juce::File& cacheRoot);

// Writes the manual resource into place (through a temporary file) and hands the file's path to
// the launcher; an older copy in the same private folder is opened when the write fails.
Opened open (const juce::File& cacheRoot, const void* resource, size_t resourceBytes,
             const std::function<void (const juce::String&)>& launch);
} // namespace kd::manual
