#include "ValueTexts.h"

#include "common/FixedDecimals.h"

#include <cmath>
#include <cstdio>

namespace kd::valuetext
{
namespace
{
    // The C library's %g: six significant digits, no trailing zeros.
    juce::String general (double v)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%g", v);
        return text;
    }

    juce::String nearestInteger (float v) { return juce::String ((juce::int64) std::lround (v)); }

    // The waveform's names cover the ends and a band around the centre, in single precision.
    juce::String waveformText (float v)
    {
        if (v < 0.06f)
            return "Sine";
        if (v > 0.94f)
            return "Square";
        if (std::abs (v - 0.5f) < 0.06f)
            return "Env";
        return fixedDecimals (v, 2);
    }

    float decibels (float gain)
    {
        if (! (gain > 0.0f))
            return -100.0f;
        return std::max (20.0f * std::log10 (gain), -100.0f);
    }
} // namespace

juce::String format (Rule rule, float v)
{
    switch (rule)
    {
        case Rule::seconds:          return fixedDecimals (v, 2) + " s";
        case Rule::bendPercent:      return nearestInteger ((v - 0.05f) / 0.95f * 100.0f) + " %";
        case Rule::percent:          return general ((double) v * 100.0) + " %";
        case Rule::decibels:         return fixedDecimals (decibels (v), 1) + " dB";
        case Rule::feedbackPercent:  return nearestInteger (v / 0.9f * 100.0f) + " %";
        case Rule::delayMs:          return (v < 100.0f ? fixedDecimals (v, 2) : general (v)) + " ms";
        case Rule::waveform:         return waveformText (v);
        case Rule::hertz:            return fixedDecimals (v, 2) + " Hz";
        case Rule::offsetMs:         return fixedDecimals (v, 1) + " ms";
        case Rule::subframes:        return juce::String ((juce::int64) std::trunc (v)) + " sf";
        case Rule::variSpeedPercent: return nearestInteger (v) + " %";
    }
    return {};
}

float parse (Rule rule, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (rule == Rule::waveform)
    {
        if (trimmed.equalsIgnoreCase ("Sine"))   return 0.0f;
        if (trimmed.equalsIgnoreCase ("Env"))    return 0.5f;
        if (trimmed.equalsIgnoreCase ("Square")) return 1.0f;
    }

    const float n = trimmed.getFloatValue();
    switch (rule)
    {
        case Rule::bendPercent:     return 0.05f + n / 100.0f * 0.95f;
        case Rule::percent:         return n / 100.0f;
        case Rule::decibels:        return std::pow (10.0f, n / 20.0f);
        case Rule::feedbackPercent: return n / 100.0f * 0.9f;
        case Rule::seconds:
        case Rule::delayMs:
        case Rule::waveform:
        case Rule::hertz:
        case Rule::offsetMs:
        case Rule::subframes:
        case Rule::variSpeedPercent: break;
    }
    return n;
}
} // namespace kd::valuetext
