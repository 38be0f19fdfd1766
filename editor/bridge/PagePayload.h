#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Reads one page event's payload. A property that is missing, or of another type than asked
// for, reads as the caller's default: "5" is no number and 1 is no bool. The payload as a whole is
// never refused.
class PagePayload
{
public:
    explicit PagePayload (const juce::var& payloadToRead) : payload (payloadToRead) {}

    juce::String text (const juce::Identifier& name, const juce::String& fallback = {}) const;
    bool flag (const juce::Identifier& name, bool fallback = false) const;
    double number (const juce::Identifier& name, double fallback = 0.0) const;
    // A number clamped to the int range before it is converted (towards zero); NaN is the fallback.
    int integer (const juce::Identifier& name, int fallback = 0) const;
    // An object property as it is; void when missing or not an object.
    juce::var object (const juce::Identifier& name) const;

private:
    const juce::var& payload;
};
} // namespace kd
