#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

class StandaloneShell;

namespace kd
{
// The change signature: 64-bit FNV-1a over every parameter's normalised value in host order
// and, with a shell, the audio path and the two trim ends (six decimals; a trim end of 0 counts
// as the file's length). Equal states give equal signatures within one run.
std::uint64_t rigSignature (const juce::AudioProcessor& processor, const StandaloneShell* shell);

// A session is dirty when it is named and either never written or read, or its signature moved.
bool isDirty (const StandaloneShell& shell, std::uint64_t signature);
} // namespace kd
