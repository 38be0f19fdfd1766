/*
 * Keeps parallel vectors of snapshots, action labels and base names around one current index, and
 * runs two per-tick state machines over them. record cuts the redo tail and appends. stepBack and
 * stepForward only move the index, and applied then rewrites that entry with what the processor
 * reached. The fold window writes live park and offset into the current entry without a step.
 * settleTick compares change signatures against recordedHash and lastSeenHash to report a rig that
 * has stopped changing.
 */
#include "RigHistory.h"

#include "ChangeSignature.h"
#include "processor/ParameterTable.h"

namespace kd
{
namespace
{
    // A changed rig seen unchanged on this many consecutive ticks (about 0.4 s) has settled;
    // a control still being dragged never has.
    constexpr int kTicksToSettle = 12;

    // False when live lacks the id, so a missing control never keeps the window open; an id absent
    // from the entry counts as different.
    bool liveDiffers (const RigSnapshot& live, const RigSnapshot& entry, const char* id)
    {
        const auto seen = live.find (id);
        if (seen == live.end())
            return false;
        const auto held = entry.find (id);
        return held == entry.end() || ! juce::approximatelyEqual (seen->second, held->second);
    }
} // namespace

juce::String changeLabel (const RigSnapshot& from, const RigSnapshot& to, const ParameterNameOf& nameOf)
{
    juce::StringArray moved;
    // Values are compared exactly, and an id present on only one side counts too; e.g. two moved
    // ids give "2 controls".
    for (const auto& [id, value] : to)
        if (const auto was = from.find (id); was == from.end() || ! juce::exactlyEqual (was->second, value))
            moved.add (id);
    for (const auto& [id, value] : from)
        if (! to.contains (id))
            moved.addIfNotAlreadyThere (id);

    if (moved.isEmpty())
        return {};
    if (moved.size() > 1)
        return juce::String (moved.size()) + " controls";
    const auto name = nameOf (moved[0]);
    return name.isNotEmpty() ? name : moved[0];
}

void RigHistory::reset (const RigSnapshot& snapshot, const juce::String& baseName)
{
    snapshots = { snapshot };
    actionLabels = { juce::String() };
    baseLabels = { baseName };
    index = 0;
    recordedHash = lastSeenHash = changeSignature (snapshot);
    stableTicks = 0;
}

void RigHistory::refreshCurrent (const RigSnapshot& snapshot)
{
    if (empty())
        reset (snapshot, {});
    else
        snapshots[(size_t) index] = snapshot;
}

bool RigHistory::record (const RigSnapshot& live, juce::String label, const juce::String& baseName, const ParameterNameOf& nameOf)
{
    jassert (! empty());
    const bool same = live == current();
    if (same)
    {
        baseLabels[(size_t) index] = baseName;
    }
    else
    {
        if (label.isEmpty())
            label = changeLabel (current(), live, nameOf);
        // Truncating to index + 1 drops the redo entries; e.g. at index 3 of 6 entries, 4 are kept
        // and the new one becomes index 4 of 5.
        const auto keep = (size_t) index + 1;
        snapshots.resize (keep);
        actionLabels.resize (keep);
        baseLabels.resize (keep);
        snapshots.push_back (live);
        actionLabels.push_back (label);
        baseLabels.push_back (baseName);
        ++index;
        // The index drops with each erased entry, so the new entry stays current.
        while (size() > kMaxEntries)
        {
            snapshots.erase (snapshots.begin());
            actionLabels.erase (actionLabels.begin());
            baseLabels.erase (baseLabels.begin());
            --index;
        }
        recordedHash = changeSignature (current());
    }
    // The recorder restarts from the current entry, so the same live rig is not recorded again.
    lastSeenHash = recordedHash;
    stableTicks = 0;
    return ! same;
}

bool RigHistory::stepBack()
{
    if (! canUndo())
        return false;
    --index;
    return true;
}

bool RigHistory::stepForward()
{
    if (! canRedo())
        return false;
    ++index;
    return true;
}

void RigHistory::applied (const RigSnapshot& reached)
{
    refreshCurrent (reached);
    recordedHash = lastSeenHash = changeSignature (reached);
    stableTicks = 0;
    foldTicks = kFoldTicks;
}

void RigHistory::foldZero (const RigSnapshot& live)
{
    if (empty())
        return;
    auto entry = current();
    for (const char* id : { paramid::park, paramid::offset })
        if (const auto seen = live.find (id); seen != live.end())
            entry[id] = seen->second;
    refreshCurrent (entry);
    // The folded entry becomes the recorder's reference, so folded values never later settle into
    // a step.
    recordedHash = changeSignature (entry);
}

void RigHistory::openFoldWindow (const RigSnapshot& live)
{
    foldTicks = kFoldTicks;
    foldZero (live);
}

void RigHistory::foldTick (const RigSnapshot& live, bool gestureOnParkOrOffset)
{
    if (foldTicks <= 0)
        return;
    if (gestureOnParkOrOffset)
    {
        foldTicks = 0;
        return;
    }
    // A folded move restarts the 30-tick count; a tick with nothing to fold uses one up.
    if (! empty() && (liveDiffers (live, current(), paramid::park) || liveDiffers (live, current(), paramid::offset)))
    {
        foldZero (live);
        foldTicks = kFoldTicks;
    }
    else
    {
        --foldTicks;
    }
}

bool RigHistory::settleTick (const RigSnapshot& live)
{
    if (empty())
        return false;
    const auto signature = changeSignature (live);
    // Live matches the recorded entry: nothing to record, and counting starts over.
    if (signature == recordedHash)
    {
        lastSeenHash = signature;
        stableTicks = 0;
        return false;
    }
    // The same changed signature again: the twelfth consecutive sighting returns true. A new
    // signature restarts the count at 1.
    if (signature == lastSeenHash)
        return ++stableTicks >= kTicksToSettle;
    lastSeenHash = signature;
    stableTicks = 1;
    return false;
}

void RigHistory::setCurrentBaseName (const juce::String& name)
{
    if (! empty())
        baseLabels[(size_t) index] = name;
}
} // namespace kd
