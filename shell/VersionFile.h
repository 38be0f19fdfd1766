#pragma once

#include "common/RegularFile.h"

#include <juce_core/juce_core.h>

namespace kd
{
// What one version file (or backup, or flat file of the older layout) holds, read as untrusted
// text: a regular file of at most 1 MiB, through the guarded XML reader, its audio path no longer
// than a path can be. A file refused there counts as not parsed.
struct VersionFile
{
    bool parsed = false;    // the text is XML the guarded reader accepted
    bool isSession = false; // and its root is "KDSESSION", in any case
    juce::String audioFile; // the root's first attribute named exactly "audioFile"
    double trimA = 0.0, trimB = 0.0; // 0 when missing or not a finite number
    juce::String rigText;   // the first child written out again; empty without one
};

VersionFile readVersionFile (const juce::File& file);
} // namespace kd
