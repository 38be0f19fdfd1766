#pragma once

#include "RigHistory.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

class ChainProcessor;

namespace kd
{
// The rig's undo history and the rig clipboard as the editor serves them: the page's
// kdRigCopy, kdRigPaste, kdRigUndo and kdRigRedo, the Edit commands, the kdHistory push and the
// timer's fold window and auto-recorder. Message thread only.
class RigHistoryEvents
{
public:
    struct Page
    {
        // Sends an event that only a ready page hears (kdHistory, kdRigPasteFail).
        std::function<void (const juce::String& name, const juce::var& payload)> emitWhenReady;
        // kdInit then kdBase, after the editor itself moved the rig.
        std::function<void()> pushRig;
        // App: the Undo and Redo menu items read their state again. May be empty.
        std::function<void()> commandsChanged;
    };

    // The system clipboard's plain text ("" when it holds none).
    struct Clipboard
    {
        std::function<juce::String()> getText;
        std::function<void (const juce::String&)> setText;
    };

    RigHistoryEvents (ChainProcessor& processor, Page page, Clipboard clipboard);

    // The four page events; their payloads carry nothing.
    void onRigCopy() { copyRig(); }
    void onRigPaste();
    void onRigUndo() { stepBack(); }
    void onRigRedo() { stepForward(); }

    // One entry holding the rig as it is, named after the processor's preset base. The editor's
    // construction, and an opened session.
    void historyReset();
    // kdHistory when its state changed since the last push. The handshake forgets the last push
    // first, so a new page always hears it.
    void pushHistory();
    void forgetPushedHistory() { historyKey.reset(); }

    // A step to the rig as it is now. The preset loader: "Preset: " and the name without "* ",
    // with the processor's new base name.
    void historyRecord (const juce::String& label, const juce::String& baseName);
    // A saved user preset names the base of the current entry.
    void setCurrentBaseName (const juce::String& name) { history.setCurrentBaseName (name); }

    // KELDRA, ZERO CHASE and each new automatic ZERO CHASE move "park" and "offset" by machine:
    // fold those moves into the current entry and keep folding for 30 ticks.
    void openFoldWindow();

    // The timer's tick, after the automatic ZERO CHASE check: the fold window, then the
    // auto-recorder. `gestureOnParkOrOffset`: the page holds a gesture open on either.
    void tick (bool gestureOnParkOrOffset);

    // The Edit commands' operations.
    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }
    void stepBack();
    void stepForward();
    void copyRig();
    void rigCut();
    // Applies the clipboard's text; false (and nothing changed) when it is refused.
    bool pasteRig() { return applyRigClipboard (clipboard.getText()); }

    juce::String rigClipboardText() const;
    bool applyRigClipboard (const juce::String& text);
    RigSnapshot rigSnapshot() const;

    const RigHistory& entries() const { return history; }

private:
    struct HistoryState
    {
        bool undo = false, redo = false;
        juce::String undoLabel, redoLabel;
        bool operator== (const HistoryState&) const = default;
    };

    void applyRigSnapshot (RigSnapshot snapshot, juce::String baseName); // copies: the entry changes underway
    void commandsChanged();

    ChainProcessor& processor;
    Page page;
    Clipboard clipboard;

    RigHistory history;
    std::optional<HistoryState> historyKey; // the state last pushed
    bool applyingSnapshot = false;
};
} // namespace kd
