#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter tree as it arrives from outside: a state chunk, a rig text or a preset file.
namespace kd::rigtree
{
// A valid tree of the parameter tree's type "KELDRA".
bool isRig (const juce::ValueTree& tree);

// Removes every "KDPRESETBASE" child and returns the first (invalid when there was none).
juce::ValueTree takePresetBase (juce::ValueTree& tree);

// Gives every parameter of the processor one "PARAM" child whose "value" is a finite number
// (text such as " 0.5 " becomes the number): a missing child, or a value that is not a finite
// number, becomes the parameter's default.
// A "PARAM" child of an unknown id whose value is not a finite number is dropped.
void completeParams (juce::ValueTree& tree, const juce::AudioProcessor& processor);
} // namespace kd::rigtree
