#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// The framework's Linux web helper of JUCE 9.0.4 builds each page event from WebKit's UTF-8 text
// as if it were 8-bit characters, so every byte of a non-ASCII character arrives as a character of
// its own: "é" (c3 a9) as "Ã©". A helper that reads UTF-8 hands the texts over whole, and decoding
// them again would change texts typed as such ("CafÃ©" into "Café"). Texts from the editor to the
// page are not touched by it.

// The text decoded back when each of its characters fits in a byte and, taken as bytes, they are
// valid UTF-8; any other text as it is.
juce::String textFromByteChars (const juce::String& received);

// Which helper hands the page's events over, told by one fixed non-ASCII text that the page sends
// with each ready event, and the texts read accordingly. Message thread.
class WebHelperText
{
public:
    // A page event's payload with the texts as the page held them: every text at any depth
    // (property values, array items) decoded where this helper garbles them. A ready event first
    // tells again how the helper reads; until the first, texts are taken as they arrive, and a
    // reloaded page's events keep the reading its ready event renews.
    juce::var asPageSent (const juce::String& event, const juce::var& received);

private:
    enum class Reading
    {
        asArrived,     // before the first ready event, or a helper that hands texts over whole
        fromByteChars, // the fixed text arrived one character per byte
    };
    Reading current = Reading::asArrived;
};
} // namespace kd
