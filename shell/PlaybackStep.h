#pragma once

#include "StandaloneShell.h"

#include <algorithm>

namespace kd
{
// The audio block's playback step: while a file is loaded the block plays the trimmed file
// (silence when stopped) instead of its input, loops or stops at the window's end and moves
// the playhead. Audio thread: atomics only, one load or store each. `beforeStore` runs between
// reading the playhead and storing it back (tests make a message-thread store there).
template <typename BeforeStore>
void playbackStep (StandaloneShell& shell, juce::AudioBuffer<float>& buffer, BeforeStore&& beforeStore) noexcept
{
    const auto n = shell.playLength.load();
    if (n <= 0)
        return;
    buffer.clear();
    if (! shell.playing.load())
        return;

    const auto start = std::clamp (shell.trimStart.load(), (juce::int64) 0, n);
    const auto end = std::max (std::min (shell.trimEnd.load(), n), start);
    if (end <= start)
        return;

    const auto seen = shell.playhead.load();
    auto pos = (start < seen && seen < end) ? seen : start;
    const int length = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const bool silent = shell.playAudio.hasBeenCleared();
    int u = 0;
    while (u < length)
    {
        const int k = (int) std::min<juce::int64> (end - pos, length - u);
        if (k > 0 && ! silent)
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, u, shell.playAudio, ch == 0 ? 0 : 1, (int) pos, k);
        pos += k;
        u += k;
        if (pos >= end)
        {
            if (! shell.looping.load())
            {
                shell.playing = false;
                break;
            }
            pos = start;
        }
    }
    beforeStore();
    // A seek or Stop made on the message thread during this block wins over the block's store.
    auto expected = seen;
    shell.playhead.compare_exchange_strong (expected, pos);
}
} // namespace kd
