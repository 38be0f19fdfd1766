#include "AppPlayer.h"
#include "NullAudioDevice.h"
#include "TempHome.h"
#include "shell/AudioFiles.h"
#include "shell/AudioImport.h"
#include "shell/Bounce.h"
#include "shell/ScopedSuspend.h"
#include "shell/SessionTimer.h"

#include <gtest/gtest.h>

namespace
{
using Outcome = kd::ImportResult::Outcome;
using appplayer::set;

// The editor's 33 ms tick as the app runs it: the player's and the bounce's readouts.
struct EditorTick
{
    void operator() (ChainProcessor& processor, StandaloneShell& shell)
    {
        juce::DynamicObject meters;
        timer.tick (processor, shell, meters, [this] (const juce::String& name, const juce::var& payload)
                    {
                        events.add (name);
                        paths.add (payload["path"].toString());
                    },
                    60, 5);
    }

    kd::SessionTimer timer;
    juce::StringArray events, paths;
};
} // namespace

// The app's file player against its audio thread: the framework's player on the ALSA null device
// plays while this (the message) thread imports, clears, moves the device to another rate and
// works the transport, and the editor's tick reads the player. scripts/thread-check.sh builds
// this under ThreadSanitizer, where any data race fails the run.
TEST (ShellThreads, PlayerSwapsAndTransportAgainstTheAudioThread)
{
    TempHome home;
    const auto a = audiofiles::wav (home.dir().getChildFile ("a.wav"), audiofiles::tones (2, 12000, 48000.0), 48000.0);
    const auto b = audiofiles::wav (home.dir().getChildFile ("b.wav"), audiofiles::tones (1, 8000, 44100.0), 44100.0);
    auto app = appplayer::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    NullAudioDevice device (*app, home.dir());
    ASSERT_TRUE (device.isOpen());
    ASSERT_TRUE (device.blocksAfter (4));

    EditorTick tick;
    for (int round = 0; round < 6; ++round)
    {
        ASSERT_EQ (kd::importAudio (*app, shell, round % 2 == 0 ? a : b, {}).outcome, Outcome::imported);
        shell.looping = round % 3 != 0;
        shell.play (true);
        for (int k = 0; k < 12; ++k)
        {
            shell.seek (0.01 * k);
            shell.setTrim (0.002 * k, 0.1 + 0.01 * k);
            if (k % 4 == 3)
                shell.stop();
            else if (k % 4 == 0)
                shell.play (true);
            if (k == 6)
                ASSERT_TRUE (device.moveToRate (round % 2 == 0 ? 44100.0 : 48000.0));
            tick (*app, shell);
            ASSERT_TRUE (device.blocksAfter (2));
        }
        if (round % 2 == 1)
        {
            const kd::ScopedSuspend suspended (*app);
            shell.clearFile();
        }
    }
    ASSERT_TRUE (device.blocksAfter (4));
    EXPECT_FALSE (app->isSuspended());
}

// Bounces against the message thread, while the audio thread plays the same file: the editor's
// tick reads the progress and the finished file's path, the rig moves, the bounce dialog and the
// session flows ask whether one runs, the next bounce joins the last worker, and the shell's
// destruction stops one that is still rendering.
TEST (ShellThreads, BounceWorkersAgainstTheMessageThread)
{
    TempHome home;
    const auto file = audiofiles::wav (home.dir().getChildFile ("a.wav"), audiofiles::tones (2, 1600, 8000.0), 8000.0);
    auto app = appplayer::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    NullAudioDevice device (*app, home.dir(), 8000.0);
    ASSERT_TRUE (device.isOpen());
    ASSERT_EQ (kd::importAudio (*app, shell, file, {}).outcome, Outcome::imported);
    shell.looping = true;
    shell.play (true);
    set (*app, kd::paramid::tcsrc, 2.0f); // TAPE: no pre-roll
    set (*app, kd::paramid::regen, 0.0f);

    EditorTick tick;
    for (int n = 0; n < 3; ++n)
    {
        const auto target = home.dir().getChildFile ("print " + juce::String (n) + (n == 1 ? ".aif" : ".wav"));
        ASSERT_TRUE (kd::startBounce (*app, shell, target, n == 1, 16));
        ASSERT_TRUE (pumpUntil ([&]
        {
            tick (*app, shell);
            set (*app, kd::paramid::sweep, (float) (n % 2));
            [[maybe_unused]] const auto dialog = kd::bounceChooser (shell, false);
            return tick.events.size() > n;
        }));
        EXPECT_EQ (tick.events[n], "kdExportDone");
        EXPECT_EQ (tick.paths[n], target.getFullPathName());
    }

    set (*app, kd::paramid::regen, 50.0f); // seconds more of tail: still rendering below
    ASSERT_TRUE (kd::startBounce (*app, shell, home.dir().getChildFile ("cut short.wav"), false, 24));
    ASSERT_TRUE (device.blocksAfter (2));
    device.player.setProcessor (nullptr);
    app.reset();
}
