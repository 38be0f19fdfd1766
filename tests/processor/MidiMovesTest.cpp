/*
 * Checks how incoming MIDI becomes host-visible moves of the processor's "thumb" and "sweep"
 * parameters. Note velocity and channel pressure set the thumb, and an armed learn binds the next
 * controller number to the sweep. Each test builds a ProcessorRig, attaches a Recorder to one
 * parameter and feeds blocks through processBlock. pumpMessages then lets the message thread turn
 * each block's result into a move. The Recorder's begin and end counts show how many host gestures
 * each sequence opened, and that all of them were closed.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
// One block carrying one MIDI message, then the message thread's turn.
void play (ProcessorRig& rig, const juce::MidiMessage& message)
{
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    juce::MidiBuffer midi;
    // Sample offset 10 lies inside the 256-sample block. The value reaches the parameter only
    // after pumpMessages gives the message thread its turn, so reading it straight after
    // processBlock would see the old value.
    midi.addEvent (message, 10);
    rig.processor.processBlock (b, midi);
    pumpMessages (20);
}
} // namespace

// Note velocity and channel pressure are the leader's thumb, each move one host gesture.
TEST (MidiMoves, NotesAndPressureMoveTheThumb)
{
    ProcessorRig rig;
    auto& thumb = *rig.processor.apvts.getParameter ("thumb");
    Recorder host (thumb);
    struct Step
    {
        juce::MidiMessage message;
        float thumb;
        const char* what;
    };
    // Only steps that change the value open a gesture: 64/127, 100/127, 0, 1 and 0 make five. The
    // unheld note's off and pressure with nothing held leave the thumb where it was and count for
    // nothing.
    const Step steps[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 64.0f / 127.0f, "note on" },
        { juce::MidiMessage::channelPressureChange (3, 100), 100.0f / 127.0f, "pressure, any channel" },
        { juce::MidiMessage::noteOff (1, 61), 100.0f / 127.0f, "another note's off" },
        { juce::MidiMessage::noteOff (1, 60), 0.0f, "the held note's off" },
        { juce::MidiMessage::channelPressureChange (1, 90), 0.0f, "pressure with no note held" },
        { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), 1.0f, "full velocity" },
        { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 0.0f, "velocity 0 is a note off" },
    };
    for (const auto& s : steps)
    {
        play (rig, s.message);
        EXPECT_NEAR (thumb.getValue(), s.thumb, 1e-6f) << s.what;
    }
    EXPECT_EQ (host.begins, 5);
    EXPECT_EQ (host.ends, 5);
    EXPECT_TRUE (host.balanced);
    EXPECT_FALSE (host.open);
}

// Armed, the first controller of any number becomes the learned one, and its own value is
// already the new MANUAL position.
TEST (MidiMoves, LearnedControllerMovesTheSweep)
{
    ProcessorRig rig;
    auto& sweep = *rig.processor.apvts.getParameter ("sweep");
    Recorder host (sweep);

    // Not armed yet, so controller 20 is ignored: nothing is learned and the sweep gets no change
    // at all.
    play (rig, juce::MidiMessage::controllerEvent (1, 20, 100));
    EXPECT_EQ (rig.processor.learnedCC.load(), -1);
    EXPECT_EQ (host.changes, 0);

    rig.processor.requests.learnArmed = true;
    // The arming flag is cleared by this one event, and its value 64 already lands as normalised
    // 64/127 on the sweep.
    play (rig, juce::MidiMessage::controllerEvent (1, 20, 64));
    EXPECT_FALSE (rig.processor.requests.learnArmed.load());
    EXPECT_EQ (rig.processor.learnedCC.load(), 20);
    EXPECT_NEAR (sweep.getValue(), 64.0f / 127.0f, 1e-6f);

    play (rig, juce::MidiMessage::controllerEvent (1, 21, 0));
    EXPECT_NEAR (sweep.getValue(), 64.0f / 127.0f, 1e-6f);
    // Channel 16 still moves it, so only the controller number is matched; that is the second of
    // the two gestures.
    play (rig, juce::MidiMessage::controllerEvent (16, 20, 127));
    EXPECT_NEAR (sweep.getValue(), 1.0f, 1e-6f);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
    EXPECT_TRUE (host.balanced);
}

// Many events in one block make one move with the latest value.
TEST (MidiMoves, OneMovePerUpdate)
{
    ProcessorRig rig;
    auto& thumb = *rig.processor.apvts.getParameter ("thumb");
    Recorder host (thumb);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 20), 0);
    // Pressure values 1 to 49 at sample offsets 1 to 49 follow the note-on at 0, so the last
    // event, 49, is the value left.
    for (int i = 1; i < 50; ++i)
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, i), i);
    rig.processor.processBlock (b, midi);
    pumpMessages (20);
    EXPECT_EQ (host.begins, 1);
    EXPECT_NEAR (thumb.getValue(), 49.0f / 127.0f, 1e-6f);
}
