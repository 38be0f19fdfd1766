/*
 * Tests RigHistoryEvents as the editor drives it through HistoryRig's ticks and parameter sets.
 * They cover which controls a snapshot holds, that momentary controls never make a step, and how
 * automatic steps are labelled. They also check that kdHistory is sent only when the undo and redo
 * state changes, and that undo and redo set values without gestures while restoring each step's
 * preset base. The last tests cover how the fold window treats machine moves and hand moves of
 * park.
 */
#include "HistoryRig.h"
#include "processor/ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
class RigHistoryEventsTest : public HistoryTest
{
protected:
    // This reads the undo label from the last kdHistory payload, or gives "?" if none was sent or
    // the property is missing.
    juce::String undoLabel() const { return editor.last ("kdHistory").getProperty ("undoLabel", "?").toString(); }
};
} // namespace

TEST_F (RigHistoryEventsTest, SnapshotsHoldThe43PlayableControls)
{
    const auto snapshot = editor.events.rigSnapshot();
    EXPECT_EQ (snapshot.size(), 43u);
    // The momentary controls are left out of a snapshot, while the latched and setting controls
    // listed next are kept.
    for (const char* left : { "power", "ready", "rpt", "thumb", "thumbhard", "tstop", "chase" })
        EXPECT_FALSE (snapshot.contains (left)) << left;
    for (const char* kept : { "live", "autochase", "autozero", "sweep", "vspd", "parka", "parkb" })
        EXPECT_TRUE (snapshot.contains (kept)) << kept;
}

TEST_F (RigHistoryEventsTest, MomentaryControlsNeverMakeAStep)
{
    for (const char* id : { "power", "ready", "rpt", "thumb", "thumbhard", "tstop", "chase" })
    {
        auto* p = processor.apvts.getParameter (id);
        // Each control is flipped to the opposite end from its current normalised value, so the
        // move is always a real change.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
        // Forty ticks are well past the 12 still ticks that would settle a recorded control.
        editor.ticks (40);
        EXPECT_EQ (history().size(), 1) << id;
    }
    EXPECT_EQ (editor.count ("kdHistory"), 1) << "only the reset's";
}

TEST_F (RigHistoryEventsTest, LabelsNameOneControlOrCountThem)
{
    editor.set ("autozero", 0.0f);
    editor.settle();
    EXPECT_EQ (undoLabel(), "Auto-Zero Flange on VARI") << "the display name cut to 24 characters";

    editor.set ("drive", 2.0f);
    editor.settle();
    EXPECT_EQ (undoLabel(), "Drive");

    // Three controls moved before one settle make a single step, labelled by count. The size is 4:
    // the reset entry plus the three steps in this test.
    editor.set ("drive", 1.5f);
    editor.set ("mix", 0.2f);
    editor.set ("wow", 0.3f);
    editor.settle();
    EXPECT_EQ (undoLabel(), "3 controls");
    EXPECT_EQ (history().size(), 4);
}

TEST_F (RigHistoryEventsTest, HistoryIsSentOnlyWhenItChanges)
{
    // The one send so far is the constructor's historyReset.
    ASSERT_EQ (editor.count ("kdHistory"), 1);
    const auto first = editor.last ("kdHistory");
    EXPECT_FALSE ((bool) first["undo"]);
    EXPECT_FALSE ((bool) first["redo"]);
    EXPECT_EQ (first["undoLabel"].toString(), "");
    EXPECT_EQ (first["redoLabel"].toString(), "");

    editor.set ("drive", 2.0f);
    // One tick short of the 12 still ticks sends nothing; the twelfth records the step and sends.
    editor.ticks (11);
    EXPECT_EQ (editor.count ("kdHistory"), 1) << "11 still ticks are not yet a step";
    editor.ticks (1);
    ASSERT_EQ (editor.count ("kdHistory"), 2);
    editor.ticks (60);
    EXPECT_EQ (editor.count ("kdHistory"), 2);

    editor.events.onRigUndo();
    ASSERT_EQ (editor.count ("kdHistory"), 3);
    const auto undone = editor.last ("kdHistory");
    EXPECT_FALSE ((bool) undone["undo"]);
    EXPECT_TRUE ((bool) undone["redo"]);
    EXPECT_EQ (undone["redoLabel"].toString(), "Drive");
    editor.ticks (60);

    // Back and forth to the same state: two sends.
    editor.events.onRigRedo();
    // Redo and then undo each change what was last sent, so they add two sends: 3 + 2 = 5.
    editor.events.onRigUndo();
    EXPECT_EQ (editor.count ("kdHistory"), 5);

    // Nothing to undo, nothing to send.
    editor.events.onRigUndo();
    // At the oldest entry, undo changes nothing, so nothing is sent.
    EXPECT_EQ (editor.count ("kdHistory"), 5);

    // The handshake forgets what was sent, so a new page always hears it.
    editor.events.forgetPushedHistory();
    // Once the record of the last send is cleared, an unchanged history is sent again. The sent
    // size shows that every message so far was kdHistory.
    editor.events.pushHistory();
    EXPECT_EQ (editor.count ("kdHistory"), 6);
    EXPECT_EQ (editor.sent.size(), 6u);
}

TEST_F (RigHistoryEventsTest, UndoAndRedoRestoreTheRigWithoutGestures)
{
    const float driveBefore = editor.real ("drive");
    editor.set ("drive", 2.0f);
    editor.settle();
    auto& drive = *processor.apvts.getParameter ("drive");
    // From here on, the Recorder counts the value changes and gesture begins that the host sees on
    // drive.
    Recorder host (drive);
    const int pushes = editor.rigPushes;

    editor.events.onRigUndo();
    EXPECT_EQ (editor.real ("drive"), driveBefore);
    editor.events.onRigRedo();
    EXPECT_NEAR (editor.real ("drive"), 2.0f, 1e-5f);
    EXPECT_EQ (host.changes, 2);
    EXPECT_EQ (host.begins, 0);
    // Each undo and each redo adds one rig push.
    EXPECT_EQ (editor.rigPushes, pushes + 2) << "kdInit and kdBase after each";
    editor.ticks (60);
    EXPECT_EQ (history().size(), 2) << "an undo or redo is no step of its own";

    // At either end nothing happens.
    editor.events.onRigRedo();
    // Redo at the newest entry does nothing, so no push is added.
    EXPECT_EQ (editor.rigPushes, pushes + 2);
}

// An automatic step carries no base name: undo to it gives the layout defaults as the base. A
// preset's step restores that preset as the base.
TEST_F (RigHistoryEventsTest, UndoRestoresEachStepsPresetBase)
{
    ASSERT_TRUE (processor.loadPreset ("* ENV"));
    // Recording with the base name makes this step restore "* ENV" as the base. The entries are
    // now the reset, ENV, and then the drive step.
    editor.events.historyRecord ("Preset: ENV", processor.presetBaseCopy().name);
    EXPECT_EQ (undoLabel(), "Preset: ENV");
    const auto envBase = processor.presetBaseCopy().values;

    editor.set ("drive", 2.0f);
    editor.settle();
    ASSERT_EQ (history().size(), 3);

    editor.events.onRigUndo();
    EXPECT_EQ (processor.presetBaseCopy().name, "* ENV");
    EXPECT_EQ (processor.presetBaseCopy().values, envBase);

    editor.events.onRigRedo();
    // The drive step is automatic, so redo to it leaves an unnamed base whose values are each
    // parameter's default real value.
    EXPECT_EQ (processor.presetBaseCopy().name, "");
    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        EXPECT_EQ (processor.presetBaseCopy().values.at (ranged.paramID), ranged.convertFrom0to1 (ranged.getDefaultValue())) << ranged.paramID;
    }

    // Back to the first entry: the base the editor opened with.
    editor.events.onRigUndo();
    editor.events.onRigUndo();
    EXPECT_EQ (processor.presetBaseCopy().name, "* Default");
}

TEST_F (RigHistoryEventsTest, ReloadingTheLoadedPresetOnlyRenamesTheBase)
{
    // Loading the rig the history already holds only names the base, so the history keeps one
    // entry and sends nothing.
    ASSERT_TRUE (processor.loadPreset ("* Default"));
    editor.events.historyRecord ("Preset: Default", processor.presetBaseCopy().name);
    EXPECT_EQ (history().size(), 1);
    EXPECT_EQ (editor.count ("kdHistory"), 1);

    // Renaming the current entry's base is what undo later restores.
    editor.events.setCurrentBaseName ("My Rig");
    editor.set ("drive", 2.0f);
    editor.settle();
    editor.events.onRigUndo();
    EXPECT_EQ (processor.presetBaseCopy().name, "My Rig");
}

// KELDRA and ZERO CHASE move park by machine: the move joins the current entry, not a step.
TEST_F (RigHistoryEventsTest, NullCommandsFoldIntoTheCurrentEntry)
{
    // With nullParkMs at 240, nullpoint moves park to 240 by machine. Opening the fold window
    // afterwards makes that move part of the current entry.
    processor.readouts.nullParkMs = 240.0;
    processor.nullpoint (false);
    ASSERT_NEAR (editor.real ("park"), 240.0f, 0.01f);
    editor.events.openFoldWindow();
    editor.ticks (60);
    EXPECT_EQ (history().size(), 1);
    EXPECT_EQ (history().current(), editor.events.rigSnapshot());
}

TEST_F (RigHistoryEventsTest, AHandOnParkDuringTheFoldWindowIsRecorded)
{
    editor.events.openFoldWindow();
    editor.set ("park", 300.0f);
    // A tick with a gesture open counts as a hand on the control, which closes the fold window.
    // The 12 still ticks that follow then record park's move as its own step.
    editor.events.tick (true);
    editor.ticks (12);
    EXPECT_EQ (history().size(), 2);
    EXPECT_EQ (undoLabel(), "Delay");
}
