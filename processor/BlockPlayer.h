#pragma once

#include "Realtime.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kd
{
// What plays into the audio block in place of its input: in the app, the session's file player.
// The processor asks only this of it, so the processor knows nothing of the app.
class BlockPlayer
{
public:
    virtual ~BlockPlayer() = default;

    // Audio thread: plays into the block while something is loaded; else leaves it alone.
    virtual void playInto (juce::AudioBuffer<float>& buffer) noexcept KD_NONBLOCKING = 0;
    // Audio thread: whether the reference timecode runs.
    virtual bool rolling() const noexcept KD_NONBLOCKING = 0;
    // From prepareToPlay, under the processor's callback lock: the device's rate changed.
    virtual void moveToRate (double rate) = 0;
};
} // namespace kd
