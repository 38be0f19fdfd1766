/*
 * Tests the standalone shell's file player: how seconds become sample positions for trims and
 * seeks, how each audio block is filled from the loaded file, and how the player feeds the app's
 * processor. The helpers load a ramp whose sample value equals its index, so an output sample
 * names the file position it came from, and blocks start as 1000 + index, so untouched input is
 * easy to spot. The transport table runs every step on one shared shell, so each row starts from
 * the state the previous row left. Each playback-step case gets a fresh 10-sample shell, and the
 * fixture test runs the full processor at 48 kHz with 512-sample blocks.
 */
#include "AudioFiles.h"
#include "ShellTestKit.h"

#include "shell/AudioImport.h"
#include "shell/PlaybackStep.h"

#include <limits>

namespace
{
// A shell holding `length` samples whose value is the sample's index (channel 1: minus it).
void load (StandaloneShell& shell, int length, double rate = 2.0)
{
    // Channel 1 holds the negated ramp, so a test can tell which file channel reached which
    // output.
    shell.fileAudio.setSize (2, length);
    for (int i = 0; i < length; ++i)
    {
        shell.fileAudio.setSample (0, i, (float) i);
        shell.fileAudio.setSample (1, i, (float) -i);
    }
    shell.fileRate = rate;
    shell.trimA = 0.0;
    shell.trimB = 0.0;
    // Both trims at zero leave b not above a, which the transport table shows selects the whole
    // file.
    shell.rebuildPlayback (rate);
}

// One block of `length` samples filled with 1000 + index, played through the step.
juce::AudioBuffer<float> block (StandaloneShell& shell, int length, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, 1000.0f + (float) i);
    shell.playInto (b);
    return b;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch)
{
    // Copied into a vector so EXPECT_EQ can compare a whole channel against the expected values.
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
} // namespace

// At 2 samples a second, seconds and samples stay exact: halves round away from zero.
TEST (Transport, Table)
{
    StandaloneShell shell;
    load (shell, 200);
    // 1.25 s and 50.25 s at 2 Hz are 2.5 and 100.5 samples, which round away from zero to 3 and
    // 101; the playhead moves to the new start.
    shell.setTrim (1.25, 50.25);
    EXPECT_EQ (shell.trimStart.load(), 3);
    EXPECT_EQ (shell.trimEnd.load(), 101);
    EXPECT_EQ (shell.playhead.load(), 3);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        juce::int64 playhead;
        bool playing;
    };
    // Expected playheads depend on earlier rows: 20.9 s (41.8 samples) expects 41, and "stop"
    // returns to trimStart 3. "trim past the playhead" seeks to 60, then the 80..120 trim pulls
    // the playhead up to 80. NaN, minus infinity and -1e308 land on 0, and +1e308 lands on the
    // file's 200.
    const Step steps[] = {
        { "seek inside", [&] { shell.seek (20.9); }, 41, false },
        { "seek before", [&] { shell.seek (0.5); }, 3, false },
        { "seek beyond", [&] { shell.seek (90.0); }, 101, false },
        { "play at the end starts over", [&] { shell.play (true); }, 3, true },
        { "pause keeps the place", [&] { shell.seek (10.0); shell.play (false); }, 20, false },
        { "play from there", [&] { shell.play (true); }, 20, true },
        { "stop", [&] { shell.stop(); }, 3, false },
        { "trim past the playhead moves it", [&] { shell.seek (30.0); shell.setTrim (40.0, 60.0); }, 80, false },
        { "b not above a: whole file", [&] { shell.setTrim (0.0, 0.0); }, 80, false },
        { "extreme seek", [&] { shell.seek (1e308); }, 200, false },
        { "not a number", [&] { shell.seek (std::numeric_limits<double>::quiet_NaN()); }, 0, false },
        { "minus infinity", [&] { shell.seek (-std::numeric_limits<double>::infinity()); }, 0, false },
        { "extreme trim", [&] { shell.setTrim (-1e308, 1e308); }, 0, false },
        { "infinite trim", [&] { shell.setTrim (5.0, std::numeric_limits<double>::infinity()); }, 10, false },
    };
    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ (shell.playhead.load(), s.playhead) << s.what;
        EXPECT_EQ (shell.playing.load(), s.playing) << s.what;
        // These three checks hold after every step, whatever the input: 0 <= trimStart <= trimEnd
        // <= playLength.
        EXPECT_GE (shell.trimStart.load(), 0) << s.what;
        EXPECT_LE (shell.trimEnd.load(), shell.playLength.load()) << s.what;
        EXPECT_LE (shell.trimStart.load(), shell.trimEnd.load()) << s.what;
    }
    // The infinite end of the last row was clamped to the file's length.
    EXPECT_EQ (shell.trimEnd.load(), 200);

    shell.looping = true;
    EXPECT_TRUE (shell.looping.load());
    // A shell with nothing loaded refuses to play.
    StandaloneShell empty;
    empty.play (true);
    EXPECT_FALSE (empty.playing.load());
}

TEST (PlaybackStep, Table)
{
    struct Case
    {
        const char* what;
        juce::int64 start, end, playhead;
        bool playing, looping;
        int length;
        std::vector<float> left; // expected channel 0
        juce::int64 playheadAfter;
        bool playingAfter;
    };
    // Window is trimStart..trimEnd in samples, and left values are file indices. Looping 2..5 from
    // 3 over 6 samples plays 3, 4, then wraps to 2, 3, 4, 2, leaving playhead 3. An end of 99 is
    // cut to the 10-sample file: 8, 9, then silence, with playhead 10 and playing cleared.
    const Case cases[] = {
        { "plays from the playhead", 2, 8, 4, true, false, 3, { 4, 5, 6 }, 7, true },
        { "stops at the end, rest silent", 2, 8, 6, true, false, 4, { 6, 7, 0, 0 }, 8, false },
        { "loops within the block", 2, 5, 3, true, true, 6, { 3, 4, 2, 3, 4, 2 }, 3, true },
        { "outside the window starts at its start", 2, 8, 9, true, false, 2, { 2, 3 }, 4, true },
        { "stopped: silence, playhead stays", 2, 8, 4, false, false, 2, { 0, 0 }, 4, false },
        { "empty window: silence, playhead stays", 5, 5, 1, true, true, 2, { 0, 0 }, 1, true },
        { "end below start: silence", 6, 3, 1, true, true, 2, { 0, 0 }, 1, true },
        { "end beyond the file is the file's end", 8, 99, 8, true, false, 3, { 8, 9, 0 }, 10, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StandaloneShell shell;
        load (shell, 10);
        shell.trimStart = c.start;
        shell.trimEnd = c.end;
        shell.playhead = c.playhead;
        shell.playing = c.playing;
        shell.looping = c.looping;
        const auto out = block (shell, c.length);
        EXPECT_EQ (channel (out, 0), c.left);
        // Channel 1 must be the exact negation, since load wrote -i there.
        auto right = c.left;
        for (auto& v : right)
            v = -v;
        EXPECT_EQ (channel (out, 1), right);
        EXPECT_EQ (shell.playhead.load(), c.playheadAfter);
        EXPECT_EQ (shell.playing.load(), c.playingAfter);
    }
}

TEST (PlaybackStep, BusesAndNoFile)
{
    StandaloneShell shell;
    // With no file the block's input is left as it was and rolling() reports true; once a file is
    // loaded, rolling() follows playing.
    EXPECT_EQ (channel (block (shell, 3), 0), (std::vector<float> { 1000, 1001, 1002 })); // no file: the input passes
    EXPECT_TRUE (shell.rolling());

    load (shell, 10);
    EXPECT_FALSE (shell.rolling()); // loaded and stopped: the reference stands
    shell.playing = true;
    EXPECT_TRUE (shell.rolling());
    // The playhead is 0 here, so the mono block gets 0, 1, 2; the three-channel block then
    // continues from 3, and its third channel carries file channel 1's values.
    const auto mono = block (shell, 3, 1);
    EXPECT_EQ (channel (mono, 0), (std::vector<float> { 0, 1, 2 }));
    const auto three = block (shell, 2, 3);
    EXPECT_EQ (channel (three, 2), (std::vector<float> { -3, -4 }));
}

// A seek made while a block plays is not undone by the block's own store.
TEST (PlaybackStep, SeekDuringABlockSurvives)
{
    StandaloneShell shell;
    load (shell, 1000);
    shell.playing = true;
    juce::AudioBuffer<float> b (2, 64);
    // The seek to 250 s (500 samples), made while the step plays 64 samples, must not be
    // overwritten by the step's own advance to 64.
    kd::playbackStep (shell, b, [&] { shell.seek (250.0); });
    EXPECT_EQ (shell.playhead.load(), 500);
    // A stop inside a block returns to trimStart 0 and clears playing; the last step shows that an
    // undisturbed block advances the playhead by its 64 samples.
    kd::playbackStep (shell, b, [&] { shell.stop(); });
    EXPECT_EQ (shell.playhead.load(), 0);
    EXPECT_FALSE (shell.playing.load());
    shell.playing = true;
    kd::playbackStep (shell, b, [] {});
    EXPECT_EQ (shell.playhead.load(), 64);
}

namespace
{
class AppBlock : public shellkit::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Rate and block size match the 48 kHz file and the 512-sample blocks processed below.
        app->setRateAndBufferSizeDetails (48000.0, 512);
        app->prepareToPlay (48000.0, 512);
    }
    std::unique_ptr<ChainProcessor> app = shellkit::appProcessor();
};
} // namespace

// Through the audio block: the file replaces the input, and the reference follows the player.
TEST_F (AppBlock, FileThroughTheBlock)
{
    auto& shell = *StandaloneShell::of (*app);
    const auto file = audiofiles::wav (shellkit::home().dir().getChildFile ("block.wav"), audiofiles::tones (2, 48000, 48000.0), 48000.0, 32);
    ASSERT_EQ (kd::importAudio (*app, shell, file, {}).outcome, kd::ImportResult::Outcome::imported);
    // The source is deleted after import, so the playback below must come from the shell's loaded
    // audio.
    file.deleteFile();

    // With ready off and the player stopped, four blocks holding an impulse come out silent, and
    // the engine's reference neither moves nor runs.
    app->apvts.getParameter ("ready")->setValueNotifyingHost (0.0f);
    const int latency = app->getLatencySamples();
    ASSERT_GT (latency, 0);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 512);
    const auto reference = app->engine (0).referenceTime();
    for (int k = 0; k < 4; ++k)
    {
        b.clear();
        b.setSample (0, 0, 1.0f); // input is discarded while a file is loaded
        app->processBlock (b, midi);
        EXPECT_EQ (b.getMagnitude (0, 512), 0.0f);
    }
    EXPECT_EQ (app->engine (0).referenceTime(), reference);
    EXPECT_FALSE (app->engine (0).referenceRunning());

    shell.play (true);
    // Output is delayed by getLatencySamples(), so latency + 1024 samples are gathered in blocks
    // of at most 512, the last one shorter. The first 1024 file samples must then appear exactly
    // after the delay.
    juce::AudioBuffer<float> out (2, latency + 1024);
    for (int done = 0; done < out.getNumSamples(); done += 512)
    {
        const int n = std::min (512, out.getNumSamples() - done);
        juce::AudioBuffer<float> part (2, n);
        app->processBlock (part, midi);
        out.copyFrom (0, done, part, 0, 0, n);
        out.copyFrom (1, done, part, 1, 0, n);
    }
    EXPECT_TRUE (app->engine (0).referenceRunning());
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ (out.getSample (0, latency + i), shell.fileAudio.getSample (0, i)) << i;
        ASSERT_EQ (out.getSample (1, latency + i), shell.fileAudio.getSample (1, i)) << i;
    }
    // The playhead advanced by every processed sample, including those spent filling the latency.
    EXPECT_EQ (shell.playhead.load(), out.getNumSamples());

    // READY on: the engines run on the file, and the reference moves while it plays.
    app->apvts.getParameter ("ready")->setValueNotifyingHost (1.0f);
    // With ready on, twenty blocks of the playing file must move the reference time forward.
    const auto before = app->engine (0).referenceTime();
    for (int k = 0; k < 20; ++k)
        app->processBlock (b, midi);
    EXPECT_GT (app->engine (0).referenceTime(), before);
}
