/*
 * Connects the processor, the page callbacks and the clipboard to one RigHistory. Each edit the
 * editor makes records a step through historyRecord. Each timer tick reads one live snapshot and
 * passes it to the fold window, then to the auto-recorder. Undo and redo move the history, apply
 * the entry, then store what was actually reached.
 */
#include "RigHistoryEvents.h"

#include "RigClipboard.h"
#include "processor/ChainProcessor.h"

namespace kd
{
RigHistoryEvents::RigHistoryEvents (ChainProcessor& p, Page pageIn, Clipboard clipboardIn)
    : processor (p), page (std::move (pageIn)), clipboard (std::move (clipboardIn))
{
}

void RigHistoryEvents::onRigPaste()
{
    if (! pasteRig())
        page.emitWhenReady ("kdRigPasteFail", juce::var (new juce::DynamicObject()));
}

RigSnapshot RigHistoryEvents::rigSnapshot() const { return rigSnapshotOf (processor); }

void RigHistoryEvents::historyReset()
{
    history.reset (rigSnapshot(), processor.presetBaseCopy().name);
    pushHistory();
    commandsChanged();
}

void RigHistoryEvents::pushHistory()
{
    const HistoryState state { history.canUndo(), history.canRedo(), history.undoLabel(), history.redoLabel() };
    // An unchanged state sends nothing; forgetPushedHistory clears historyKey, so the next call
    // always sends.
    if (historyKey == state)
        return;
    historyKey = state;
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("undo", state.undo);
    payload->setProperty ("redo", state.redo);
    payload->setProperty ("undoLabel", state.undoLabel);
    payload->setProperty ("redoLabel", state.redoLabel);
    page.emitWhenReady ("kdHistory", juce::var (payload));
}

void RigHistoryEvents::historyRecord (const juce::String& label, const juce::String& baseName)
{
    // An empty history takes its first entry from the live rig instead of a step.
    if (history.empty())
    {
        historyReset();
        return;
    }
    // An unknown id gives an empty name, so changeLabel falls back to the id itself.
    const auto nameOf = [this] (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        return p != nullptr ? p->getName (24) : juce::String();
    };
    if (history.record (rigSnapshot(), label, baseName, nameOf))
    {
        pushHistory();
        commandsChanged();
    }
}

void RigHistoryEvents::openFoldWindow() { history.openFoldWindow (rigSnapshot()); }

void RigHistoryEvents::tick (bool gestureOnParkOrOffset)
{
    const auto live = rigSnapshot();
    history.foldTick (live, gestureOnParkOrOffset);
    // No auto-recording while a snapshot is being applied.
    if (! applyingSnapshot && history.settleTick (live))
        historyRecord ({}, {});
}

void RigHistoryEvents::stepBack()
{
    if (history.stepBack())
        applyRigSnapshot (history.current(), history.currentBaseName());
}

void RigHistoryEvents::stepForward()
{
    if (history.stepForward())
        applyRigSnapshot (history.current(), history.currentBaseName());
}

void RigHistoryEvents::applyRigSnapshot (RigSnapshot snapshot, juce::String baseName)
{
    applyingSnapshot = true;
    // An automatically recorded step has no base name: its base is the layout defaults.
    processor.applyNormalisedValues (snapshot, baseName);
    applyingSnapshot = false;
    // The snapshot read back, not the one requested, becomes the entry, so later ticks compare
    // against what the processor holds.
    history.applied (rigSnapshot()); // the values really reached; opens the fold window
    page.pushRig();
    pushHistory();
    commandsChanged();
}

juce::String RigHistoryEvents::rigClipboardText() const { return kd::rigClipboardText (processor.paramStateXml()); }

void RigHistoryEvents::copyRig() { clipboard.setText (rigClipboardText()); }

bool RigHistoryEvents::applyRigClipboard (const juce::String& text)
{
    const auto rigText = rigTextFromClipboard (text);
    // Refused text, or a rig the processor rejects, leaves the history and the page untouched.
    if (! rigText || ! processor.applyParamStateXml (*rigText))
        return false;
    page.pushRig();
    historyRecord ("Paste", {});
    return true;
}

void RigHistoryEvents::rigCut()
{
    copyRig();
    processor.resetParamsToDefault();
    page.pushRig();
    historyRecord ("Cut", {});
}

void RigHistoryEvents::commandsChanged()
{
    if (page.commandsChanged)
        page.commandsChanged();
}
} // namespace kd
