#pragma once

#include "editor/bridge/HostGestures.h"
#include "editor/bridge/MeterPushes.h"
#include "editor/bridge/PageLink.h"
#include "editor/bridge/PagePayload.h"
#include "editor/bridge/PageTransport.h"
#include "editor/bridge/Preferences.h"
#include "editor/bridge/WebHelperText.h"
#include "editor/commands/EditorCommands.h"
#include "editor/commands/KDMenuBar.h"
#include "editor/commands/KeyMapEvents.h"
#include "editor/flows/SessionFlows.h"
#include "editor/history/RigHistoryEvents.h"
#include "editor/presets/PresetEvents.h"
#include "editor/update/UpdateCheck.h"
#include "editor/update/UpdatePrompt.h"
#include "editor/window/EditorServices.h"
#include "editor/window/KDRackConstrainer.h"
#include "shell/AudioImport.h"
#include "shell/SessionTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

class ChainProcessor;
class StandaloneShell;

// The editor window: one web view that shows the rack page from memory. It only wires the page's
// events to their handlers and the processor's state to the page; the message shapes and the rules
// live in the classes it holds. Message thread.
class WebRackEditor final : public juce::AudioProcessorEditor,
                            private juce::Timer,
                            private juce::ApplicationCommandTarget
{
public:
    // Tests pass a recording transport and stand-in services.
    explicit WebRackEditor (ChainProcessor& owner,
                            const kd::PageTransportFactory& makeTransport = kd::webViewTransport(),
                            std::unique_ptr<kd::EditorServices> servicesToUse = kd::desktopServices());
    ~WebRackEditor() override;

    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void parentSizeChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    // The command target, in both deliverables.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { commands.getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { commands.getCommandInfo (id, info); }
    bool perform (const InvocationInfo& info) override { return commands.perform (info.commandID); }

    // The size the stored window percentage gives on the window law: what the editor opens at.
    juce::Point<int> askedSize() const { return rackConstrainer.sizeFor (KDRackConstrainer::widthForPct (windowPct)); }

    // The asked size when it fits in the room, else the largest lawful size that does.
    juce::Point<int> askedSizeWithin (juce::Rectangle<int> room) const;

    // App only: the command manager and the menu bar model; null in the plug-in.
    juce::ApplicationCommandManager* commandManagerIfAny() const { return commandManager.get(); }
    KDMenuBar* menuBarIfAny() const { return menuBar.get(); }

    // Every page event arrives here, from the view's listeners or from a test, its texts as the
    // page held them.
    void dispatchPageEvent (const juce::String& name, const juce::var& payload);

    // Asks the page to open a panel: at once when the page is ready, else after its handshake.
    void requestPanel (kd::PagePanel panel);

    // One run of the 33 ms timer.
    void tick();

    // New, open, save, save as, revert and the unsaved-changes prompt, for the File commands
    // and the close guard.
    kd::SessionFlows& sessionFlows() { return flows; }

    // The page's events in the order their listeners are registered.
    static constexpr int numPageEvents = 44;
    static const std::array<const char*, numPageEvents>& pageEventNames();

    // The update worker, for tests that wait on its runs.
    const kd::UpdateCheck& updateWorker() const { return updateCheck; }

private:
    using Handler = void (WebRackEditor::*) (const kd::PagePayload&);
    struct Listener
    {
        const char* name;
        Handler handler;
    };
    static const std::array<Listener, numPageEvents>& listeners();
    juce::WebBrowserComponent::Options viewOptions();

    void timerCallback() override { tick(); }

    // The first load waits until the editor is showing, and one message-loop turn more: an editor
    // that a host closes at once never has its helper load into a view already gone.
    void loadPageOnceShowing();

    // Handlers.
    void onSet (const kd::PagePayload& p);
    void onGesture (const kd::PagePayload& p);
    void onHover (const kd::PagePayload& p);
    void onLearn (const kd::PagePayload& p);
    void onNullpoint (const kd::PagePayload& p);
    void onNullchase (const kd::PagePayload& p);
    void onPrefSet (const kd::PagePayload& p);
    void onOpenSettings (const kd::PagePayload& p);
    void onOpenManual (const kd::PagePayload& p);
    void onFocus (const kd::PagePayload& p);
    void onFit (const kd::PagePayload& p);
    void onUiShift (const kd::PagePayload& p);
    void onKeymapGet (const kd::PagePayload& p);
    void onGetUpdate (const kd::PagePayload& p);
    void onSetWindowPct (const kd::PagePayload& p) { setWindowPct (p.integer ("pct", 100)); }
    void onSendReport (const kd::PagePayload&) { sendReport(); }
    void onRigCopy (const kd::PagePayload&) { history.onRigCopy(); }
    void onRigPaste (const kd::PagePayload&) { history.onRigPaste(); }
    void onRigUndo (const kd::PagePayload&) { history.onRigUndo(); }
    void onRigRedo (const kd::PagePayload&) { history.onRigRedo(); }
    void onImport (const kd::PagePayload& p);
    void onPlay (const kd::PagePayload& p);
    void onStop (const kd::PagePayload& p);
    void onLoop (const kd::PagePayload& p);
    void onSeek (const kd::PagePayload& p);
    void onTrim (const kd::PagePayload& p);
    void onExport (const kd::PagePayload& p);
    void onNewSessionAsk (const kd::PagePayload& p);
    void onSessionName (const kd::PagePayload& p);
    void onSaveAsName (const kd::PagePayload& p);
    void onNameCancel (const kd::PagePayload& p);
    void onSessionLoad (const kd::PagePayload& p);
    void onSavePreset (const kd::PagePayload& p) { presets.onSavePreset (p); }
    void onLoadPreset (const kd::PagePayload& p) { presets.onLoadPreset (p); }
    void onKeymapSet (const kd::PagePayload& p) { keyMaps.onKeymapSet (p); }
    void onMenuKeySet (const kd::PagePayload& p) { keyMaps.onMenuKeySet (p); }
    void onMenuKeyReset (const kd::PagePayload& p) { keyMaps.onMenuKeyReset (p); }
    void onKeymapExport (const kd::PagePayload& p) { keyMaps.onKeymapExport (p); }
    void onKeymapImport (const kd::PagePayload& p) { keyMaps.onKeymapImport (p); }
    void onMenuKey (const kd::PagePayload& p);
    void onMenuClose (const kd::PagePayload& p);
    void onReady (const kd::PagePayload& p);

    // Pushes.
    void pushInit();
    void pushBase();
    void pushPrefs();
    void pushWindowPct();
    void pushTip (const juce::String& which);
    void pushPresets() { presets.pushPresets(); }
    void pushKeymap() { keyMaps.pushKeymap(); }
    void resendHistory();
    void pushSessionState(); // kdSessions, kdSession, kdWave, with a shell
    void pushSessions();
    void pushSession();
    void pushWave();
    juce::String freshSessionName() const;
    juce::String sessionNameNow() const;

    // App: a transport or trim change from the page.
    void changeDeck (const std::function<void (StandaloneShell&)>& change);
    // App: imports a chosen file into the session and tells the page.
    void doImport (const juce::File& file);
    // A warning box with one "OK", not waited for.
    kd::Warn warnBox() const;

    // Set-up and tear-down, and the steps the commands, the handlers and the flows share.
    void setUpCommands();        // app: commands, keys, menu bar
    void installMenuBar();       // app: on the window that holds the editor
    void startUpdateCheck();
    void historyReset() { history.historyReset(); }
    void tearDownCommands();     // app: menu bar and commands
    void storeMenuKeys();                      // app settings: keeps the menu keys
    juce::String storedTransportKeys() const;  // app settings: the page's transport key map
    void storeTransportKeys (const juce::String& json); // app settings: keeps it
    void nameHistoryBase (const juce::String& name) { history.setCurrentBaseName (name); }
    void historyRecord (const juce::String& label, const juce::String& base) { history.historyRecord (label, base); }
    kd::commands::State commandState() const;
    std::map<juce::CommandID, std::function<void()>> commandActions();
    kd::EditorCommands::Session sessionCommands();
    void closeSettingsWindow();
    void writeLastBackup();
    void checkBounds (const kd::PagePayload& p);
    void declareSizeLimits();
    void setWindowPct (int pct);
    void openSettingsWindow();
    void openManual();
    void sendReport();
    // App: the close button and Quit run the unsaved-changes prompt first.
    void setUpCloseGuard();
    void commandStatusChanged(); // app: the command manager re-reads the commands' state
    void foldZeroParams() { history.openFoldWindow(); }

    // Steps of each tick: the update banner, the history's fold window, the download's progress,
    // and the session's player, autosave and edited mark.
    void showUpdateBanner();
    void historyTick();
    void addDownloadProgress (juce::var& meters);
    void sessionTick (juce::var& meters);

    ChainProcessor& processorRef;
    kd::WebHelperText helperText; // read by the view's listeners, so made before the view
    std::unique_ptr<kd::PageTransport> transport;
    // Shared with the update worker's posted folder reveal, which may run after the editor is gone.
    std::shared_ptr<kd::EditorServices> services;
    kd::PageLink link;
    kd::MeterPushes meterPushes;
    kd::SessionFlows flows;
    kd::HostGestures gestures;
    kd::Preferences prefs;
    kd::RigHistoryEvents history;
    bool pageEditing = false;  // a text field of the page has the focus
    int windowPct = 100;
    KDRackConstrainer rackConstrainer;
    juce::Component::SafePointer<juce::DialogWindow> settingsWindow;
    float lastVariSpeed = -1.0f;
    int lastAutoChaseCount = 0;
    kd::SessionTimer sessionTimer;
    int autosaveSec = 60, backupKeep = 10;
    kd::UpdateCheck updateCheck;
    bool updateBannerSent = false;
    bool pageLoadRequested = false;

    std::unique_ptr<juce::ApplicationCommandManager> commandManager; // app only
    kd::EditorCommands commands;
    kd::PresetEvents presets;
    kd::KeyMapEvents keyMaps;
    kd::UpdatePrompt updatePrompt { *services };
    std::unique_ptr<KDMenuBar> menuBar; // app only
    juce::Component::SafePointer<juce::DocumentWindow> menuWindow; // where the menu bar is installed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebRackEditor)
};
