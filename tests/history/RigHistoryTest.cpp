#include "editor/history/ChangeSignature.h"
#include "editor/history/RigHistory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const kd::ParameterNameOf noNames = [] (const juce::String&) { return juce::String(); };

kd::RigSnapshot rigWith (float park, float offset = 0.5f, float drive = 0.5f)
{
    return { { "drive", drive }, { "offset", offset }, { "park", park } };
}

// A history of one entry, `start`.
kd::RigHistory historyOf (const kd::RigSnapshot& start)
{
    kd::RigHistory history;
    history.reset (start, "* Default");
    return history;
}

int ticksUntilRecorded (kd::RigHistory& history, const kd::RigSnapshot& live, int most)
{
    for (int tick = 1; tick <= most; ++tick)
        if (history.settleTick (live))
            return tick;
    return 0;
}
} // namespace

TEST (ChangeSignature, SumsOneWordPerEntry)
{
    EXPECT_EQ (kd::changeSignature ({}), 0u);
    // Worked out by hand from the id's text hash, the value's bits, the seed and the multiplier.
    EXPECT_EQ (kd::changeSignature ({ { "a", 0.5f } }), 0x9babecbe815b0532ull);
    EXPECT_EQ (kd::changeSignature ({ { "park", 0.25f }, { "vspd", 1.0f } }), 0x5ff54caa50b7c7f3ull);
}

TEST (ChangeSignature, SeesTheSmallestMove)
{
    const auto rig = rigWith (0.25f);
    auto moved = rig;
    moved["park"] = std::nextafter (0.25f, 1.0f);
    EXPECT_NE (kd::changeSignature (rig), kd::changeSignature (moved));
    EXPECT_EQ (kd::changeSignature (rig), kd::changeSignature (rigWith (0.25f)));

    // The same value under another id is another rig.
    EXPECT_NE (kd::changeSignature ({ { "mix", 0.5f } }), kd::changeSignature ({ { "wow", 0.5f } }));
}

TEST (RigHistory, HoldsTheLast101StatesAndUndoStopsAtTheOldest)
{
    auto history = historyOf (rigWith (0.0f));
    for (int step = 1; step <= 100; ++step)
        ASSERT_TRUE (history.record (rigWith (step / 1000.0f), {}, {}, noNames));
    EXPECT_EQ (history.size(), 101);
    EXPECT_EQ (history.currentIndex(), 100);

    // The 102nd state drops the reset entry.
    ASSERT_TRUE (history.record (rigWith (0.5f), {}, {}, noNames));
    EXPECT_EQ (history.size(), 101);
    EXPECT_EQ (history.currentIndex(), 100);

    int undos = 0;
    while (history.stepBack())
        ++undos;
    EXPECT_EQ (undos, 100);
    EXPECT_EQ (history.current().at ("park"), 0.001f) << "the oldest kept is the first step";
    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.undoLabel(), "");
    EXPECT_EQ (history.redoLabel(), "park");
}

TEST (RigHistory, RecordingAfterUndosDropsTheRedoSteps)
{
    auto history = historyOf (rigWith (0.0f));
    history.record (rigWith (0.1f), "one", {}, noNames);
    history.record (rigWith (0.2f), "two", {}, noNames);
    history.record (rigWith (0.3f), "three", {}, noNames);
    ASSERT_TRUE (history.stepBack());
    ASSERT_TRUE (history.stepBack());
    EXPECT_EQ (history.redoLabel(), "two");

    history.record (rigWith (0.7f), "other", {}, noNames);
    EXPECT_EQ (history.size(), 3);
    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.stepForward());
    EXPECT_EQ (history.undoLabel(), "other");
    ASSERT_TRUE (history.stepBack());
    EXPECT_EQ (history.undoLabel(), "one");
}

TEST (RigHistory, AnEqualStepOnlyNamesTheBase)
{
    auto history = historyOf (rigWith (0.25f));
    EXPECT_FALSE (history.record (rigWith (0.25f), "Preset: Default", "* Default", noNames));
    EXPECT_EQ (history.size(), 1);
    EXPECT_EQ (history.currentBaseName(), "* Default");

    EXPECT_FALSE (history.record (rigWith (0.25f), "Preset: ENV", "* ENV", noNames));
    EXPECT_EQ (history.currentBaseName(), "* ENV");
    EXPECT_FALSE (history.canUndo());
}

TEST (RigHistory, LabelsSayWhatMoved)
{
    const kd::ParameterNameOf names = [] (const juce::String& id) { return id == "drive" ? juce::String ("Drive") : juce::String(); };
    const kd::RigSnapshot rig = rigWith (0.25f);
    auto without = rig;
    without.erase ("offset");
    auto withExtra = rig;
    withExtra["mystery"] = 1.0f;

    struct Case
    {
        const char* what;
        kd::RigSnapshot to;
        const char* label;
    } cases[] = {
        { "nothing", rig, "" },
        { "a named control", rigWith (0.25f, 0.5f, 0.75f), "Drive" },
        { "a control without a name", rigWith (0.3f), "park" },
        { "two controls", rigWith (0.3f, 0.6f), "2 controls" },
        { "three controls", rigWith (0.3f, 0.6f, 0.7f), "3 controls" },
        { "an id that went", without, "offset" },
        { "an id that came", withExtra, "mystery" },
        { "the smallest move", rigWith (std::nextafter (0.25f, 1.0f)), "park" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kd::changeLabel (rig, c.to, names), c.label) << c.what;

    // A step made with an empty label gets the derived one; a given label wins.
    auto history = historyOf (rig);
    history.record (rigWith (0.25f, 0.5f, 0.75f), {}, {}, names);
    history.record (rigWith (0.3f, 0.5f, 0.75f), "Paste", {}, names);
    EXPECT_EQ (history.undoLabel(), "Paste");
    history.stepBack();
    EXPECT_EQ (history.undoLabel(), "Drive");
}

// The timer's auto-recorder: a change becomes a step once it has held still for 12 ticks.
TEST (RigHistory, AChangeBecomesAStepAfter12StillTicks)
{
    auto history = historyOf (rigWith (0.25f));
    EXPECT_EQ (ticksUntilRecorded (history, rigWith (0.25f), 40), 0) << "no change, no step";

    EXPECT_EQ (ticksUntilRecorded (history, rigWith (0.5f), 11), 0);
    EXPECT_TRUE (history.settleTick (rigWith (0.5f))) << "the 12th tick";

    // A drag that is still moving never settles, however long it lasts.
    auto dragged = historyOf (rigWith (0.25f));
    for (int tick = 0; tick < 200; ++tick)
        ASSERT_FALSE (dragged.settleTick (rigWith (0.25f + tick / 1000.0f))) << tick;

    // Moving back to the recorded rig before it settles starts the count again.
    auto back = historyOf (rigWith (0.25f));
    EXPECT_EQ (ticksUntilRecorded (back, rigWith (0.5f), 10), 0);
    EXPECT_FALSE (back.settleTick (rigWith (0.25f)));
    EXPECT_EQ (ticksUntilRecorded (back, rigWith (0.5f), 12), 12);
}

TEST (RigHistory, ARecordedStepIsTheNewStillPoint)
{
    auto history = historyOf (rigWith (0.25f));
    ASSERT_EQ (ticksUntilRecorded (history, rigWith (0.5f), 12), 12);
    history.record (rigWith (0.5f), {}, {}, noNames);
    EXPECT_EQ (ticksUntilRecorded (history, rigWith (0.5f), 40), 0);
    EXPECT_EQ (history.size(), 2);
}

// Machine moves of "park" and "offset" after a null command, an undo or an automatic ZERO CHASE
// fold into the current entry while they keep coming, and for 30 ticks after.
TEST (RigHistory, TheFoldWindowFoldsParkAndOffsetMoves)
{
    auto history = historyOf (rigWith (0.25f));
    history.openFoldWindow (rigWith (0.3f, 0.6f));
    EXPECT_EQ (history.current(), rigWith (0.3f, 0.6f));
    EXPECT_EQ (history.size(), 1);

    // The servo rides park along for 50 ticks: every move is folded and the window stays open.
    for (int tick = 1; tick <= 50; ++tick)
    {
        const auto live = rigWith (0.3f + tick / 1000.0f, 0.6f);
        history.foldTick (live, false);
        ASSERT_FALSE (history.settleTick (live)) << tick;
        ASSERT_EQ (history.foldTicksLeft(), 30) << tick;
    }
    const auto still = rigWith (0.3f + 50 / 1000.0f, 0.6f);
    EXPECT_EQ (history.current(), still);

    // Still for 30 ticks, the window closes; a later move of park is the user's and is recorded.
    // A move too small to count (one step of the float) is still.
    for (int tick = 0; tick < 30; ++tick)
        history.foldTick (rigWith (std::nextafter (still.at ("park"), 1.0f), 0.6f), false);
    EXPECT_EQ (history.foldTicksLeft(), 0);
    const auto byHand = rigWith (0.45f, 0.6f);
    history.foldTick (byHand, false);
    EXPECT_EQ (ticksUntilRecorded (history, byHand, 12), 12);
    EXPECT_EQ (history.current(), still);
}

TEST (RigHistory, AHandOnParkOrOffsetClosesTheFoldWindow)
{
    auto history = historyOf (rigWith (0.25f));
    history.openFoldWindow (rigWith (0.25f));
    const auto dragged = rigWith (0.4f);
    history.foldTick (dragged, true);
    EXPECT_EQ (history.foldTicksLeft(), 0);
    EXPECT_EQ (history.current(), rigWith (0.25f)) << "the hand's move is not folded";
    EXPECT_EQ (ticksUntilRecorded (history, dragged, 12), 12);
}

TEST (RigHistory, TheFoldWindowLeavesOtherControlsToTheRecorder)
{
    auto history = historyOf (rigWith (0.25f));
    history.openFoldWindow (rigWith (0.25f));
    const auto moved = rigWith (0.25f, 0.5f, 0.9f);
    for (int tick = 0; tick < 11; ++tick)
    {
        history.foldTick (moved, false);
        ASSERT_FALSE (history.settleTick (moved));
    }
    history.foldTick (moved, false);
    EXPECT_TRUE (history.settleTick (moved));
    EXPECT_EQ (history.foldTicksLeft(), 30 - 12);
}

TEST (RigHistory, AppliedEntryHoldsWhatWasReachedAndOpensTheFoldWindow)
{
    auto history = historyOf (rigWith (0.25f));
    history.record (rigWith (0.5f), {}, {}, noNames);
    ASSERT_TRUE (history.stepBack());
    history.applied (rigWith (0.2500001f));
    EXPECT_EQ (history.current(), rigWith (0.2500001f));
    EXPECT_EQ (history.foldTicksLeft(), 30);
    EXPECT_EQ (ticksUntilRecorded (history, rigWith (0.2500001f), 40), 0);
    EXPECT_TRUE (history.canRedo());
}
