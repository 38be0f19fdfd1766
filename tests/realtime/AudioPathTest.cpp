// The audio path through everything a session can throw at it. Built with RealtimeSanitizer,
// the processor's block functions are real-time sections: an allocation, a lock or a blocking
// call anywhere under them ends the run with a report. Built without it, the same blocks still
// have to play.
#include "processor/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Plays `seconds` of audio in blocks of `block`, calling `between` before each block with the
// block's index; the message thread gets its turn after each block.
template <typename Between>
void play (ProcessorRig& rig, double seconds, int block, Between&& between)
{
    const int channels = rig.processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> b (channels, block);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    const int blocks = (int) (seconds * rig.sampleRate / block);
    for (int k = 0; k < blocks; ++k)
    {
        midi.clear();
        between (k, midi);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < block; ++i)
                b.setSample (ch, i, ProcessorRig::inputAt (rig.position + i, ch));
        rig.processor.processBlock (b, midi);
        rig.position += block;
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (ch, i)));
        pumpMessages (0);
    }
}

void steady (ProcessorRig& rig, double seconds) { play (rig, seconds, 512, [] (int, juce::MidiBuffer&) {}); }
} // namespace

TEST (AudioPath, SteadyBlocks)
{
    ProcessorRig rig;
    steady (rig, 1.0);
    steady (rig, 1000.0 * 512.0 / 48000.0);
}

// Host automation every 32 samples on the controls a player rides, and the switches that
// re-time the machine (tape speed, LIVE, TC SOURCE, EQ, stock).
TEST (AudioPath, AutomationEvery32Samples)
{
    for (int channels : { 2, 1 })
    {
        ProcessorRig rig (channels);
        steady (rig, 0.5);
        play (rig, 3.0, 32, [&] (int k, juce::MidiBuffer&) {
            const float t = (float) k / 1500.0f;
            rig.set ("sweep", std::sin (6.0f * t));
            rig.set ("park", 50.0f + 40.0f * t);
            rig.set ("mix", 0.5f + 0.4f * std::sin (3.0f * t));
            rig.set ("lfoDepth", 5.0f * t);
            rig.set ("drive", 1.0f + t);
            rig.set ("offset", 20.0f * std::sin (t));
            rig.set ("thumb", 0.5f + 0.5f * std::sin (9.0f * t));
            if (k % 500 == 0)
            {
                rig.set ("ips", (float) ((k / 500) % 3));
                rig.set ("live", (float) ((k / 1000) % 2));
                rig.set ("tcsrc", (float) ((k / 500) % 3));
                rig.set ("eqCurve", (float) ((k / 700) % 2));
                rig.set ("stock", (float) ((k / 500) % 4));
            }
        });
    }
}

TEST (AudioPath, MidiThumbAndLearnedController)
{
    ProcessorRig rig;
    rig.processor.requests.learnArmed = true;
    play (rig, 2.0, 256, [] (int k, juce::MidiBuffer& midi) {
        if (k % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) (1 + k % 127)), 3);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, k % 128), 10);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, k % 128), 20);
        if (k % 20 == 10)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01, 1, 2, 3, 4, 5, 6, 7, 8 };
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 50);
    });
    EXPECT_EQ (rig.processor.learnedCC.load(), 7);
}

TEST (AudioPath, ReadyAndBypassToggles)
{
    ProcessorRig rig;
    steady (rig, 0.5);
    juce::AudioBuffer<float> b (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 200; ++k)
    {
        if (k % 25 == 0)
            rig.set ("ready", (float) ((k / 25) % 2));
        b.clear();
        if (k % 7 < 3)
            rig.processor.processBlockBypassed (b, midi);
        else
            rig.processor.processBlock (b, midi);
        pumpMessages (0);
    }
}

TEST (AudioPath, VariSpeedRunWithItsReel)
{
    ProcessorRig rig (2, 8000.0);
    steady (rig, 1.0);
    rig.set ("vspd", 85.0f);
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.engine (0).printStore().reel.load() != nullptr; }));
    steady (rig, 3.0);
    rig.set ("vspd", 100.0f);
    steady (rig, 15.0); // back home, chased, reels withdrawn and freed
    EXPECT_EQ (rig.processor.engine (0).printStore().reel.load(), nullptr);
    EXPECT_EQ (rig.processor.readouts.autoChaseCount.load(), 1);
}

TEST (AudioPath, HostPlayHeadWithJumps)
{
    ProcessorRig rig;
    HostPlayHead head;
    rig.processor.setPlayHead (&head);
    play (rig, 2.0, 512, [&] (int k, juce::MidiBuffer&) {
        head.seconds += 512.0 / 48000.0;
        if (k % 40 == 39)
            head.seconds += 2.0;
        head.playing = k % 100 < 90;
    });
    rig.processor.setPlayHead (nullptr);
}

TEST (AudioPath, PoisonedBlockStartsTheMachineAfresh)
{
    ProcessorRig rig;
    steady (rig, 0.5);
    rig.processor.apvts.getRawParameterValue ("mix")->store (std::numeric_limits<float>::quiet_NaN());
    steady (rig, 0.05);
    rig.processor.apvts.getRawParameterValue ("mix")->store (0.5f);
    steady (rig, 0.5);
}
