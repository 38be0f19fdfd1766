#pragma once

#include "EditorCommands.h"
#include "EditorServices.h"
#include "HostGestures.h"
#include "KDMenuBar.h"
#include "KeyMapEvents.h"
#include "PageLink.h"
#include "PagePayload.h"
#include "PageTransport.h"
#include "PresetEvents.h"
#include "Preferences.h"
#include "SessionFlows.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

class ChainProcessor;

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
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    // The command target, in both deliverables.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { commands.getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { commands.getCommandInfo (id, info); }
    bool perform (const InvocationInfo& info) override { return commands.perform (info.commandID); }

    // App only: the command manager and the menu bar model; null in the plug-in.
    juce::ApplicationCommandManager* commandManagerIfAny() const { return commandManager.get(); }
    KDMenuBar* menuBarIfAny() const { return menuBar.get(); }

    // Every page event arrives here, from the view's listeners or from a test.
    void dispatchPageEvent (const juce::String& name, const juce::var& payload);

    // Asks the page to open a panel: at once when the page is ready, else after its handshake.
    void requestPanel (kd::PagePanel panel);

    // One run of the 33 ms timer.
    void tick();

    // New, open, save, save as, revert and the unsaved-changes prompt, for the File commands
    // and the close guard.
    kd::SessionFlows& sessionFlows() { return flows; }

    // The page's events in the order their listeners are registered.
    static constexpr int numPageEvents = 43;
    static const std::array<const char*, numPageEvents>& pageEventNames();

private:
    using Handler = void (WebRackEditor::*) (const kd::PagePayload&);
    struct Listener
    {
        const char* name;
        Handler handler; // none yet for events whose handlers come later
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
    void onReady (const kd::PagePayload& p);

    // Pushes.
    void pushInit();
    void pushBase();
    void pushPrefs();
    void pushWindowPct();
    void pushTip (const juce::String& which);
    void pushPresets() { presets.pushPresets(); }
    void pushKeymap() { keyMaps.pushKeymap(); }
    void resendHistory() {}     // undo history: forget the last sent key, then push
    void pushSessionState() {}  // sessions: kdSessions, kdSession, kdWave when there is a shell
    juce::String freshSessionName() const; // the shell's suggested new name
    juce::String sessionNameNow() const;   // the shell's session name

    // Construction and destruction steps that later parts of the editor fill.
    void setUpCommands();        // app: commands, keys, menu bar
    void installMenuBar();       // app: on the window that holds the editor
    void startUpdateCheck() {}   // update check
    void historyReset() {}       // undo history
    void tearDownCommands();     // app: menu bar and commands
    void storeMenuKeys() {}      // app settings: keeps the menu keys
    juce::String storedTransportKeys() const { return {}; } // app settings: the page's transport key map
    void storeTransportKeys (const juce::String&) {}         // app settings: keeps it
    void nameHistoryBase (const juce::String&) {}            // undo history: the current entry's base name
    void historyRecord (const juce::String&, const juce::String&) {} // undo history: one step
    kd::commands::State commandState() const;
    std::map<juce::CommandID, std::function<void()>> commandActions();
    void closeSettingsWindow() {} // settings window
    void writeLastBackup() {}    // sessions: last backup of a dirty session
    void checkBounds (const kd::PagePayload&) {} // window law from the page's measured size
    void openSettingsWindow() {} // settings window (app)
    void openManual() {}         // the manual, written out and opened
    void commandStatusChanged();   // app: the command manager re-reads the commands' state
    void foldZeroParams() {}     // undo history: open the fold window, fold park and offset into the entry

    // Timer steps that later parts of the editor fill.
    void showUpdateBanner() {}   // update check: kdUpdate once per page
    void historyTick() {}        // undo history: the fold window, then the auto-record
    void addDownloadProgress (juce::var&) {} // update check: "dl"
    void sessionTick (juce::var&) {} // app with a session shell: menus, edited mark, close guard,
                                     // transport keys, bounce end, autosave

    ChainProcessor& processorRef;
    std::unique_ptr<kd::PageTransport> transport;
    std::unique_ptr<kd::EditorServices> services;
    kd::PageLink link;
    kd::SessionFlows flows;
    kd::HostGestures gestures;
    kd::Preferences prefs;
    bool pageEditing = false;  // a text field of the page has the focus
    int windowPct = 100;
    float lastVariSpeed = -1.0f;
    int lastAutoChaseCount = 0, inspectTicks = 0;
    bool updateBannerSent = false;
    bool pageLoadRequested = false;

    std::unique_ptr<juce::ApplicationCommandManager> commandManager; // app only
    kd::EditorCommands commands;
    kd::PresetEvents presets;
    kd::KeyMapEvents keyMaps;
    std::unique_ptr<KDMenuBar> menuBar; // app only
    juce::Component::SafePointer<juce::DocumentWindow> menuWindow; // where the menu bar is installed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebRackEditor)
};
