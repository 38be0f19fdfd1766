#pragma once

#include "RigSnapshot.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kd
{
// A parameter's display name for an undo label, "" when the id names none.
using ParameterNameOf = std::function<juce::String (const juce::String& id)>;

// What moved from `from` to `to`, for the undo and redo buttons: one control by its name (the
// id when it has none), "N controls" for more, "" for none.
juce::String changeLabel (const RigSnapshot& from, const RigSnapshot& to, const ParameterNameOf& nameOf);

// The whole-rig undo history: up to 101 snapshots, each with the action that led to it and the
// preset base name to restore with it, and the editor timer's two rules around it (the fold
// window and the auto-recorder). It holds values only; the caller reads the processor and
// applies what it is given. Message thread.
class RigHistory
{
public:
    static constexpr int kMaxEntries = 101;
    static constexpr int kFoldTicks = 30;

    // One entry, the given rig, with no action; the recorder starts from it.
    void reset (const RigSnapshot& snapshot, const juce::String& baseName);
    // The current entry becomes `snapshot` (an empty history is reset with no base name).
    void refreshCurrent (const RigSnapshot& snapshot);

    // A step to `live` after the current entry, dropping any redo steps and, beyond 101 entries,
    // the oldest. An empty label is made from what moved. When `live` equals the current entry,
    // only its base name changes. True when a step was added. Needs a non-empty history.
    bool record (const RigSnapshot& live, juce::String label, const juce::String& baseName, const ParameterNameOf& nameOf);

    // Move the current entry one back or forward; false at either end. The caller applies the
    // new current entry and then calls `applied`.
    bool stepBack();
    bool stepForward();

    // The current entry was applied and the processor reached `reached`: the entry holds that,
    // the recorder starts from it, and the fold window opens.
    void applied (const RigSnapshot& reached);

    // Engine-driven moves of "park" and "offset" (the null commands, an automatic ZERO CHASE):
    // their live values go into the current entry instead of making a step, now and while they
    // keep moving.
    void openFoldWindow (const RigSnapshot& live);

    // The editor timer, once a tick, in this order, with what it read this tick.
    // Fold window: while open, a "park" or "offset" that differs from the current entry is folded
    // in and keeps the window open for 30 more ticks; a hand on either closes it.
    void foldTick (const RigSnapshot& live, bool gestureOnParkOrOffset);
    // Auto-recorder: true when the same changed rig has now been seen on 12 consecutive ticks and
    // should be recorded (with an empty label and base name).
    bool settleTick (const RigSnapshot& live);

    bool empty() const { return snapshots.empty(); }
    int size() const { return (int) snapshots.size(); }
    int currentIndex() const { return index; }
    const RigSnapshot& current() const { return snapshots[(size_t) index]; }
    const juce::String& currentBaseName() const { return baseLabels[(size_t) index]; }
    // Saving a user preset names the base of the rig as it stands.
    void setCurrentBaseName (const juce::String& name);

    bool canUndo() const { return index > 0; }
    bool canRedo() const { return index + 1 < size(); }
    juce::String undoLabel() const { return canUndo() ? actionLabels[(size_t) index] : juce::String(); }
    juce::String redoLabel() const { return canRedo() ? actionLabels[(size_t) index + 1] : juce::String(); }

    int foldTicksLeft() const { return foldTicks; }

private:
    // The live "park" and "offset" into the current entry; no step.
    void foldZero (const RigSnapshot& live);

    std::vector<RigSnapshot> snapshots;
    std::vector<juce::String> actionLabels; // entry i: the action that led to snapshot i
    std::vector<juce::String> baseLabels;   // entry i: the preset base name to restore with it
    int index = 0;

    std::uint64_t recordedHash = 0; // signature of the current entry
    std::uint64_t lastSeenHash = 0; // the last live signature the timer saw
    int stableTicks = 0;            // consecutive ticks lastSeenHash was seen
    int foldTicks = 0;              // ticks left in the fold window
};
} // namespace kd
