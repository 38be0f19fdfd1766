#pragma once

#include <juce_core/juce_core.h>

// The order of dotted version texts ("0.3.82"), as the update check compares them.
namespace kd::versions
{
// Component k (0 major, 1 minor, 2 patch) read with the C library's leading-number rule: leading
// white space and a sign, then digits. A missing component, or one without leading digits, reads
// as 0; one beyond the range of int reads as the nearest end of it.
int component (const juce::String& version, int k);

// True when `found` is newer than `running` by major, then minor, then patch. Components beyond
// the third do not count.
bool isNewer (const juce::String& found, const juce::String& running);
} // namespace kd::versions
