/*
 * Checks that history entries never mix two rigs while a host restores state on another thread.
 * The test first builds four reference rigs by walking one processor through a restored project, a
 * pasted preset, a reset and a loaded preset, snapshotting each. A background thread then calls
 * setStateInformation with the saved project in a loop, while the main thread cycles through six
 * editor actions. After each action, the history's current entry must equal one of the four rigs.
 */
#include "HistoryRig.h"
#include "processor/ProcessorRig.h"
#include "processor/SlowHost.h"
#include "TempHome.h"

#include "editor/history/RigSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// Two snapshots match only if they hold the same ids in the same order and each value is within
// 1e-6. Passing both ranges to std::equal makes snapshots of different sizes unequal.
bool sameRig (const kd::RigSnapshot& a, const kd::RigSnapshot& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
                       { return x.first == y.first && std::abs (x.second - y.second) <= 1e-6f; });
}
} // namespace

// A host restores its project on its own thread while the editor pastes, cuts, loads a preset,
// undoes and redoes: the entry each of them leaves is one of the rigs, whole, whichever was told
// last, never a rig read while another was being told.
TEST (HistoryOverlap, EntriesAreWholeRigsWhileAHostRestores)
{
    TempHome home;
    ChainProcessor processor;
    ASSERT_TRUE (processor.loadPreset ("* Classic - Slow"));
    auto& sweep = *processor.apvts.getParameter (kd::paramid::sweep);
    // Sweep is moved to 3 before the state is saved, so the saved project is the preset rig with
    // one control changed.
    sweep.setValueNotifyingHost (sweep.convertTo0to1 (3.0f));
    juce::MemoryBlock restoredState;
    processor.getStateInformation (restoredState);
    const auto restored = kd::rigSnapshotOf (processor);
    ASSERT_TRUE (processor.loadPreset ("* ENV"));
    // The paste text is taken while the ENV rig is loaded, so pasting it brings back the `pasted`
    // rig.
    const auto pastedText = processor.paramStateXml();
    const auto pasted = kd::rigSnapshotOf (processor);
    // A cut resets to the defaults, so the defaults are the rig a cut should leave.
    processor.resetParamsToDefault();
    const auto cut = kd::rigSnapshotOf (processor);
    ASSERT_TRUE (processor.loadPreset ("* Classic - Fast"));
    const auto preset = kd::rigSnapshotOf (processor);
    const kd::RigSnapshot rigs[] = { restored, pasted, cut, preset };
    // The processor is at "Classic - Fast" here, so the history's first entry is the `preset` rig.
    HistoryRig editor (processor);

    const struct
    {
        const char* what;
        std::function<void()> action;
    } actions[] = {
        { "PASTE", [&] { EXPECT_TRUE (editor.events.applyRigClipboard (pastedText)); } },
        { "UNDO", [&] { editor.events.stepBack(); } },
        { "CUT", [&] { editor.events.rigCut(); } },
        { "UNDO", [&] { editor.events.stepBack(); } },
        { "REDO", [&] { editor.events.stepForward(); } },
        { "a preset", [&]
          {
              ASSERT_TRUE (processor.loadPreset ("* Classic - Fast"));
              editor.events.historyRecord ("Preset: Classic - Fast", processor.presetBaseCopy().name);
          } },
    };

    SlowHost host (processor);
    std::atomic<bool> changing { true };
    std::thread restoring ([&]
    {
        // This loop spins until `changing` is cleared, overlapping every action in the loop below.
        while (changing)
            processor.setStateInformation (restoredState.getData(), (int) restoredState.getSize());
    });
    int torn = 0;
    for (int round = 0; round < 150; ++round)
    {
        // With six actions, round % 6 runs the list in order 25 times over the 150 rounds.
        const auto& a = actions[(size_t) round % std::size (actions)];
        a.action();
        const auto& entry = editor.events.entries().current();
        if (std::none_of (std::begin (rigs), std::end (rigs), [&] (const auto& r) { return sameRig (r, entry); }))
        {
            ++torn;
            ADD_FAILURE() << "round " << round << ", " << a.what << ": the entry is a mix of rigs";
            // The test stops after three torn entries so a broken build does not flood the output.
            if (torn >= 3)
                break;
        }
    }
    // The flag must be cleared before join, or the thread never leaves its loop and join never
    // returns.
    changing = false;
    restoring.join();
    EXPECT_EQ (torn, 0);
}
