#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kd
{
// kdInit: every ranged parameter's real value by id, in the processor's order, then
// "_standalone" and "_version".
juce::var initPayload (const juce::AudioProcessor& processor);

// kdBase: the preset base's real values in id order, then "_preset", its name.
juce::var basePayload (const std::map<juce::String, float>& base, const juce::String& name);
} // namespace kd
