#pragma once

#include "editor/bridge/PageLink.h"
#include "editor/window/EditorServices.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class ChainProcessor;

namespace kd
{
// The app's session flows: new session, open, save, save as and revert, the unsaved-changes
// prompt with the actions it holds, and their refusals and failure reports. The page's session
// events and the File commands start them; the window's close guard asks through
// askAboutUnsaved. They reach the page, the desktop's message boxes and the undo history only
// through the hooks they are given, so they run without a browser.
//
// Message thread only. In the plug-in (no shell) every flow returns at once, and the prompt
// runs its action at once. Message boxes are asynchronous: their answers come later, on the
// message thread, and are ignored once these flows are gone.
class SessionFlows
{
public:
    using Action = std::function<void()>;

    struct Hooks
    {
        // Sends an event whenever the view is visible (kdInit, kdBase, kdSession, kdWave, kdSessions).
        std::function<void (const juce::String& name, const juce::var& payload)> emit;
        // Asks the page for a panel: at once when it is ready, else after its handshake.
        std::function<void (PagePanel panel)> requestPanel;
        // Answers with the pressed button's position; a box closed without one answers the last.
        std::function<void (const EditorServices::MessageBox& box, std::function<void (int)> answer)> showMessageBox;
        // The undo history starts again from the rig as it is.
        std::function<void()> historyReset;
    };

    SessionFlows (ChainProcessor& processor, Hooks hooks);

    // The page's session events.
    void onNewSessionAsk() { askNewSession(); }                             // kdNewSessionAsk
    void onNewSessionName (const juce::String& name) { doNewSession (name); } // kdSessNewName, kdSessNew
    void onSaveAsName (const juce::String& name);                            // kdSessSaveAsName
    void onNameCancel() { pendingSaveAsAction = nullptr; }                  // kdSessNameCancel
    void onSessionLoad (const juce::String& key);                            // kdSessLoad

    // The File commands.
    void askNewSession();  // New Session: the prompt, then the page's naming dialog
    void askOpenSession(); // Open Session…: the prompt, then the page's sessions panel
    void saveCommand();    // Save: in place, or Save As while the version file is missing
    void doSaveAs() { askForNameThen ({}); }
    void doRevert();       // Revert to Saved: asks, then opens the version file again
    bool canRevert() const; // a session is named and its version file is on disk

    // Runs `action` now, or after the unsaved-changes prompt is answered. Dropped while the
    // prompt is already open.
    void askAboutUnsaved (Action action);
    // Opens the page's Save As dialog and holds `action` until a good save (one at a time).
    void askForNameThen (Action action);

    // The import chooser's first steps: false, after telling the user, while a bounce runs;
    // otherwise names a session first when none is, and returns true.
    bool readyForImport();

    // True, after telling the user, while a bounce runs.
    bool refusedWhilePrinting (const juce::String& what);
    // A version file could not be written: logs and warns.
    void reportSaveFailed (const juce::String& name);

    // Starts and saves a new session; a blank name does nothing.
    void doNewSession (const juce::String& name);
    // Writes the current version file; false when no session is named or the write fails.
    bool doSave();
    // Opens the version file a session key ("folder/version", or "folder") names.
    void doSessionLoad (const juce::String& key);

    bool promptOpen() const { return unsavedPromptOpen; }
    bool holdsAction() const { return pendingSaveAsAction != nullptr; }

private:
    void warn (const juce::String& title, const juce::String& message);
    void sendSessionState(); // kdInit, kdBase, kdSession, kdWave, kdSessions
    void refuseOpen (const juce::String& key);
    void markSaved();

    ChainProcessor& processor;
    Hooks hooks;
    bool unsavedPromptOpen = false;
    Action pendingSaveAsAction;
    // Box answers hold a weak reference: an answer after the editor closed does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace kd
