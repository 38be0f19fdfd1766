#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kd
{
// Audio processing suspended for one scope, for whoever replaces or empties the player's
// buffers: no early return or exception leaves it suspended, and an outer suspension stays.
class ScopedSuspend
{
public:
    explicit ScopedSuspend (juce::AudioProcessor& p) : processor (p), wasSuspended (p.isSuspended())
    {
        processor.suspendProcessing (true);
    }
    ~ScopedSuspend() { processor.suspendProcessing (wasSuspended); }

    ScopedSuspend (const ScopedSuspend&) = delete;
    ScopedSuspend& operator= (const ScopedSuspend&) = delete;

private:
    juce::AudioProcessor& processor;
    const bool wasSuspended;
};
} // namespace kd
