#pragma once

#include <juce_core/juce_core.h>

// How the host shows a float parameter's real value, and how typed text comes back.
namespace kd::valuetext
{
enum class Rule
{
    seconds,          // servo: "1.20 s"
    bendPercent,      // range: "53 %"
    percent,          // plain 0..1 amounts: "49.6 %"
    decibels,         // drive: "-14.0 dB"
    feedbackPercent,  // regen: "50 %"
    delayMs,          // park, parka, parkb: "93.75 ms", "250 ms"
    waveform,         // "Sine", "Env", "Square" or "0.25"
    hertz,            // lfoRate: "0.50 Hz"
    offsetMs,         // offset: "-193.8 ms"
    subframes,        // lockWin: "40 sf"
    variSpeedPercent  // vspd: "85 %"
};

juce::String format (Rule rule, float value);

// Reads the leading number in the text's own unit (so "50" for a percentage means 50 %);
// the waveform also takes its three names. The parameter clamps the result to its range.
float parse (Rule rule, const juce::String& text);
} // namespace kd::valuetext
