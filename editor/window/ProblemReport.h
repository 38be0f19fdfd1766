#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kd::report
{
// What the diagnostic block says about this run.
struct Facts
{
    juce::String wrapperName;     // "VST3" or "Standalone"
    juce::String hostDescription; // the framework's host type description
    juce::String hostAppFileName; // the host program's file name without extension, the fallback
    double sampleRate = 0.0;
    juce::String kernelRelease;   // uname's release
    juce::File logFile;
    juce::String supportAddress;  // empty: the draft goes to no one and the user picks
};

// The running process's facts, for the given wrapper and sample rate.
Facts factsOfThisRun (const juce::String& wrapperName, double sampleRate);

// "Unknown" or empty from the framework names no host; the program's own name then does.
juce::String hostLine (const Facts& facts);

juce::String subject();
juce::String body (const Facts& facts);
juce::String mailtoAddress (const Facts& facts);

// Drains the log, opens the mail draft and the log's folder through the launcher (an argument
// vector, never a shell: the log's text is in the address), and notes the draft in the log.
void send (const Facts& facts, const std::function<void (const juce::String&)>& launch);
} // namespace kd::report
