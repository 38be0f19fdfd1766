#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// What one version file (or backup, or flat file of the older layout) holds, read as untrusted
// text: at most 1 MiB, through the guarded XML reader. A file refused there counts as not parsed.
struct VersionFile
{
    bool parsed = false;    // the text is XML the guarded reader accepted
    bool isSession = false; // and its root is "KDSESSION", in any case
    juce::String audioFile; // the root's first attribute named exactly "audioFile"
    double trimA = 0.0, trimB = 0.0; // 0 when missing or not a finite number
    juce::String rigText;   // the first child written out again; empty without one
};

VersionFile readVersionFile (const juce::File& file);

// A regular file (through symlinks): never a folder, FIFO or device, which would block a read
// or never end one.
bool isRegularFile (const juce::File& file);
} // namespace kd
