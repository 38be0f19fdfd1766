/*
 * Checks that the standalone app's processor, playing a one-second loaded tone, makes no heap
 * allocation over 1000 blocks while seeks, trim changes and loop toggles come in between blocks.
 * The warm-up blocks and the message pump run before the counter exists, so setup allocations are
 * not counted.
 */
#include "AllocationCounter.h"
#include "AppPlayer.h"
#include "ProcessorRig.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// The app's player plays, loops, seeks and trims without one allocation on the audio thread.
TEST (BlockAllocation, AppFilePlayerAllocatesNothing)
{
    TempHome home;
    auto app = appplayer::appProcessor();
    app->setRateAndBufferSizeDetails (48000.0, 512);
    app->prepareToPlay (48000.0, 512);
    appplayer::loadTone (*app, 1.0, 48000.0, 48000.0);
    auto& shell = *StandaloneShell::of (*app);
    shell.looping = true;
    shell.play (true);

    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 100; ++k)
        app->processBlock (b, midi);
    pumpMessages (20);

    AllocationCounter counter;
    for (int k = 0; k < 1000; ++k)
    {
        // The strides 37, 53 and 101 rarely fall on the same block. For example, k = 37 seeks to
        // 0.407, and k = 53 trims to 0.3 to 0.6.
        if (k % 37 == 0)
            shell.seek (0.011 * (k % 90));
        if (k % 53 == 0)
            shell.setTrim (0.1 * (k % 5), 0.1 * (k % 5) + 0.3);
        if (k % 101 == 0)
            shell.looping = ! shell.looping.load();
        // Restarts playback if it has stopped, so the blocks keep going through the playing path.
        if (! shell.playing.load())
            shell.play (true);
        app->processBlock (b, midi);
    }
    EXPECT_EQ (counter.count(), 0u);
}
