#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kd
{
// The waveform strip's overview of a two-channel buffer: up to 1500 columns, each its minimum
// and maximum of the mid signal (never above 0, never below 0), scaled so the loudest reaches
// 0.98, as a JSON array of numbers with two decimals.
juce::String waveOverview (const juce::AudioBuffer<float>& audio);
} // namespace kd
