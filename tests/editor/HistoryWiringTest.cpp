/*
 * Checks how the editor wires copy, paste, undo and redo page events through the fake clipboard
 * and the processor's history, and how its tick turns a settled parameter move into an undo step.
 * The tests call tick by hand, because timers fire only while a test pumps.
 */
#include "EditorRig.h"

#include "common/Version.h"

using namespace editorrig;

namespace
{
// Moves a parameter the way the host would, from outside the page, by converting a real value to
// 0..1.
void setReal (ChainProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float real (const ChainProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }


void ticks (Rig& rig, int n)
{
    for (int i = 0; i < n; ++i)
        rig.editor->tick();
}
} // namespace

TEST (HistoryWiring, CopyPasteUndoAndRedoGoThroughTheServicesAndAnswerThePage)
{
    Rig rig;
    rig.page ("kdReady");
    rig.page ("kdRigCopy");
    EXPECT_TRUE (rig.services->clipboard.contains ("<KELDRA-RIG version=\"" + juce::String (kd::kVersionText) + "\""));
    const float drive = real (*rig.processor, "drive");

    setReal (*rig.processor, "drive", drive + 1.0f);
    ticks (rig, 12); // the move settles into a step
    rig.sent.clear();
    rig.page ("kdRigPaste");
    EXPECT_FLOAT_EQ (real (*rig.processor, "drive"), drive);
    // A paste answers with kdInit, then kdBase, then kdHistory, with Paste as the step to undo.
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdInit", "kdBase", "kdHistory" }));
    EXPECT_TRUE (static_cast<bool> (rig.last ("kdHistory")["undo"]));
    EXPECT_EQ (rig.last ("kdHistory")["undoLabel"].toString(), "Paste");

    rig.sent.clear();
    rig.page ("kdRigUndo");
    EXPECT_FLOAT_EQ (real (*rig.processor, "drive"), drive + 1.0f);
    EXPECT_TRUE (rig.names().contains ("kdInit"));
    EXPECT_EQ (rig.last ("kdHistory")["redoLabel"].toString(), "Paste");

    rig.page ("kdRigRedo");
    EXPECT_FLOAT_EQ (real (*rig.processor, "drive"), drive);
    EXPECT_FALSE (static_cast<bool> (rig.last ("kdHistory")["redo"]));
}

TEST (HistoryWiring, ARefusedPasteTellsOnlyAReadyPage)
{
    Rig rig;
    rig.services->clipboard = "not a rig";
    rig.page ("kdRigPaste");
    // Before kdReady a refused paste stays silent; afterwards it sends kdRigPasteFail alone.
    EXPECT_TRUE (rig.sent.empty());

    rig.page ("kdReady");
    rig.sent.clear();
    rig.page ("kdRigPaste");
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdRigPasteFail" }));
}

TEST (HistoryWiring, TheTimerRecordsASettledMoveButFoldsTheNullCommands)
{
    Rig rig;
    rig.page ("kdReady");
    rig.page ("kdNullpoint");
    ticks (rig, 40);
    // Forty ticks after a null command still leave no undo step: its changes fold into the current
    // entry.
    EXPECT_FALSE (static_cast<bool> (rig.last ("kdHistory")["undo"])) << "the jump's park and offset stay in the entry";

    setReal (*rig.processor, "drive", real (*rig.processor, "drive") + 1.0f);
    // A move needs twelve ticks to settle: after eleven there is no step, the twelfth records it,
    // and the step is labelled with the parameter's name cut to 24 characters.
    ticks (rig, 11);
    EXPECT_FALSE (static_cast<bool> (rig.last ("kdHistory")["undo"]));
    ticks (rig, 1);
    EXPECT_TRUE (static_cast<bool> (rig.last ("kdHistory")["undo"]));
    EXPECT_EQ (rig.last ("kdHistory")["undoLabel"].toString(), rig.processor->apvts.getParameter ("drive")->getName (24));
}

TEST (HistoryWiring, AHandOnParkClosesTheFoldWindow)
{
    Rig rig;
    rig.page ("kdReady");
    rig.page ("kdNullpoint");
    // A gesture on park right after a null command is a move by hand, so it becomes its own step
    // instead of folding into the command's entry.
    rig.page ("kdGesture", object ({ { "id", "park" }, { "on", true } }));
    rig.page ("kdSet", object ({ { "id", "park" }, { "value", real (*rig.processor, "park") + 5.0f } }));
    ticks (rig, 12);
    EXPECT_TRUE (static_cast<bool> (rig.last ("kdHistory")["undo"])) << "a hand's move is a step";
}
