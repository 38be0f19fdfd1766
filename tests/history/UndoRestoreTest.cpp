#include "HistoryRig.h"
#include "processor/ProcessorRig.h"
#include "TempHome.h"

#include "editor/history/RigSnapshot.h"

#include <gtest/gtest.h>

namespace
{
// Audio blocks with the message thread's turn after each, as in a running host; with its editor
// open, an editor tick after each too.
void runLive (ProcessorRig& rig, double seconds, HistoryRig* editor = nullptr, int block = 512)
{
    const int blocks = (int) (seconds * rig.sampleRate / block);
    for (int b = 0; b < blocks; ++b)
    {
        rig.run (block, block);
        pumpMessages (0);
        if (editor != nullptr)
            editor->events.tick (false);
    }
}
} // namespace

// An undo sets only what differs, the host's way: no gesture, and no detour through the defaults.
TEST (UndoRestore, SetsOnlyTheValuesThatDiffer)
{
    TempHome home;
    ChainProcessor processor;
    auto& drive = *processor.apvts.getParameter ("drive");
    auto& mix = *processor.apvts.getParameter ("mix");
    auto& park = *processor.apvts.getParameter ("park");
    auto snapshot = kd::rigSnapshotOf (processor);
    snapshot["drive"] = 0.8f;
    snapshot["mix"] = std::nextafter (mix.getValue(), 1.0f); // approximately equal: left alone
    drive.setValueNotifyingHost (0.2f);
    Recorder driveHost (drive), mixHost (mix), parkHost (park);

    processor.applyNormalisedValues (snapshot, {});
    EXPECT_EQ (drive.getValue(), 0.8f);
    EXPECT_EQ (driveHost.changes, 1);
    EXPECT_EQ (driveHost.begins, 0);
    EXPECT_EQ (mixHost.changes, 0);
    EXPECT_EQ (parkHost.changes, 0);
}

// Undo back to 100 % and redo into vari-speed restore the rig; they are not a hand on VARI-SPEED.
// Without the restoring mark, the undo sets off an automatic ZERO CHASE that moves the park just
// restored, and the redo fades DEPTH and MIX.
TEST (UndoRestore, UndoAndRedoAcrossVariSpeedSetOffNoAutomaticAction)
{
    TempHome home;
    ProcessorRig rig (2, 8000.0);
    runLive (rig, 1.0);
    HistoryRig editor (rig.processor); // the first step, at 100 %
    const float parkAtHundred = rig.value ("park");

    editor.set ("vspd", 85.0f); // by hand: DEPTH and MIX fade out, as they should
    ASSERT_TRUE (pumpUntil ([&] { return rig.value ("lfoDepth") <= 0.0f && rig.value ("mix") >= 1.0f; }));
    runLive (rig, 3.0);
    editor.set ("mix", 0.5f);
    editor.set ("lfoDepth", 3.0f);
    editor.events.historyRecord ({}, {}); // the second, at 85 %
    ASSERT_EQ (editor.events.entries().size(), 2);
    ASSERT_EQ (rig.processor.readouts.autoChaseCount.load(), 0);

    editor.events.onRigUndo();
    ASSERT_NEAR (rig.value ("vspd"), 100.0f, 1e-3f);
    runLive (rig, 4.0, &editor);
    pumpMessages (400);
    EXPECT_EQ (rig.processor.readouts.autoChaseCount.load(), 0);
    EXPECT_EQ (rig.value ("park"), parkAtHundred);
    EXPECT_EQ (editor.events.entries().size(), 2);
    EXPECT_EQ (editor.events.entries().currentIndex(), 0);

    editor.events.onRigRedo();
    ASSERT_NEAR (rig.value ("vspd"), 85.0f, 1e-3f);
    runLive (rig, 1.0, &editor);
    pumpMessages (400);
    EXPECT_NEAR (rig.value ("lfoDepth"), 3.0f, 1e-3f);
    EXPECT_NEAR (rig.value ("mix"), 0.5f, 1e-3f);
    EXPECT_EQ (editor.events.entries().currentIndex(), 1);
    EXPECT_FALSE (editor.events.canRedo());
}
