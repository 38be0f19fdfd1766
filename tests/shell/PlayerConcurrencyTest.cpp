#include "AudioFiles.h"
#include "ShellTestKit.h"

#include "processor/ProcessorRig.h"
#include "shell/AudioImport.h"
#include "shell/ScopedSuspend.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The framework's own player on the ALSA null device (unpaced) plays the app's processor while
// this thread imports, clears, seeks and trims.
TEST (PlayerConcurrency, ImportsClearsSeeksAndTrimsWhilePlaying)
{
    auto& home = shellkit::home();
    home.dir().getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n");
    const auto folder = home.dir().getChildFile ("concurrency");
    folder.createDirectory();
    const auto a = audiofiles::wav (folder.getChildFile ("a.wav"), audiofiles::tones (2, 48000, 48000.0), 48000.0);
    const auto b = audiofiles::wav (folder.getChildFile ("b.wav"), audiofiles::tones (1, 30000, 44100.0), 44100.0);

    auto app = shellkit::appProcessor();
    auto& shell = *StandaloneShell::of (*app);
    shell.newSession ("Concurrency");
    ASSERT_TRUE (shell.saveSession (app->paramStateXml()));

    juce::AudioDeviceManager devices;
    devices.setCurrentAudioDeviceType ("ALSA", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = "default";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    ASSERT_TRUE (devices.initialise (2, 2, nullptr, false, {}, &setup).isEmpty());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    juce::AudioProcessorPlayer player;
    player.setProcessor (app.get());
    devices.addAudioCallback (&player);
    const auto blocksAfter = [&] (std::uint64_t n)
    {
        const auto target = app->blockCounter.load() + n;
        return pumpUntil ([&] { return app->blockCounter.load() >= target; }, 20000);
    };
    ASSERT_TRUE (blocksAfter (10));

    for (int round = 0; round < 6; ++round)
    {
        ASSERT_EQ (kd::importAudio (*app, shell, round % 2 == 0 ? a : b, {}).outcome, kd::ImportResult::Outcome::imported);
        shell.looping = round % 3 != 0;
        shell.play (true);
        for (int k = 0; k < 20; ++k)
        {
            shell.seek (0.01 * k);
            shell.setTrim (0.002 * k, 0.3 + 0.01 * k);
            ASSERT_TRUE (blocksAfter (2));
        }
        const kd::ScopedSuspend suspended (*app);
        shell.clearFile();
    }
    ASSERT_TRUE (blocksAfter (5));
    EXPECT_FALSE (app->isSuspended());

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
    folder.deleteRecursively();
}
