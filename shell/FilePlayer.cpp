/*
 * Keeps the player's state on the shell: the decoded file in fileAudio at fileRate, a playAudio
 * copy resampled to the playback rate playRate, and trim seconds (trimA, trimB) turned into sample
 * bounds trimStart and trimEnd around the playhead. rebuildPlayback and moveToRate rebuild the
 * copy first and the window after it, because the window's bounds depend on the copy's length and
 * rate. play, stop, seek and setTrim keep the playhead inside the window, and playInto hands each
 * audio block to playbackStep.
 */
#include "StandaloneShell.h"

#include "PlaybackStep.h"
#include "SamplePosition.h"

#include <cmath>

namespace
{
// Only finite, positive values pass; NaN, infinities, zero and negatives are not rates.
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

// Bounds come from the trim seconds at the playback rate; for example, trimA 1.0 and trimB 2.5 at
// 48 kHz give 48000 to 120000. With no rate, an unset or reversed trim, or a window that clamps to
// nothing, the window falls back to the whole copy.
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

juce::int64 StandaloneShell::playbackLength (juce::int64 n, double fileRate, double rate)
{
    if (n <= 0 || ! isRate (rate) || ! isRate (fileRate))
        return 0;
    if (juce::approximatelyEqual (fileRate, rate))
        return n;
    // The length at the new rate is n divided by the rate ratio, rounded up and capped before the
    // cast. For example, 1000 samples at 48000 played at 44100 gives ceil(918.75) = 919.
    return (juce::int64) std::min (std::ceil ((double) n / (fileRate / rate)), 1.0e18);
}

juce::AudioBuffer<float> StandaloneShell::playbackCopy (const juce::AudioBuffer<float>& file, double fileRate, double rate)
{
    const int n = file.getNumSamples();
    // Without a real rate there is no copy to build until one comes.
    const auto wanted = file.getNumChannels() < 1 ? 0 : playbackLength (n, fileRate, rate);
    if (wanted <= 0)
        return {};
    if (juce::approximatelyEqual (fileRate, rate))
        return file;

    // The import refuses a file that needs more at the device's rate; a device moved above it
    // later plays the file's start rather than take more memory than a whole file may.
    const auto length = (int) std::min (wanted, maxSamples);
    // ratio is input samples per output sample. The min on the channel index below feeds a mono
    // file's only channel to both outputs.
    const double ratio = fileRate / rate;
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
    // The playhead's time is taken at the old rate and rebuilt at the new one, then clamped into
    // the new window. For example, sample 96000 at 48 kHz is 2 s, which becomes 88200 at 44.1 kHz.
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
    // A playhead outside the window, or exactly at its end, restarts at trimStart; playing stays
    // off while no copy is loaded.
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
    // Positions before the window land on trimStart and those past it on trimEnd; NaN also lands
    // on trimStart through clampedSamples.
    playhead = s < (double) start ? start : kd::clampedSamples (s, start, trimEnd.load());
}

void StandaloneShell::setTrim (double a, double b)
{
    trimA = a;
    trimB = b;
    updateTrimWindow();
    const auto ph = playhead.load();
    // Unlike play, this keeps a playhead that sits exactly on trimEnd.
    if (ph < trimStart.load() || ph > trimEnd.load())
        playhead = trimStart.load();
}

void StandaloneShell::playInto (juce::AudioBuffer<float>& buffer) noexcept
{
    // In the app nothing runs between playbackStep's read and store of the playhead.
    kd::playbackStep (*this, buffer, [] {});
}
