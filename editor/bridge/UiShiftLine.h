#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// The log line for one of the page's layout-shift reports. Both texts come from the page, so
// they are cut down to plain characters: the kind to letters, digits, "-" and "_"; the detail to
// those, blanks and simple punctuation, at most 220 characters.
juce::String uiShiftLine (const juce::String& what, const juce::String& detail);
} // namespace kd
