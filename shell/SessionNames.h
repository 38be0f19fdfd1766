#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kd::session
{
// The one name every session, version, backup, import copy and bounce takes on disk: the
// framework's legal file name, with "_" in front when that would be empty, "." or "..", or
// begin with "~" (the framework reads those as the folder itself, its parent or a home folder).
// Names beginning with "." stay. Applying it twice changes nothing.
juce::String legalName (const juce::String& text);

// name + suffix, with name shortened first as far as needed for the suffix to survive in the
// legal name (which is cut at 128 characters).
juce::String withSuffix (const juce::String& name, const juce::String& suffix);

// name when it is not taken, else the first of name + " 2" … " 999" that is not; when all are,
// name and the local time ("%H.%M.%S"), untested.
juce::String firstFreeName (const juce::String& name, const std::function<bool (const juce::String&)>& taken);
} // namespace kd::session
