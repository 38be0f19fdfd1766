/*
 * Plays the app processor through a null audio device while this thread keeps changing what is
 * loaded and how it plays. Each step waits for the device to render more blocks, so callbacks run
 * against every change. The final checks show blocks still arrive and no suspend is left held.
 */
#include "AudioFiles.h"
#include "NullAudioDevice.h"
#include "ShellTestKit.h"

#include "processor/ProcessorRig.h"
#include "shell/AudioImport.h"
#include "shell/ScopedSuspend.h"

// The framework's own player on the ALSA null device (unpaced) plays the app's processor while
// this thread imports, clears, seeks and trims.
TEST (PlayerConcurrency, ImportsClearsSeeksAndTrimsWhilePlaying)
{
    auto& home = shellkit::home();
    const auto folder = home.dir().getChildFile ("concurrency");
    folder.createDirectory();
    const auto a = audiofiles::wav (folder.getChildFile ("a.wav"), audiofiles::tones (2, 48000, 48000.0), 48000.0);
    const auto b = audiofiles::wav (folder.getChildFile ("b.wav"), audiofiles::tones (1, 30000, 44100.0), 44100.0);

    auto app = shellkit::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    shell.newSession ("Concurrency");
    ASSERT_TRUE (shell.saveSession (app->paramStateXml()));

    NullAudioDevice device (*app, home.dir());
    ASSERT_TRUE (device.isOpen());
    ASSERT_TRUE (device.blocksAfter (10));

    // Even rounds import the 2-channel 48 kHz file and odd rounds the mono 44.1 kHz one, so the
    // file rate changes every round; looping is off only in rounds 0 and 3.
    for (int round = 0; round < 6; ++round)
    {
        ASSERT_EQ (kd::importAudio (*app, shell, round % 2 == 0 ? a : b, {}).outcome, kd::ImportResult::Outcome::imported);
        shell.looping = round % 3 != 0;
        shell.play (true);
        for (int k = 0; k < 20; ++k)
        {
            shell.seek (0.01 * k);
            // The trim window grows with k, from 0 to 0.3 at k = 0 up to 0.038 to 0.49 at k = 19.
            shell.setTrim (0.002 * k, 0.3 + 0.01 * k);
            ASSERT_TRUE (device.blocksAfter (2));
        }
        // The suspend covers only the clear and ends with the round, before the next import.
        const kd::ScopedSuspend suspended (*app);
        shell.clearFile();
    }
    ASSERT_TRUE (device.blocksAfter (5));
    EXPECT_FALSE (app->isSuspended());
    folder.deleteRecursively();
}
