#include "StandaloneShell.h"

#include "SamplePosition.h"

#include <cmath>

namespace
{
constexpr juce::int64 kMaxPlaybackSamples = 1 << 28;

bool isRate (double rate) { return std::isfinite (rate) && rate > 0.0; }
} // namespace

void StandaloneShell::clearFile()
{
    playing = false;
    playLength = 0;
    playhead = 0;
    trimStart = 0;
    trimEnd = 0;
    trimA = trimB = 0.0;
    fileAudio.setSize (0, 0);
    playAudio.setSize (0, 0);
    audioPath = {};
    waveJson = {};
}

void StandaloneShell::updateTrimWindow()
{
    const auto length = playLength.load();
    const double rate = playRate;
    juce::int64 s = 0, e = length;
    if (rate > 0.0 && trimB > trimA)
    {
        s = kd::clampedSamples (std::round (trimA * rate), 0, length);
        e = kd::clampedSamples (std::round (trimB * rate), s, length);
    }
    if (s >= e)
    {
        s = 0;
        e = length;
    }
    trimStart = s;
    trimEnd = e;
}

juce::AudioBuffer<float> StandaloneShell::playbackCopy (const juce::AudioBuffer<float>& file, double fileRate, double rate)
{
    const int n = file.getNumSamples();
    // Without a real rate there is no copy to build until one comes.
    if (n <= 0 || file.getNumChannels() < 1 || ! isRate (rate) || ! isRate (fileRate))
        return {};
    if (juce::approximatelyEqual (fileRate, rate))
        return file;

    const double ratio = fileRate / rate;
    const auto length = (int) std::clamp (std::ceil (n / ratio), 1.0, (double) kMaxPlaybackSamples);
    juce::AudioBuffer<float> copy (2, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Input past the end of the file reads as silence (no wrap-around).
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, file.getReadPointer (std::min (ch, file.getNumChannels() - 1)),
                              copy.getWritePointer (ch), length, n, 0);
    }
    return copy;
}

void StandaloneShell::rebuildPlayback (double rate)
{
    playRate = rate;
    playAudio = playbackCopy (fileAudio, fileRate, rate);
    playLength = playAudio.getNumSamples();
    updateTrimWindow();
}

void StandaloneShell::moveToRate (double rate)
{
    if (fileAudio.getNumSamples() <= 0 || juce::approximatelyEqual (playRate, rate))
        return;
    const double seconds = playRate > 0.0 ? (double) playhead.load() / playRate : 0.0;
    rebuildPlayback (rate);
    const auto at = std::trunc (seconds * playRate);
    playhead = kd::clampedSamples (at, trimStart.load(), trimEnd.load());
}

void StandaloneShell::play (bool on)
{
    if (! on)
    {
        playing = false;
        return;
    }
    const auto ph = playhead.load();
    if (ph < trimStart.load() || ph >= trimEnd.load())
        playhead = trimStart.load();
    playing = playLength.load() > 0;
}

void StandaloneShell::stop()
{
    playing = false;
    playhead = trimStart.load();
}

void StandaloneShell::seek (double seconds)
{
    const auto s = std::trunc (seconds * playRate);
    const auto start = trimStart.load();
    playhead = s < (double) start ? start : kd::clampedSamples (s, start, trimEnd.load());
}

void StandaloneShell::setTrim (double a, double b)
{
    trimA = a;
    trimB = b;
    updateTrimWindow();
    const auto ph = playhead.load();
    if (ph < trimStart.load() || ph > trimEnd.load())
        playhead = trimStart.load();
}

void StandaloneShell::playInto (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = playLength.load();
    if (n <= 0)
        return;
    buffer.clear();
    if (! playing.load())
        return;

    const auto start = std::clamp (trimStart.load(), (juce::int64) 0, n);
    auto end = std::min (trimEnd.load(), n);
    if (end < start)
        end = start;
    if (end <= start)
        return;

    const auto seen = playhead.load();
    auto pos = (start < seen && seen < end) ? seen : start;
    const int length = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const bool silent = playAudio.hasBeenCleared();
    int u = 0;
    while (u < length)
    {
        const int k = (int) std::min<juce::int64> (end - pos, length - u);
        if (k > 0 && channels > 0 && ! silent)
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, u, playAudio, ch == 0 ? 0 : 1, (int) pos, k);
        pos += k;
        u += k;
        if (pos >= end)
        {
            if (! looping.load())
            {
                playing = false;
                break;
            }
            pos = start;
        }
    }
    // A seek or Stop made on the message thread during this block wins.
    auto expected = seen;
    playhead.compare_exchange_strong (expected, pos);
}
