#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// The framework's Linux web helper builds each page event from WebKit's UTF-8 text as if it were
// 8-bit characters, so every byte of a non-ASCII character arrives as a character of its own:
// "é" (c3 a9) as "Ã©". Texts from the editor to the page are not touched by it.

// The text decoded back when each of its characters fits in a byte and, taken as bytes, they are
// valid UTF-8; any other text as it is.
juce::String textFromByteChars (const juce::String& received);

// A page event's payload with the texts as the page held them: every text at any depth (property
// values, array items) decoded as above where the helper garbles them, as it is elsewhere.
juce::var payloadAsPageSent (const juce::var& received);
} // namespace kd
