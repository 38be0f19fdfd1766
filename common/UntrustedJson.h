#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Parses JSON that came from outside (a network answer, a file, the clipboard). Refuses, as not
// JSON, text longer than maxBytes (in UTF-8) and arrays or objects nested deeper than maxDepth: the
// framework's parser recurses once per level, so deep nesting would exhaust the stack.
// Gives the parsed object or array, or a void var when the text is refused or is not JSON.
juce::var parseUntrustedJson (const juce::String& text, int maxDepth = 8, size_t maxBytes = 1024 * 1024);
} // namespace kd
