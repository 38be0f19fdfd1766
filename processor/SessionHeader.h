#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kd
{
// The five lines that open a session in the log: version, build, host, rate and block, system.
juce::StringArray sessionHeader (juce::AudioProcessor::WrapperType wrapper, const juce::String& hostName,
                                 const juce::String& hostFile, double sampleRate, int blockSize);

// The host as the log names it: the detected host's name, else the host application's file
// name, else "unidentified".
juce::String hostNameForLog (const juce::String& detected, const juce::String& hostFile);
} // namespace kd
