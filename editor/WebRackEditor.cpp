/*
 * Implements the editor that hosts the web page. It builds the page's browser through a transport
 * factory and routes each named page event to a member handler through one static table. It pushes
 * state back over the link from a 33 ms timer and after page events. Only in the standalone app
 * does it make a command manager, a menu bar and a close guard. Handlers that need a standalone
 * shell return early without one. The page loads once the editor first shows, and the page's ready
 * event resets and resends everything the page holds.
 */
#include "WebRackEditor.h"

#include "BinaryData.h"
#include "common/Log.h"
#include "common/UserFolders.h"
#include "editor/bridge/MeterPayload.h"
#include "editor/bridge/PageBackground.h"
#include "editor/bridge/PageResources.h"
#include "editor/bridge/RigPayloads.h"
#include "editor/bridge/UiShiftLine.h"
#include "editor/window/CloseGuard.h"
#include "editor/window/EditedMark.h"
#include "editor/window/EditorSettings.h"
#include "editor/window/KDSettings.h"
#include "editor/window/ManualFile.h"
#include "editor/window/ProblemReport.h"
#include "editor/window/SizeHints.h"
#include "processor/ChainProcessor.h"
#include "shell/AppHolder.h"
#include "shell/AppSettings.h"
#include "shell/Bounce.h"
#include "shell/SessionPayloads.h"
#include "shell/StandaloneShell.h"

#include <cmath>

namespace
{

// Tells the standalone app from a plug-in by the wrapper type; many members branch on this.
bool isApp (const juce::AudioProcessor& p) { return p.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }
} // namespace

const std::array<WebRackEditor::Listener, WebRackEditor::numPageEvents>& WebRackEditor::listeners()
{
    // One row per page event name, each naming a member handler. Several names share a handler
    // (kdHover and kdParamMouse, kdSessNewName and kdSessNew). The array type fixes the length at
    // numPageEvents, and both viewOptions and dispatchPageEvent walk this table.
    static const std::array<Listener, numPageEvents> table { {
        { "kdSet", &WebRackEditor::onSet },
        { "kdGesture", &WebRackEditor::onGesture },
        { "kdHover", &WebRackEditor::onHover },
        { "kdParamMouse", &WebRackEditor::onHover },
        { "kdLearn", &WebRackEditor::onLearn },
        { "kdSavePreset", &WebRackEditor::onSavePreset },
        { "kdLoadPreset", &WebRackEditor::onLoadPreset },
        { "kdNullpoint", &WebRackEditor::onNullpoint },
        { "kdNullchase", &WebRackEditor::onNullchase },
        { "kdPrefSet", &WebRackEditor::onPrefSet },
        { "kdOpenSettings", &WebRackEditor::onOpenSettings },
        { "kdOpenManual", &WebRackEditor::onOpenManual },
        { "kdFocus", &WebRackEditor::onFocus },
        { "kdNewSessionAsk", &WebRackEditor::onNewSessionAsk },
        { "kdSessNewName", &WebRackEditor::onSessionName },
        { "kdSessSaveAsName", &WebRackEditor::onSaveAsName },
        { "kdSessNameCancel", &WebRackEditor::onNameCancel },
        { "kdKeymapExport", &WebRackEditor::onKeymapExport },
        { "kdKeymapImport", &WebRackEditor::onKeymapImport },
        { "kdRigCopy", &WebRackEditor::onRigCopy },
        { "kdRigPaste", &WebRackEditor::onRigPaste },
        { "kdRigUndo", &WebRackEditor::onRigUndo },
        { "kdRigRedo", &WebRackEditor::onRigRedo },
        { "kdSetWindowPct", &WebRackEditor::onSetWindowPct },
        { "kdSendReport", &WebRackEditor::onSendReport },
        { "kdGetUpdate", &WebRackEditor::onGetUpdate },
        { "kdSessNew", &WebRackEditor::onSessionName },
        { "kdSessLoad", &WebRackEditor::onSessionLoad },
        { "kdImport", &WebRackEditor::onImport },
        { "kdPlay", &WebRackEditor::onPlay },
        { "kdStop", &WebRackEditor::onStop },
        { "kdFit", &WebRackEditor::onFit },
        { "kdUiShift", &WebRackEditor::onUiShift },
        { "kdKeymapGet", &WebRackEditor::onKeymapGet },
        { "kdKeymapSet", &WebRackEditor::onKeymapSet },
        { "kdMenuKeySet", &WebRackEditor::onMenuKeySet },
        { "kdMenuKeyReset", &WebRackEditor::onMenuKeyReset },
        { "kdLoop", &WebRackEditor::onLoop },
        { "kdSeek", &WebRackEditor::onSeek },
        { "kdTrim", &WebRackEditor::onTrim },
        { "kdExport", &WebRackEditor::onExport },
        { "kdReady", &WebRackEditor::onReady },
        // Linux: menu keys reach the app through the page, which holds the keyboard focus.
        { "kdMenuKey", &WebRackEditor::onMenuKey },
        // Linux: a press or Escape in the page while a menu of the bar is open closes it.
        { "kdMenuClose", &WebRackEditor::onMenuClose },
    } };
    return table;
}

const std::array<const char*, WebRackEditor::numPageEvents>& WebRackEditor::pageEventNames()
{
    // Built once, on first call, from the table, so the names keep the table's order.
    static const auto names = []
    {
        std::array<const char*, numPageEvents> n {};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = listeners()[i].name;
        return n;
    }();
    return names;
}

// The transport is made from viewOptions during construction, so its listeners capture this before
// the body runs. The helper objects are given callbacks into the editor, not the editor itself;
// each callback sends over link or calls services only when it fires.
WebRackEditor::WebRackEditor (ChainProcessor& owner, const kd::PageTransportFactory& makeTransport,
                              std::unique_ptr<kd::EditorServices> servicesToUse)
    : AudioProcessorEditor (owner),
      processorRef (owner),
      transport (makeTransport (viewOptions())),
      services (std::move (servicesToUse)),
      link (*transport),
      flows (owner, { [this] (const juce::String& name, const juce::var& payload) { link.send (name, payload); },
                      [this] (kd::PagePanel panel) { requestPanel (panel); },
                      [this] (const kd::EditorServices::MessageBox& box, std::function<void (int)> answer)
                      { services->showMessageBox (box, std::move (answer)); },
                      [this] { historyReset(); } }),
      gestures (owner.apvts),
      history (owner,
               { [this] (const juce::String& name, const juce::var& payload) { link.sendWhenReady (name, payload); },
                 [this] { pushInit(); pushBase(); },
                 [this] { if (isApp (processorRef)) commandStatusChanged(); } },
               { [this] { return services->pasteText(); }, [this] (const juce::String& text) { services->copyText (text); } }),
      rackConstrainer (isApp (owner) ? KDRackConstrainer::appChrome : KDRackConstrainer::pluginChrome),
      updateCheck (kd::UpdateCheck::chooseBase (kd::EditorSettings::readText ("kdUpdateBase")), kd::folders::downloads(),
                   // Holds the services, never the editor: the reveal is posted and may run after it.
                   [desktop = services] (const juce::File& folder) { desktop->open (folder.getFullPathName()); }),
      commandManager (isApp (owner) ? std::make_unique<juce::ApplicationCommandManager>() : nullptr),
      commands (owner, *services,
                { [this] { return commandState(); }, [this] (kd::PagePanel panel) { requestPanel (panel); },
                  [this] { pushInit(); }, [this] { commandStatusChanged(); }, sessionCommands(), commandActions() }),
      presets (owner, { [this] (const juce::String& n, const juce::var& v) { link.send (n, v); }, [this] { pushInit(); }, [this] { pushBase(); } },
               { [this] (const juce::String& name) { nameHistoryBase (name); },
                 [this] (const juce::String& label, const juce::String& base) { historyRecord (label, base); } }),
      keyMaps (commandManager.get(), *services,
               { [this] (const juce::String& n, const juce::var& v) { link.send (n, v); }, [this] { return storedTransportKeys(); },
                 [this] (const juce::String& json) { storeTransportKeys (json); },
                 [this] {
                     // Changed menu keys are stored, then the bar is told its items changed so
                     // their shortcut texts refresh. In a plug-in, storeMenuKeys returns at once
                     // and there is no bar.
                     storeMenuKeys();
                     if (menuBar != nullptr)
                         menuBar->menuItemsChanged();
                 } })
{
    const bool app = isApp (processorRef);
    // Only with the app's holder present is the input unmuted and are the stored autosave interval
    // and backup count read; otherwise both keep their defaults.
    if (app && kd::app::hasHolder())
    {
        // The processor plays the device's input, and the sessions keep as the app last chose.
        kd::app::unmuteInput();
        const auto kept = kd::app::readSessionKeeping();
        autosaveSec = kept.autosaveSec;
        backupKeep = kept.backupKeep;
    }
    if (app)
        setUpCommands();
    startUpdateCheck();

    // A transport may give no view; then nothing is added, and resized has nothing to place.
    if (auto* view = transport->view())
        addAndMakeVisible (view);
    setOpaque (true);

    setConstrainer (&rackConstrainer);
    setResizable (true, true);
    // A host may copy the plug-in's limits once, at the first show, and ask for its minimum long
    // after the page's measures moved the law: a size it was told it may have stays one the view
    // takes.
    if (! app)
        rackConstrainer.keepGivenLimits();
    // The stored percentage is clamped as it is read, so an out-of-range stored value still gives
    // a lawful size.
    windowPct = KDRackConstrainer::clampPct (kd::EditorSettings::readInt ("kdWindowPct", KDRackConstrainer::defaultPct));
    const auto size = askedSize();
    setSize (size.x, size.y);

    historyReset();
    prefs.load();
    // At 33 ms the timer ticks about 30 times a second. tick drives page loading, log draining,
    // history and meter pushes.
    startTimer (33);
}

// Gives the asked size when it fits the room, else the largest lawful size the constrainer fits
// inside it. For example, a room of 800×600 with 1000×700 asked gives lawfulInside(room)'s size.
juce::Point<int> WebRackEditor::askedSizeWithin (juce::Rectangle<int> room) const
{
    const auto asked = askedSize();
    if (asked.x <= room.getWidth() && asked.y <= room.getHeight())
        return asked;
    const auto fitted = rackConstrainer.lawfulInside (room);
    return { fitted.getWidth(), fitted.getHeight() };
}

WebRackEditor::~WebRackEditor()
{
    // The timer stops first, so no tick runs during teardown. Then the settings window is closed,
    // open gestures are ended and a last backup is written.
    stopTimer();
    if (isApp (processorRef))
    {
        tearDownCommands();
        KDCloseGuard::clearAsk();
    }
    closeSettingsWindow();
    gestures.endAll();
    writeLastBackup();
}

juce::WebBrowserComponent::Options WebRackEditor::viewOptions()
{
    auto options = juce::WebBrowserComponent::Options {}
                       .withNativeIntegrationEnabled()
                       .withResourceProvider ([] (const juce::String& path) { return kd::pageResource (path); });
    // Every table row becomes a browser event listener, and the page's files come from
    // kd::pageResource.
    for (const auto& l : listeners())
    {
        const juce::String name (l.name);
        // The texts as the page held them, before any handler reads them.
        options = options.withEventListener (name, [this, name] (const juce::var& payload)
                                             { dispatchPageEvent (name, helperText.asPageSent (name, payload)); });
    }
    return options;
}

void WebRackEditor::dispatchPageEvent (const juce::String& name, const juce::var& payload)
{
    // A linear lookup by name; an unknown name is ignored. The handler is called through its
    // member pointer, with the payload wrapped as a PagePayload.
    for (const auto& l : listeners())
    {
        if (name == l.name)
        {
            (this->*l.handler) (kd::PagePayload (payload));
            return;
        }
    }
}

void WebRackEditor::parentHierarchyChanged()
{
    // Runs on each reparenting: size limits are declared again, the menu bar is installed once a
    // document window holds the editor, and the page loads if it is now showing. The close guard
    // is set up on a later message-loop pass, and a SafePointer skips it if the editor is gone by
    // then.
    declareSizeLimits();
    installMenuBar();
    loadPageOnceShowing();
    if (isApp (processorRef))
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<WebRackEditor> (this)]
        {
            if (safe != nullptr)
                safe->setUpCloseGuard();
        });
}

void WebRackEditor::setUpCloseGuard()
{
    // Only an editor inside a document window installs the ask before quitting.
    if (findParentComponentOfClass<juce::DocumentWindow>() == nullptr)
        return;
    KDCloseGuard::setAsk ([safe = juce::Component::SafePointer<WebRackEditor> (this)]
    {
        if (safe != nullptr)
            safe->flows.askAboutUnsaved (&KDCloseGuard::confirmedQuit);
    });
}
// Becoming visible can also start the page load.
void WebRackEditor::visibilityChanged() { loadPageOnceShowing(); }

void WebRackEditor::loadPageOnceShowing()
{
    // pageLoadRequested lets the load be posted once per editor. The posted call does nothing if
    // the editor is deleted first.
    if (pageLoadRequested || ! isShowing())
        return;
    pageLoadRequested = true;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<WebRackEditor> (this)]
    {
        if (safe != nullptr)
            safe->transport->loadPage();
    });
}

// The framework declares its own size hints as it resizes the window that holds the editor, just
// before its content hears of the new size: declared again here, so that no other hints stand
// even for a moment.
void WebRackEditor::parentSizeChanged() { declareSizeLimits(); }

// A plug-in's window declares the law's limits, not only its current size. The app's window is
// resizable and declares none: maximised or tiled, it takes the size it is given.
void WebRackEditor::declareSizeLimits()
{
    auto* peer = getPeer();
    // Without a peer there is no window to declare for, and a resizable window (the app's) is
    // skipped.
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsResizable) != 0)
        return;
    kd::declareSizeLimits (*peer, { rackConstrainer.getMinimumWidth(), rackConstrainer.getMinimumHeight() },
                           { rackConstrainer.getMaximumWidth(), rackConstrainer.getMaximumHeight() });
}

// Shows until the view's window is mapped over it, and round the rack where the size the editor
// was given is not of the law.
void WebRackEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (kd::pageBackgroundArgb)); }

void WebRackEditor::resized()
{
    // The view takes the largest lawful rectangle inside the editor; whatever is left shows
    // paint's background.
    if (auto* view = transport->view())
        view->setBounds (rackConstrainer.lawfulInside (getLocalBounds()));
}

// The host asks which parameter the mouse is over; gestures gives the index of the hovered one.
int WebRackEditor::getControlParameterIndex (juce::Component&) { return gestures.hovered(); }

// The new-session panel opens with a suggested name and save-as with the current one. sendOrDefer
// holds a request until the page can take it, and onReady replays it through takePending.
void WebRackEditor::requestPanel (kd::PagePanel panel)
{
    juce::var payload = kd::PageLink::emptyPayload();
    if (panel == kd::PagePanel::newSession)
        payload.getDynamicObject()->setProperty ("name", freshSessionName());
    else if (panel == kd::PagePanel::saveAs)
        payload.getDynamicObject()->setProperty ("name", sessionNameNow());
    link.sendOrDefer (panel, payload);
}

juce::String WebRackEditor::freshSessionName() const
{
    // Empty without a standalone shell.
    return StandaloneShell::of (processorRef) != nullptr ? StandaloneShell::suggestedNewName() : juce::String();
}

juce::String WebRackEditor::sessionNameNow() const
{
    const auto* shell = StandaloneShell::of (processorRef);
    return shell != nullptr ? shell->sessionName : juce::String();
}

void WebRackEditor::tick()
{
    // A window shown after its content was added tells the editor nothing: look here too.
    loadPageOnceShowing();
    // Off the screen the page rests and is sent nothing. Back, it hears at once what it missed,
    // and the readouts whole.
    if (const bool onScreen = transport->isOnScreen(); onScreen != link.isOnScreen())
    {
        transport->setResting (! onScreen);
        if (link.setOnScreen (onScreen))
            meterPushes.forget();
    }

    // The log is drained every tick, before any early return below.
    kd::Log::get().drain();
    showUpdateBanner();
    updatePrompt.tick (updateCheck);

    // A changed count means at least one automatic chase since the last tick. However many there
    // were, one fold, one init push and at most one tip follow.
    if (const int count = processorRef.readouts.autoChaseCount.load(); count != lastAutoChaseCount)
    {
        lastAutoChaseCount = count;
        foldZeroParams();
        pushInit();
        pushTip ("chase");
    }

    if (const auto* vspd = processorRef.apvts.getRawParameterValue (kd::paramid::vspd))
    {
        // The zero tip is offered only on a downward crossing of 99.5. For example, 100 then 98
        // offers it; 98 then 97 does not.
        const float v = vspd->load();
        if (lastVariSpeed >= 99.5f && v < 99.5f)
            pushTip ("zero");
        lastVariSpeed = v;
    }

    historyTick();

    // Meters are built every tick so the session timer can add to them and see them even while the
    // page is off screen.
    auto meters = kd::meterPayload (processorRef);
    sessionTick (meters);
    // Off the screen nothing is pushed, and a download's end waits to be shown.
    if (! link.isOnScreen())
        return;
    addDownloadProgress (meters);
    const auto* shell = StandaloneShell::of (processorRef);
    // A shell with no session name counts as the rack hidden, and shouldSend weighs that in
    // deciding whether these meters go out.
    const bool rackHidden = shell != nullptr && shell->sessionName.isEmpty();
    if (meterPushes.shouldSend (meters, rackHidden))
        link.send ("kdMeters", meters);
}

// Parameter values, gesture starts and ends, and hover all go to gestures by the parameter ID the
// page sends.
void WebRackEditor::onSet (const kd::PagePayload& p) { gestures.set (p.text ("id"), p.number ("value")); }

void WebRackEditor::onGesture (const kd::PagePayload& p) { gestures.gesture (p.text ("id"), p.flag ("on")); }

void WebRackEditor::onHover (const kd::PagePayload& p) { gestures.hover (p.text ("id")); }

void WebRackEditor::onLearn (const kd::PagePayload&)
{
    // Toggles learning. With nothing armed and no learnedCC, it arms; otherwise it disarms and
    // sets learnedCC to -1, so a second press clears a learned mapping.
    if (! processorRef.requests.learnArmed.load() && processorRef.learnedCC.load() < 0)
    {
        processorRef.requests.learnArmed.exchange (true);
        return;
    }
    processorRef.requests.learnArmed.exchange (false);
    processorRef.learnedCC.exchange (-1);
}

void WebRackEditor::onNullpoint (const kd::PagePayload&)
{
    // Both nullpoint modes move parameters, so zeroed parameters are folded and the page gets
    // fresh init state.
    processorRef.nullpoint (true);
    foldZeroParams();
    pushInit();
}

void WebRackEditor::onNullchase (const kd::PagePayload&)
{
    processorRef.nullpoint (false);
    foldZeroParams();
    pushInit();
}

void WebRackEditor::onPrefSet (const kd::PagePayload& p)
{
    // prefs.set reports whether anything changed; only then are the preferences resent.
    if (prefs.set (p.text ("key"), p.flag ("value")))
        pushPrefs();
}

void WebRackEditor::onOpenSettings (const kd::PagePayload&)
{
    if (isApp (processorRef))
        openSettingsWindow();
    else
        kd::app::showWrapperAudioSettings(); // a standalone wrapper of another kind: its own dialog
}

void WebRackEditor::onOpenManual (const kd::PagePayload&) { openManual(); }

void WebRackEditor::onFocus (const kd::PagePayload& p)
{
    // Whether a page field is being edited goes to commandState, which passes it to the command
    // table.
    pageEditing = p.flag ("editing");
    if (isApp (processorRef))
        commandStatusChanged();
}

// A layout shift the page reports goes into the log as one line made by uiShiftLine.
void WebRackEditor::onUiShift (const kd::PagePayload& p) { kd::Log::get().write (kd::uiShiftLine (p.text ("what"), p.text ("detail"))); }

void WebRackEditor::onFit (const kd::PagePayload& p) { checkBounds (p); }

void WebRackEditor::onKeymapGet (const kd::PagePayload&) { pushKeymap(); }

// A download starts only when the page asks; its progress returns through addDownloadProgress.
void WebRackEditor::onGetUpdate (const kd::PagePayload&) { updateCheck.startDownload(); }

void WebRackEditor::startUpdateCheck() { updateCheck.startCheck(); }

// Once per loaded page: the handshake clears the flag.
void WebRackEditor::showUpdateBanner()
{
    if (! link.isReady() || updateBannerSent)
        return;
    if (const auto found = updateCheck.foundVersion())
    {
        // The flag is set before sending, so the banner goes once per page until onReady or a
        // manual check clears it.
        updateBannerSent = true;
        link.sendWhenReady ("kdUpdate", found->payload());
    }
}

void WebRackEditor::addDownloadProgress (juce::var& meters)
{
    // takeProgress yields a value only when there is progress to give; that value rides with the
    // meters under "dl".
    if (const auto dl = updateCheck.takeProgress())
        meters.getDynamicObject()->setProperty ("dl", *dl);
}

void WebRackEditor::onNewSessionAsk (const kd::PagePayload&) { flows.onNewSessionAsk(); }
// Session naming and loading pass straight to flows with the name the page sent.
void WebRackEditor::onSessionName (const kd::PagePayload& p) { flows.onNewSessionName (p.text ("name")); }
void WebRackEditor::onSaveAsName (const kd::PagePayload& p) { flows.onSaveAsName (p.text ("name")); }
void WebRackEditor::onNameCancel (const kd::PagePayload&) { flows.onNameCancel(); }
void WebRackEditor::onSessionLoad (const kd::PagePayload& p) { flows.onSessionLoad (p.text ("name")); }

void WebRackEditor::onReady (const kd::PagePayload&)
{
    // A window that stays blank shows in a report's log tail as a missing line.
    kd::Log::get().write ("PAGE  ready");
    // A new page knows nothing. The banner flag and the meter cache reset, gestures and hover left
    // from the old page are cleared, and every piece of state is pushed again.
    updateBannerSent = false;
    meterPushes.forget();
    link.markReady();
    gestures.endAll();
    gestures.clearHover();

    pushInit();
    pushBase();
    pushPresets();
    pushKeymap();
    resendHistory();
    pushWindowPct();
    pushPrefs();
    pushSessionState();

    // Panels asked for before the page was ready are opened now, in this fixed order.
    for (auto panel : { kd::PagePanel::print, kd::PagePanel::sessions, kd::PagePanel::keys,
                        kd::PagePanel::newSession, kd::PagePanel::saveAs })
        if (link.takePending (panel))
            requestPanel (panel);

    // App: the page's keys work before the first click into it. The plug-in leaves the host's
    // keys alone.
    if (isApp (processorRef))
        transport->focusPage();
}

void WebRackEditor::resendHistory()
{
    // Forgetting what was pushed makes pushHistory send the whole history again to the new page.
    history.forgetPushedHistory();
    history.pushHistory();
}

void WebRackEditor::historyTick() { history.tick (gestures.isOpen (kd::paramid::park) || gestures.isOpen (kd::paramid::offset)); }

// kdInit carries the processor's state and kdBase the preset base with its name; both are resent
// after anything that moves many values.
void WebRackEditor::pushInit() { link.send ("kdInit", kd::initPayload (processorRef)); }

void WebRackEditor::pushBase()
{
    const auto base = processorRef.presetBaseCopy();
    link.send ("kdBase", kd::basePayload (base.values, base.name));
}

void WebRackEditor::pushPrefs() { link.sendWhenReady ("kdPrefs", prefs.payload()); }

// A one-time tip, once per machine, only to a ready page on the screen and only while its
// automatic switch is on.
void WebRackEditor::pushTip (const juce::String& which)
{
    if (! link.isReady() || ! link.isOnScreen())
        return;
    const bool chase = which == "chase";
    // Each tip shows at most once: its seen flag is set in prefs, and the prefs are resent.
    if (chase ? prefs.seenChaseTip : prefs.seenZeroTip)
        return;
    // A value at or below 0.5 counts as off and holds the tip back; a missing parameter does not
    // block it.
    if (auto* guard = processorRef.apvts.getParameter (chase ? kd::paramid::autochase : kd::paramid::autozero);
        guard != nullptr && guard->getValue() <= 0.5f)
        return;
    prefs.set (chase ? "seenChaseTip" : "seenZeroTip", true);
    auto* o = new juce::DynamicObject();
    o->setProperty ("which", which);
    link.sendWhenReady ("kdTip", juce::var (o));
    pushPrefs();
}

// The page hears the percentage when it changes and again on ready.
void WebRackEditor::pushWindowPct()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("pct", windowPct);
    link.sendWhenReady ("kdWindowPct", juce::var (o));
}

void WebRackEditor::setUpCommands()
{
    // Registers the editor as the first command target and restores stored key mappings before the
    // bar that shows them is built.
    commandManager->registerAllCommandsForTarget (this);
    commandManager->setFirstCommandTarget (this);
    kd::app::restoreMenuKeys (*commandManager->getKeyMappings());
    menuBar = std::make_unique<KDMenuBar> (*commandManager);
    // The page hears when a menu of the bar opens or closes.
    menuBar->onOpenChanged = [this] (bool open)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("open", open);
        link.send ("kdMenuOpen", juce::var (o));
    };
}

void WebRackEditor::installMenuBar()
{
    // Installs at most once, and only once a document window holds the editor;
    // parentHierarchyChanged keeps calling it until then.
    if (menuBar == nullptr || menuWindow != nullptr)
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        menuWindow = window;
        window->setMenuBar (menuBar.get());
    }
}

void WebRackEditor::tearDownCommands()
{
    // The window lets go of the bar before the bar is destroyed, so it never holds a deleted
    // model.
    if (menuWindow != nullptr)
        menuWindow->setMenuBar (nullptr);
    menuBar.reset();
}

void WebRackEditor::storeMenuKeys()
{
    if (commandManager != nullptr)
        kd::app::storeMenuKeys (*commandManager->getKeyMappings());
}

// Transport keys are kept by the app as JSON text, read and written through these two calls.
juce::String WebRackEditor::storedTransportKeys() const { return kd::app::storedKeymap(); }

void WebRackEditor::storeTransportKeys (const juce::String& json) { kd::app::kdStandaloneSetKeymap (json); }

void WebRackEditor::commandStatusChanged()
{
    // A plug-in has no manager to notify.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

// Linux: menu keys come through the page, which holds the keyboard focus. They run as key presses
// do, so a disabled command does nothing.
void WebRackEditor::onMenuKey (const kd::PagePayload& p)
{
    // A plug-in has no command manager, so menu keys are ignored there.
    if (commandManager == nullptr)
        return;
    const auto id = p.integer ("id");
    // The quit item is not a command, so its ID is caught before invocation.
    if (id == KDMenuBar::quitItemId)
    {
        KDMenuBar::quit();
        return;
    }
    juce::ApplicationCommandTarget::InvocationInfo info (static_cast<juce::CommandID> (id));
    // Marked as a key press so it runs as a shortcut would. Passing false to invoke runs it
    // synchronously.
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    commandManager->invoke (info, false);
}

void WebRackEditor::onMenuClose (const kd::PagePayload&)
{
    // Without a bar there is no menu of the bar to close.
    if (menuBar != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
}

kd::commands::State WebRackEditor::commandState() const
{
    kd::commands::State s;
    s.pageEditing = pageEditing;
    s.windowPct = windowPct;
    // A switch counts as on above 0.5; a missing parameter reads as off.
    const auto above = [this] (const char* id)
    {
        const auto* parameter = processorRef.apvts.getParameter (id);
        return parameter != nullptr && parameter->getValue() > 0.5f;
    };
    // Without a standalone shell, the session fields keep their defaults.
    if (const auto* shell = StandaloneShell::of (processorRef))
    {
        s.named = shell->sessionName.isNotEmpty();
        s.fileSaved = flows.canRevert();
        s.audioLoaded = shell->audioPath.isNotEmpty();
        s.bouncing = shell->exporting.load();
    }
    s.canUndo = history.canUndo();
    s.canRedo = history.canRedo();
    s.live = above (kd::paramid::live);
    s.autochase = above (kd::paramid::autochase);
    s.autozero = above (kd::paramid::autozero);
    return s;
}

std::map<juce::CommandID, std::function<void()>> WebRackEditor::commandActions()
{
    using namespace kd::commands;
    // The window is looked up each time a command runs, so minimise and bring-to-front do nothing
    // outside a document window.
    const auto window = [this] { return findParentComponentOfClass<juce::DocumentWindow>(); };
    // Maps command IDs to editor actions. A manual update check clears updateBannerSent so a found
    // version shows again, and import calls onImport with an empty payload, as the page's kdImport
    // does.
    return {
        { settings, [this] { openSettingsWindow(); } },
        { manual, [this] { openManual(); } },
        { minimize, [window] { if (auto* w = window()) w->setMinimised (true); } },
        { bringAllToFront, [window] { if (auto* w = window()) w->toFront (true); } },
        { checkForUpdates, [this] { updateBannerSent = false; updatePrompt.checkNow (updateCheck); } },
        { newSession, [this] { flows.askNewSession(); } },
        { openSession, [this] { flows.askOpenSession(); } },
        { saveAs, [this] { flows.doSaveAs(); } },
        { revert, [this] { flows.doRevert(); } },
        { importAudio, [this] { onImport (kd::PagePayload (juce::var (new juce::DynamicObject()))); } },
        { undo, [this] { history.stepBack(); } },
        { redo, [this] { history.stepForward(); } },
        { cut, [this] { history.rigCut(); } },
        { copy, [this] { history.copyRig(); } },
        { paste, [this] { history.pasteRig(); } },
        { kd::commands::sendReport, [this] { sendReport(); } },
        { size100, [this] { setWindowPct (100); } },
        { size90, [this] { setWindowPct (90); } },
        { size75, [this] { setWindowPct (75); } },
        { size60, [this] { setWindowPct (60); } },
    };
}

kd::EditorCommands::Session WebRackEditor::sessionCommands()
{
    // Save and save-as for the command table, both handled by flows.
    return { [this] { flows.saveCommand(); }, [this] { flows.doSaveAs(); } };
}

void WebRackEditor::pushSessionState()
{
    // Only the app's shell has sessions. The session list, the session and the waveform go out in
    // that order.
    if (StandaloneShell::of (processorRef) == nullptr)
        return;
    pushSessions();
    pushSession();
    pushWave();
}

void WebRackEditor::pushSessions()
{
    if (const auto* shell = StandaloneShell::of (processorRef))
        link.send ("kdSessions", kd::payload::sessions (*shell));
}

void WebRackEditor::pushSession()
{
    if (const auto* shell = StandaloneShell::of (processorRef))
        link.send ("kdSession", kd::payload::session (*shell));
}

void WebRackEditor::pushWave()
{
    if (const auto* shell = StandaloneShell::of (processorRef))
        link.send ("kdWave", kd::payload::wave (*shell));
}

void WebRackEditor::writeLastBackup()
{
    // Called from the destructor, so the session is backed up as the editor closes, with
    // backupKeep passed on.
    if (auto* shell = StandaloneShell::of (processorRef))
        kd::SessionTimer::lastBackup (processorRef, *shell, backupKeep);
}

void WebRackEditor::sessionTick (juce::var& meters)
{
    auto* shell = StandaloneShell::of (processorRef);
    if (shell == nullptr)
        return;
    // The session timer may add fields to the meters and send its own events, and its result says
    // which states changed. A change of dirty state updates the window's edited mark, and any
    // change refreshes command states.
    const auto t = sessionTimer.tick (processorRef, *shell, *meters.getDynamicObject(),
                                      [this] (const juce::String& name, const juce::var& payload) { link.send (name, payload); },
                                      autosaveSec, backupKeep);
    if (t.dirtyChanged)
        kd::showEditedMark (*this, t.dirty);
    if (t.dirtyChanged || t.hasFileChanged || t.exportingChanged)
        commandStatusChanged();
}

kd::Warn WebRackEditor::warnBox() const
{
    // Holds the services rather than the editor, so the warning does not reach into a deleted
    // editor.
    return [desktop = services] (const juce::String& title, const juce::String& message)
    {
        desktop->showMessageBox ({ juce::MessageBoxIconType::WarningIcon, title, message, { "OK" } }, {});
    };
}

void WebRackEditor::onImport (const kd::PagePayload&)
{
    auto* shell = StandaloneShell::of (processorRef);
    // Nothing happens without a shell, or when flows report that an import cannot start now. The
    // choice arrives later, so the callback goes through a SafePointer and ignores a cancelled
    // choice or anything that is not an existing file.
    if (shell == nullptr || ! flows.readyForImport())
        return;
    const auto chooser = kd::importChooser (*shell);
    services->chooseFile ({ chooser.title, chooser.folder, chooser.patterns, false },
                          [safe = juce::Component::SafePointer<WebRackEditor> (this)] (const juce::File& file)
                          {
                              if (safe != nullptr && file.existsAsFile())
                                  safe->doImport (file);
                          });
}

void WebRackEditor::doImport (const juce::File& file)
{
    auto* shell = StandaloneShell::of (processorRef);
    if (shell == nullptr)
        return;
    // Only a completed import refreshes the session, waveform and session list; failures are shown
    // through warnBox.
    if (kd::importAudio (processorRef, *shell, file, warnBox()).outcome == kd::ImportResult::Outcome::imported)
    {
        pushSession();
        pushWave();
        pushSessions();
    }
}

// The page moves its own playhead and lamps on these, and the shell may end where the page last
// heard it (a seek clamped into the trim window): the next push goes out even when it is equal.
void WebRackEditor::changeDeck (const std::function<void (StandaloneShell&)>& change)
{
    if (auto* shell = StandaloneShell::of (processorRef))
    {
        change (*shell);
        meterPushes.forget();
    }
}

void WebRackEditor::onPlay (const kd::PagePayload& p)
{
    changeDeck ([on = p.flag ("on")] (StandaloneShell& shell) { shell.play (on); });
}

void WebRackEditor::onStop (const kd::PagePayload&)
{
    changeDeck ([] (StandaloneShell& shell) { shell.stop(); });
}

void WebRackEditor::onLoop (const kd::PagePayload& p)
{
    changeDeck ([on = p.flag ("on")] (StandaloneShell& shell) { shell.looping = on; });
}

void WebRackEditor::onSeek (const kd::PagePayload& p)
{
    changeDeck ([sec = p.number ("sec")] (StandaloneShell& shell) { shell.seek (sec); });
}

void WebRackEditor::onTrim (const kd::PagePayload& p)
{
    changeDeck ([a = p.number ("a"), b = p.number ("b")] (StandaloneShell& shell) { shell.setTrim (a, b); });
}

void WebRackEditor::onExport (const kd::PagePayload& p)
{
    auto* shell = StandaloneShell::of (processorRef);
    if (shell == nullptr)
        return;
    const bool aiff = p.flag ("aiff");
    // Bit depth is 24 when the page sends none. Without a chooser nothing opens, and the page
    // hears nothing back.
    const int bits = p.integer ("bits", 24);
    const auto chooser = kd::bounceChooser (*shell, aiff);
    if (! chooser)
        return;
    services->chooseFile ({ chooser->title, chooser->initialFile, chooser->wildcard, true },
                          [safe = juce::Component::SafePointer<WebRackEditor> (this), aiff, bits] (const juce::File& target)
                          {
                              // When the shell is gone or the bounce cannot start, the page is
                              // told to drop its export state; when the editor is gone, nothing is
                              // sent.
                              if (safe == nullptr)
                                  return;
                              auto* s = StandaloneShell::of (safe->processorRef);
                              if (s == nullptr || ! kd::startBounce (safe->processorRef, *s, target, aiff, bits))
                                  safe->link.sendWhenReady ("kdExportCancel");
                          });
}

// The editor keeps the size it has: only the rack is fitted into it again. But a plug-in whose
// limits the page's measures widened takes the law's size for its width: hosts copy the limits its
// window declares when that window is resized, and would go on with the old ones.
void WebRackEditor::checkBounds (const kd::PagePayload& p)
{
    // The widths are fixed: the limits move with the heights.
    const auto heights = [this] { return juce::Point<int> (rackConstrainer.getMinimumHeight(), rackConstrainer.getMaximumHeight()); };
    const auto before = heights();
    // Fitting to the page's natural size and chrome height can move the height limits, which are
    // declared again at once.
    rackConstrainer.fit (p.number ("natW"), p.number ("natH"), p.integer ("chromeH"));
    declareSizeLimits();
    // Only a plug-in is resized, to the size the law gives for its current width; the app keeps
    // its size.
    if (heights() != before && ! isApp (processorRef))
    {
        const auto size = rackConstrainer.sizeFor (getWidth());
        setSize (size.x, size.y);
    }
    // The view is placed again under the new law, even when the editor's size did not change.
    resized();
}

void WebRackEditor::setWindowPct (int pct)
{
    // The percentage is clamped, stored, applied to the editor and sent to the page; in the app
    // the menu's size ticks refresh.
    windowPct = KDRackConstrainer::clampPct (pct);
    kd::EditorSettings::write ("kdWindowPct", windowPct);
    rackConstrainer.applyPct (*this, windowPct);
    pushWindowPct();
    if (isApp (processorRef))
        commandStatusChanged();
}

void WebRackEditor::openManual()
{
    // The embedded manual goes to kd::manual::open with the cache folder, and the services open
    // the file it names.
    kd::manual::open (kd::folders::cache(), BinaryData::keldramanual_html, (size_t) BinaryData::keldramanual_htmlSize,
                      [desktop = services] (const juce::String& file) { desktop->open (file); });
}

void WebRackEditor::sendReport()
{
    // The report's facts are the wrapper type's description and the current sample rate; the
    // services open the text that send produces.
    const auto facts = kd::report::factsOfThisRun (juce::AudioProcessor::getWrapperTypeDescription (processorRef.wrapperType),
                                                   processorRef.getSampleRate());
    kd::report::send (facts, [desktop = services] (const juce::String& text) { desktop->open (text); });
}

void WebRackEditor::openSettingsWindow()
{
    // The callback goes through a SafePointer: after the editor is gone, a change is still stored
    // but touches no editor member.
    kd::openSettingsWindow (settingsWindow,
                            [safe = juce::Component::SafePointer<WebRackEditor> (this)] (int seconds, int kept)
                            {
                                if (safe != nullptr)
                                {
                                    safe->autosaveSec = seconds;
                                    safe->backupKeep = kept;
                                }
                                kd::app::storeSessionKeeping ({ seconds, kept });
                            },
                            autosaveSec, backupKeep);
}

void WebRackEditor::closeSettingsWindow()
{
    // Deleting the window closes it with its content when the editor goes first. Once the window
    // deletes itself, the SafePointer reads null.
    if (settingsWindow != nullptr)
        delete settingsWindow.getComponent();
}

// The processor's editor is made here, so the processor includes nothing of the editor.
juce::AudioProcessorEditor* ChainProcessor::createEditor() { return new WebRackEditor (*this); }
