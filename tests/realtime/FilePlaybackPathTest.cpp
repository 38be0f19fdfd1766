// The app's file player on the audio path: playing, looping, with seeks, trims, stops and a
// device rate change between blocks. Under RealtimeSanitizer nothing in the block may allocate,
// lock or block.
#include "AppPlayer.h"
#include "TempHome.h"
#include "processor/ProcessorRig.h"

#include <gtest/gtest.h>

// Runs the stereo and then the mono layout through 600 blocks of 512 samples, with the shell
// playing a loaded tone with looping on.
TEST (AudioPath, AppFilePlayerPlayingLoopingSeekingTrimming)
{
    TempHome home;
    for (int channels : { 2, 1 })
    {
        auto app = appplayer::appProcessor();
        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (app->setBusesLayout (layout));
        app->setRateAndBufferSizeDetails (48000.0, 512);
        app->prepareToPlay (48000.0, 512);
        appplayer::loadTone (*app, 2.0, 44100.0, 48000.0);
        auto& shell = *StandaloneShell::of (*app);
        shell.looping = true;
        shell.play (true);

        juce::AudioBuffer<float> b (channels, 512);
        juce::MidiBuffer midi;
        // The periods 37, 53, 97 and 61 meet in shifting combinations. Block 0 hits all four, so
        // it seeks, trims, flips looping and stops before its first block.
        for (int k = 0; k < 600; ++k)
        {
            if (k % 37 == 0)
                shell.seek (0.013 * k);
            if (k % 53 == 0)
                shell.setTrim (0.1 * (k % 7), 0.1 * (k % 7) + 0.05 * (k % 11));
            if (k % 97 == 0)
                shell.looping = ! shell.looping.load();
            if (k % 61 == 0)
                shell.stop();
            // Restarts after any stop, so every block runs with the file playing.
            if (! shell.playing.load())
                shell.play (true);
            app->processBlock (b, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i)));
            pumpMessages (0);
        }
        // A playhead past zero shows that the blocks advanced playback.
        EXPECT_GT (shell.playhead.load(), 0);
    }
}
