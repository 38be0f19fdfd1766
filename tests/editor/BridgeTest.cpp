/*
 * Tests the editor's link to its web page through the editorrig Rig. It covers the event names the
 * page bridge hears, the handshake the editor sends on every kdReady for the plugin and the app,
 * and when kd::PageLink sends a message or holds it. It also covers the editor's lifetime (open
 * gestures ended, the page not loaded while unseen, the size taken from a stored percentage) and
 * whole preset bases while a host thread restores state. GestureLog records what a host sees of
 * gestures.
 */
#include "common/Version.h"
#include "editor/window/EditorSettings.h"
#include "EditorRig.h"

#include <thread>

using namespace editorrig;

namespace
{
// What a host sees of its parameters' gestures.
struct GestureLog final : juce::AudioProcessorListener
{
    // Only gesture begins and ends are recorded, each as its parameter index.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }
    juce::StringArray events;
};

// Turns a parameter id into the index the host reports, so expected gesture texts can be built.
int indexOf (ChainProcessor& p, const char* id) { return p.apvts.getParameter (id)->getParameterIndex(); }
} // namespace

TEST (PageBridge, ListensToTheFortyTwoEventsInOrderThenTheMenuKeyAndMenuClose)
{
    // The list is compared whole and in order: forty-two events, then kdMenuKey and kdMenuClose.
    // Any change to pageEventNames means changing it here too.
    const juce::StringArray expected { "kdSet", "kdGesture", "kdHover", "kdParamMouse", "kdLearn", "kdSavePreset",
        "kdLoadPreset", "kdNullpoint", "kdNullchase", "kdPrefSet", "kdOpenSettings", "kdOpenManual", "kdFocus",
        "kdNewSessionAsk", "kdSessNewName", "kdSessSaveAsName", "kdSessNameCancel", "kdKeymapExport", "kdKeymapImport",
        "kdRigCopy", "kdRigPaste", "kdRigUndo", "kdRigRedo", "kdSetWindowPct", "kdSendReport", "kdGetUpdate", "kdSessNew",
        "kdSessLoad", "kdImport", "kdPlay", "kdStop", "kdFit", "kdUiShift", "kdKeymapGet", "kdKeymapSet", "kdMenuKeySet",
        "kdMenuKeyReset", "kdLoop", "kdSeek", "kdTrim", "kdExport", "kdReady", "kdMenuKey", "kdMenuClose" };
    juce::StringArray names;
    for (const auto* n : WebRackEditor::pageEventNames())
        names.add (n);
    EXPECT_EQ (names, expected);
}

class Handshake : public testing::TestWithParam<Deliverable>
{
};

TEST_P (Handshake, SendsTheStateInOrderEveryTimeThePageIsReady)
{
    Rig rig (GetParam());
    EXPECT_TRUE (rig.sent.empty());

    rig.page ("kdReady");
    // The second kdReady sends the whole handshake again; it is not skipped.
    rig.page ("kdReady");

    juce::StringArray once { "kdInit", "kdBase", "kdPresets", "kdKeymap", "kdHistory", "kdWindowPct", "kdPrefs" };
    // The app adds its session and wave messages after the shared seven.
    if (GetParam() == Deliverable::app)
        once.addArray ({ "kdSessions", "kdSession", "kdWave" });
    juce::StringArray twice (once);
    twice.addArray (once);
    EXPECT_EQ (rig.names(), twice);

    // Indices 0 to 6 follow the shared order, so they hold for both deliverables.
    const auto& init = rig.sent[0].payload;
    // One property per parameter plus the two that begin with an underscore.
    EXPECT_EQ (init.getDynamicObject()->getProperties().size(), rig.processor->getParameters().size() + 2);
    EXPECT_EQ (static_cast<bool> (init["_standalone"]), GetParam() == Deliverable::app);
    EXPECT_EQ (init["_version"].toString(), juce::String (kd::kVersionText));
    EXPECT_EQ (rig.sent[1].payload["_preset"].toString(), "* Default");
    EXPECT_FALSE (static_cast<bool> (rig.sent[4].payload["undo"]));
    EXPECT_EQ (static_cast<int> (rig.sent[5].payload["pct"]), 100);
    EXPECT_TRUE (static_cast<bool> (rig.sent[6].payload["helpOn"]));
    // The app's page takes the keyboard at once; the plug-in leaves the host's keys alone.
    EXPECT_EQ (rig.transport->focusRequests, GetParam() == Deliverable::app ? 2 : 0);
}

TEST_P (Handshake, EndsOpenGesturesAndForgetsTheHover)
{
    Rig rig (GetParam());
    GestureLog host;
    rig.processor->addListener (&host);
    rig.page ("kdGesture", object ({ { "id", "sweep" }, { "on", true } }));
    rig.page ("kdReady");
    // The kdReady already ended the open gesture, so the host sees one begin and one end.
    rig.page ("kdGesture", object ({ { "id", "sweep" }, { "on", false } })); // already ended: nothing

    const auto sweep = juce::String (indexOf (*rig.processor, "sweep"));
    EXPECT_EQ (host.events.joinIntoString (","), "begin " + sweep + ",end " + sweep);
    // -1 shows that the hover was cleared by the kdReady.
    EXPECT_EQ (rig.editor->getControlParameterIndex (*rig.editor), -1);
    rig.processor->removeListener (&host);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, Handshake, testing::Values (Deliverable::plugin, Deliverable::app),
                          [] (const auto& p) { return p.param == Deliverable::app ? std::string ("App") : std::string ("Plugin"); });

TEST (SendingRules, AlwaysWhenReadyAndDeferred)
{
    std::vector<Sent> sent;
    RecordingTransport transport (sent);
    kd::PageLink link (transport);

    link.send ("kdMeters");
    link.sendWhenReady ("kdTip");
    // Before markReady, send goes out at once, sendWhenReady is dropped rather than queued, and
    // sendOrDefer returns false and marks the panel as pending.
    EXPECT_FALSE (link.sendOrDefer (kd::PagePanel::keys));
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].name, "kdMeters");

    // Pending is taken once; a panel never asked for is not pending.
    EXPECT_TRUE (link.takePending (kd::PagePanel::keys));
    EXPECT_FALSE (link.takePending (kd::PagePanel::keys));
    EXPECT_FALSE (link.takePending (kd::PagePanel::print));

    link.markReady();
    link.sendWhenReady ("kdTip");
    EXPECT_TRUE (link.sendOrDefer (kd::PagePanel::keys));
    EXPECT_FALSE (link.takePending (kd::PagePanel::keys));
    // Only the second kdTip is sent, which shows the first was dropped.
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[1].name, "kdTip");
    EXPECT_EQ (sent[2].name, "kdKeysOpen");
}

TEST (SendingRules, PanelsAskedForBeforeReadyFollowTheHandshakeOnceEachInOrder)
{
    Rig rig (Deliverable::app);
    // The requests are out of order and include repeats. They come out once each, in a fixed order
    // of their own: print, sessions, keys, new session, save as.
    for (auto panel : { kd::PagePanel::saveAs, kd::PagePanel::sessions, kd::PagePanel::sessions, kd::PagePanel::keys,
                        kd::PagePanel::print, kd::PagePanel::newSession, kd::PagePanel::keys })
        rig.editor->requestPanel (panel);
    EXPECT_TRUE (rig.sent.empty());

    rig.page ("kdReady");
    // Panels are sent only after the first handshake, so the second kdReady sends nothing extra.
    rig.page ("kdReady");
    const juce::StringArray handshake { "kdInit", "kdBase", "kdPresets", "kdKeymap", "kdHistory", "kdWindowPct", "kdPrefs", "kdSessions", "kdSession", "kdWave" };
    juce::StringArray expected (handshake);
    expected.addArray ({ "kdPrintOpen", "kdSessionsOpen", "kdKeysOpen", "kdNewSession", "kdSaveAsOpen" });
    expected.addArray (handshake);
    EXPECT_EQ (rig.names(), expected);

    rig.sent.clear();
    rig.editor->requestPanel (kd::PagePanel::sessions);
    // Once ready, a request is sent at once.
    EXPECT_EQ (rig.names(), juce::StringArray ({ "kdSessionsOpen" }));
}

TEST (SendingRules, AHiddenViewGetsNothing)
{
    Rig rig;
    // With the view hidden, even kdReady sends nothing.
    rig.transport->visible = false;
    rig.page ("kdReady");
    EXPECT_TRUE (rig.sent.empty());
}

TEST (EditorLifetime, AGestureStillOpenEndsWhenTheEditorCloses)
{
    Rig rig;
    GestureLog host;
    rig.processor->addListener (&host);
    rig.page ("kdReady");
    rig.page ("kdGesture", object ({ { "id", "sweep" }, { "on", true } }));
    // Only the first open counts, an unknown id is ignored, and closing a gesture that is not open
    // does nothing.
    rig.page ("kdGesture", object ({ { "id", "sweep" }, { "on", true } }));   // a second open: nothing
    rig.page ("kdGesture", object ({ { "id", "nosuch" }, { "on", true } }));  // no such parameter: nothing
    rig.page ("kdGesture", object ({ { "id", "park" }, { "on", false } }));   // not open: nothing
    // Destroying the editor ends the gesture that is still open.
    rig.editor.reset();

    const auto sweep = juce::String (indexOf (*rig.processor, "sweep"));
    EXPECT_EQ (host.events.joinIntoString (","), "begin " + sweep + ",end " + sweep);
    rig.processor->removeListener (&host);
}

TEST (EditorLifetime, NeverLoadsThePageWhileNotShowing)
{
    Rig rig;
    // The editor has no parent or window, so it is not showing even after setVisible.
    rig.editor->tick();
    rig.editor->setVisible (true);
    EXPECT_EQ (rig.transport->loads, 0);
}

TEST (EditorLifetime, OpensAtTheStoredWindowPercentage)
{
    struct Case
    {
        std::optional<int> stored;
        Deliverable deliverable;
        int width, height;
    };
    // At 100 the plugin is 1520 by 536, and the app is 75 pixels taller. No stored value acts as
    // 100. Stored 5 and 500 come out 900 and 2280 wide, so the stored value is held within bounds.
    // Stored 75 gives 1140, three quarters of 1520.
    const Case cases[] = {
        { 100, Deliverable::plugin, 1520, 536 },
        { 100, Deliverable::app, 1520, 611 },
        { std::nullopt, Deliverable::plugin, 1520, 536 },
        { 5, Deliverable::plugin, 900, 330 },
        { 500, Deliverable::plugin, 2280, 789 },
        { 75, Deliverable::app, 1140, 485 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.value_or (-1));
        // false leaves the editor closed, so the setting can be written before open() reads it.
        Rig rig (c.deliverable, false);
        if (c.stored)
        {
            ASSERT_TRUE (kd::EditorSettings::write ("kdWindowPct", *c.stored));
        }
        rig.open();
        EXPECT_EQ (rig.editor->getWidth(), c.width);
        EXPECT_EQ (rig.editor->getHeight(), c.height);
    }
}

// A host may restore state on its own thread while the page asks for the preset base: every
// kdBase holds one whole base, name and values from the same state.
TEST (PresetBase, SentWholeWhileAHostRestoresStateOnAnotherThread)
{
    Rig rig;
    auto& p = *rig.processor;
    juce::MemoryBlock slow, fast;
    p.apvts.getParameter ("park")->setValueNotifyingHost (p.apvts.getParameter ("park")->convertTo0to1 (300.0f));
    // Two states that differ in both name and park, so a base mixing the two shows up as a
    // mismatch.
    p.capturePresetBase ("Slow slap with a long name that no short-string buffer holds", false);
    p.getStateInformation (slow);
    p.apvts.getParameter ("park")->setValueNotifyingHost (p.apvts.getParameter ("park")->convertTo0to1 (20.0f));
    p.capturePresetBase ("Fast", false);
    p.getStateInformation (fast);

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int k = 0; k < 300; ++k)
        {
            const auto& chunk = k % 2 == 0 ? slow : fast;
            p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        done = true;
    });
    int rounds = 0;
    // Each kdReady must send one kdBase, even while the host thread swaps the state under it.
    while (! done)
    {
        rig.page ("kdReady");
        ++rounds;
    }
    host.join();

    int bases = 0;
    for (const auto& s : rig.sent)
    {
        if (s.name != "kdBase")
            continue;
        ++bases;
        const auto name = s.payload["_preset"].toString();
        // The payload holds a double, so it goes through double before becoming float.
        const auto park = static_cast<float> (static_cast<double> (s.payload["park"]));
        if (name == "Fast")
            EXPECT_FLOAT_EQ (park, 20.0f);
        else
            EXPECT_FLOAT_EQ (park, 300.0f) << name;
    }
    // One base per round, so no kdBase was skipped or doubled.
    EXPECT_EQ (bases, rounds);
}
