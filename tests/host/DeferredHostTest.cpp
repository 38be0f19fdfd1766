/*
 * Exercises plug-in work that only completes on the host's message loop. Each test alternates
 * audio blocks with HostedPlugin::runMessages, then checks parameter values, the log under a
 * temporary home, or host gestures. GestureCount stands in for a host that listens to one
 * parameter: it counts gesture begins and ends and flags any that arrive out of order.
 */
#include "HostedPlugin.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace
{
// Reads the whole log the plug-in writes under the temporary home. The result is an empty string
// while no file exists yet.
juce::String logOf (const TempHome& home) { return home.dir().getChildFile (".local/state/Ostrel/KELDRA.log").loadFileAsString(); }

struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override
    {
        const std::scoped_lock lock (mutex);
        if (starting)
        {
            // A begin while a gesture is open, or an end while none is open, sets nested for good.
            // So one unbalanced pair fails the test even if the counts end equal.
            nested = nested || open;
            open = true;
            ++begins;
        }
        else
        {
            nested = nested || ! open;
            open = false;
            ++ends;
        }
    }
    // Guards the counters, which the test reads at the end under the same lock.
    std::mutex mutex;
    int begins = 0, ends = 0;
    bool open = false, nested = false;
};
} // namespace

TEST (HostDeferred, VariSpeedAllocatesItsReelAndSaysSo)
{
    TempHome home;
    auto plugin = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, 48000.0, 512));
    HostedPlugin::parameter (*plugin, "Vari-Speed").setValueNotifyingHost (0.85f);
    HostedPlugin::play (*plugin, 0, 24000, 512);
    // Waits up to the default 30 s of message running for the event line. On failure the whole log
    // is printed.
    EXPECT_TRUE (HostedPlugin::runMessagesUntil ([&] { return logOf (home).contains ("EVENT  VARI-SPEED reel allocated - 33.3 min, 384 MB a channel"); }))
        << logOf (home);
}

// A project saved at VARI-SPEED 85 with MIX 50 % and DEPTH 3 comes back as it was saved: the
// restore is no hand on VARI-SPEED, so nothing fades DEPTH and MIX away.
TEST (HostDeferred, RestoredVariSpeedRigKeepsItsValues)
{
    TempHome home;
    juce::MemoryBlock chunk;
    {
        auto saved = HostedPlugin::get().create (48000.0, 512);
        ASSERT_NE (saved, nullptr);
        HostedPlugin::parameter (*saved, "Vari-Speed").setValueNotifyingHost (0.85f);
        HostedPlugin::parameter (*saved, "Mix").setValueNotifyingHost (0.5f);
        HostedPlugin::parameter (*saved, "Depth").setValueNotifyingHost (0.3f);
        HostedPlugin::runMessages (500); // its own fades, which the saved values must not carry
        HostedPlugin::parameter (*saved, "Mix").setValueNotifyingHost (0.5f);
        HostedPlugin::parameter (*saved, "Depth").setValueNotifyingHost (0.3f);
        saved->getStateInformation (chunk);
    }
    const auto fades = [&]
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (logOf (home)))
            n += line.contains ("DEPTH/MIX zeroed automatically") ? 1 : 0;
        return n;
    };
    // Counts the zeroing lines already logged, including any from the saved instance, so only
    // lines caused by the restore can fail the final comparison.
    const auto fadesBefore = fades();

    auto fresh = HostedPlugin::get().create (48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*fresh, 2, 48000.0, 512));
    // A tenth of a second plays before the restore, so the chunk reaches an instance that is
    // already running.
    HostedPlugin::play (*fresh, 0, 4800, 512);
    fresh->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // Pumps the message loop before each block of the next 96000 samples (two seconds at 48 kHz),
    // so deferred work interleaves with audio.
    HostedPlugin::play (*fresh, 4800, 96000, 512, [] (juce::int64) { HostedPlugin::runMessages (0); });
    HostedPlugin::runMessages (500);
    EXPECT_NEAR (HostedPlugin::parameter (*fresh, "Vari-Speed").getValue(), 0.85f, 1e-4f);
    EXPECT_NEAR (HostedPlugin::parameter (*fresh, "Mix").getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR (HostedPlugin::parameter (*fresh, "Depth").getValue(), 0.3f, 1e-4f);
    EXPECT_EQ (fades(), fadesBefore) << logOf (home);
}

// MIDI thumb moves reach the host as automation it can record: every move in its own gesture.
TEST (HostDeferred, MidiThumbGesturesAreBalanced)
{
    auto plugin = HostedPlugin::get().create (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (HostedPlugin::prepare (*plugin, 2, 48000.0, 256));
    auto& thumb = HostedPlugin::parameter (*plugin, "Thumb (Leader)");
    GestureCount host;
    thumb.addListener (&host);

    juce::AudioBuffer<float> b (2, 256);
    juce::MidiBuffer midi;
    for (int k = 0; k < 200; ++k)
    {
        midi.clear();
        // A note-on arrives at k = 0, 50, 100 and 150, with its note-off 40 blocks later. Between
        // them, channel pressure is sent every fifth block with value k % 128, so k = 135 sends 7.
        if (k % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0);
        else if (k % 50 == 40)
            midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
        else if (k % 5 == 0)
            midi.addEvent (juce::MidiMessage::channelPressureChange (1, k % 128), 0);
        b.clear();
        plugin->processBlock (b, midi);
        // Dispatches what the block queued before the next block runs.
        HostedPlugin::runMessages (0);
    }
    HostedPlugin::runMessages (200);
    EXPECT_TRUE (juce::approximatelyEqual (thumb.getValue(), 0.0f));
    thumb.removeListener (&host);
    const std::scoped_lock lock (host.mutex);
    EXPECT_GT (host.begins, 4);
    EXPECT_EQ (host.begins, host.ends);
    EXPECT_FALSE (host.open);
    EXPECT_FALSE (host.nested);
}
