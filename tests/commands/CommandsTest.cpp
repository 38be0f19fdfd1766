/*
 * Tests the command table, the command runner and the app menu bar. The table tests check each
 * command's id order, text, category, default key, enable and tick rules, and menu placement.
 * CommandRig builds kd::EditorCommands with callbacks that record every panel event, init push,
 * change, save action and edit action, so each perform can be checked by what it recorded and by
 * the boxes the fake services show. The last tests use editorrig::Rig to check the page handshake,
 * kdMenuKey messages and the menu bar that the app editor builds from the table.
 */
#include "editor/EditorRig.h"

#include "editor/commands/CommandTable.h"
#include "editor/commands/EditorCommands.h"
#include "editor/commands/KDMenuBar.h"

using namespace editorrig;
namespace cmd = kd::commands;

// ids are compared by position, so the cases follow allCommands' order. 0x4B44001D is not in the
// table and is checked at the end.
TEST (CommandTable, ThirtyCommandsWithTheirTextsMenusAndKeys)
{
    struct Case
    {
        juce::CommandID id;
        const char* text;
        const char* category;
        juce::KeyPress key;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    // The third KeyPress argument is a zero text character. A default-constructed KeyPress is
    // invalid and means the command has no default key.
    const auto k = [] (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); };
    const Case cases[] = {
        { 0x4B440001, "About KELDRA", "KELDRA", {} },
        { 0x4B440002, "Check for Updates\xe2\x80\xa6", "KELDRA", {} },
        { 0x4B440003, "Settings\xe2\x80\xa6", "KELDRA", k (',', ctrl) },
        { 0x4B440004, "New Session", "File", k ('n', ctrl) },
        { 0x4B440005, "Open Session\xe2\x80\xa6", "File", k ('o', ctrl) },
        { 0x4B440006, "Save", "File", k ('s', ctrl) },
        { 0x4B440007, "Save As\xe2\x80\xa6", "File", k ('s', ctrl | shift) },
        { 0x4B440008, "Revert to Saved", "File", {} },
        { 0x4B440009, "Import Audio\xe2\x80\xa6", "File", k ('i', ctrl) },
        { 0x4B44000A, "Bounce", "File", k ('b', ctrl | alt) },
        { 0x4B44000B, "Undo", "Edit", k ('z', ctrl) },
        { 0x4B44000C, "Redo", "Edit", k ('z', ctrl | shift) },
        { 0x4B44000D, "Cut", "Edit", k ('x', ctrl) },
        { 0x4B44000E, "Copy", "Edit", k ('c', ctrl) },
        { 0x4B44000F, "Paste", "Edit", k ('v', ctrl) },
        { 0x4B440010, "Select All", "Edit", k ('a', ctrl) },
        { 0x4B440011, "Minimize", "Window", k ('m', ctrl) },
        { 0x4B440012, "Bring All to Front", "Window", {} },
        { 0x4B440013, "Sessions", "Window", {} },
        { 0x4B440014, "Bounce", "Window", {} },
        { 0x4B440015, "Quick Keys", "Window", k ('k', ctrl | shift) },
        { 0x4B440016, "KELDRA Manual", "Help", {} },
        { 0x4B440017, "Send Report", "Help", {} },
        { 0x4B440018, "100 %", "Window", {} },
        { 0x4B440019, "90 %", "Window", {} },
        { 0x4B44001A, "75 %", "Window", {} },
        { 0x4B44001B, "60 %", "Window", {} },
        { 0x4B44001C, "Low Latency Mode (20 ms)", "KELDRA", {} },
        { 0x4B44001E, "Auto ZERO CHASE", "KELDRA", {} },
        { 0x4B44001F, "Zero On VARI-SPEED", "KELDRA", {} },
    };
    juce::Array<juce::CommandID> ids;
    cmd::allCommands (ids);
    // There are exactly as many ids as cases, so the loop below covers every command.
    ASSERT_EQ (ids.size(), 30);
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.text);
        EXPECT_EQ (ids[static_cast<int> (i)], c.id);
        juce::ApplicationCommandInfo info (c.id);
        // fillInfo is given a default State here, since only the fixed texts and keys are checked.
        ASSERT_TRUE (cmd::fillInfo (c.id, {}, info));
        EXPECT_EQ (info.shortName, juce::String (juce::CharPointer_UTF8 (c.text)));
        EXPECT_EQ (info.description, "");
        EXPECT_EQ (info.categoryName, c.category);
        if (c.key.isValid())
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> ({ c.key }));
        else
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    }
    // This id lies between ids that are in the table. fillInfo must refuse it and leave the info
    // it was given unchanged.
    juce::ApplicationCommandInfo outside (0x4B44001D);
    outside.shortName = "untouched";
    EXPECT_FALSE (cmd::fillInfo (0x4B44001D, {}, outside));
    EXPECT_EQ (outside.shortName, "untouched");
}

// Each case lists every disabled and every ticked command, and every other id must be neither. A
// size item is ticked only when windowPct matches its value exactly, so 120 ticks none and the
// default state ticks 100 %.
TEST (CommandTable, EnableAndTickRules)
{
    using State = cmd::State;
    struct Case
    {
        const char* what;
        State state;
        juce::Array<juce::CommandID> disabled;
        juce::Array<juce::CommandID> ticked;
    };
    // make starts from a default State and applies the case's changes, so each case sets only the
    // fields it needs.
    const auto make = [] (auto change) { State s; change (s); return s; };
    const Case cases[] = {
        { "no session, fresh history", {}, { cmd::save, cmd::saveAs, cmd::revert, cmd::importAudio, cmd::bounceFile, cmd::undo, cmd::redo, cmd::bounceWindow }, { cmd::size100 } },
        { "named, not saved, audio", make ([] (State& s) { s.named = true; s.audioLoaded = true; s.windowPct = 75; }),
          { cmd::revert, cmd::undo, cmd::redo }, { cmd::size75 } },
        { "saved, history both ways, switches on",
          make ([] (State& s) { s.named = s.fileSaved = s.canUndo = s.canRedo = true; s.live = s.autochase = s.autozero = true; s.windowPct = 60; }),
          { cmd::bounceFile, cmd::bounceWindow }, { cmd::size60, cmd::lowLatency, cmd::autoChase, cmd::autoZero } },
        { "bouncing", make ([] (State& s) { s.named = s.fileSaved = s.audioLoaded = s.bouncing = true; s.windowPct = 90; }),
          { cmd::newSession, cmd::openSession, cmd::importAudio, cmd::bounceFile, cmd::bounceWindow, cmd::undo, cmd::redo }, { cmd::size90 } },
        { "a text field is edited", make ([] (State& s) { s.pageEditing = true; s.windowPct = 120; }),
          { cmd::save, cmd::saveAs, cmd::revert, cmd::importAudio, cmd::bounceFile, cmd::bounceWindow }, {} },
    };
    juce::Array<juce::CommandID> ids;
    cmd::allCommands (ids);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto id : ids)
        {
            juce::ApplicationCommandInfo info (id);
            cmd::fillInfo (id, c.state, info);
            // The id is printed in hex on failure, matching how the table writes ids.
            EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0, c.disabled.contains (id)) << std::hex << id;
            EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, c.ticked.contains (id)) << std::hex << id;
        }
    }
}

// Menus 0 to 4 are read. A zero entry is a separator and is skipped. The sorted ids seen must
// equal the full id list, so a missing or duplicated command makes the arrays differ. An index
// past the last menu gives an empty list.
TEST (CommandTable, MenusHoldEveryCommandOnce)
{
    EXPECT_EQ (cmd::menuNames(), juce::StringArray ({ "KELDRA", "File", "Edit", "Window", "Help" }));
    juce::Array<juce::CommandID> seen;
    for (int m = 0; m < 5; ++m)
        for (const auto id : cmd::menuItems (m))
            if (id != 0)
                seen.add (id);
    juce::Array<juce::CommandID> ids;
    cmd::allCommands (ids);
    seen.sort();
    EXPECT_EQ (seen, ids);
    EXPECT_TRUE (cmd::menuItems (5).isEmpty());
}

namespace
{
// Records what each command does through callbacks passed to EditorCommands. These are a state
// getter, a panel event recorder, counters for init pushes and changes, the save and ask-name
// pair, and rig actions for undo, copy and revert. commands is declared last, so home, processor,
// services and state are all built before its constructor uses them.
struct CommandRig
{
    CommandRig()
        : commands (*processor, services,
                    { [this] { return state; }, [this] (kd::PagePanel p) { panels.add (kd::PageLink::eventFor (p)); },
                      [this] { ++inits; }, [this] { ++changes; },
                      { [this] { calls.add ("save"); }, [this] { calls.add ("ask name"); } },
                      { { cmd::undo, [this] { calls.add ("undo"); } }, { cmd::copy, [this] { calls.add ("copy"); } },
                        { cmd::revert, [this] { calls.add ("revert"); } } } })
    {
    }

    TempHome home;
    std::unique_ptr<ChainProcessor> processor = std::make_unique<ChainProcessor>();
    FakeServices services;
    cmd::State state;
    juce::StringArray panels, calls;
    int inits = 0, changes = 0;
    kd::EditorCommands commands;
};

// What a host sees of gestures.
struct GestureCount final : juce::AudioProcessorListener
{
    // The listener is added in the constructor and removed in the destructor, so it never outlives
    // the processor's listener list.
    explicit GestureCount (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCount() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    juce::AudioProcessor& processor;
    int begins = 0, ends = 0;
};
} // namespace

// The ids are zero, one below the first, a gap inside the table, one past the last and an
// unrelated value. Each one is refused with no callback and no box.
TEST (Commands, PerformRefusesAnIdOutsideTheTable)
{
    CommandRig rig;
    for (const juce::CommandID id : { 0, 0x4B440000, 0x4B44001D, 0x4B440020, 0x12345678 })
        EXPECT_FALSE (rig.commands.perform (id));
    EXPECT_TRUE (rig.calls.isEmpty());
    EXPECT_TRUE (rig.services.boxes.empty());
}

// Each toggle gets a fresh rig so the parameter starts from its default. One perform flips it
// between 0 and 1 inside one begin/end gesture pair and pushes init and change once, and a second
// perform flips it back.
TEST (Commands, AToggleFlipsItsSwitchInOneGestureAndPushesInit)
{
    for (const auto id : { cmd::lowLatency, cmd::autoChase, cmd::autoZero })
    {
        CommandRig rig;
        auto* p = rig.processor->apvts.getParameter (cmd::toggledParameter (id));
        const bool was = p->getValue() > 0.5f;
        GestureCount host (*rig.processor);
        EXPECT_TRUE (rig.commands.perform (id));
        EXPECT_EQ (p->getValue(), was ? 0.0f : 1.0f);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_EQ (rig.inits, 1);
        EXPECT_EQ (rig.changes, 1);
        rig.commands.perform (id);
        EXPECT_EQ (p->getValue(), was ? 1.0f : 0.0f);
    }
}

// An unnamed session ignores save. A named session whose file is not saved asks for a name, and
// only a named, saved session saves in place.
TEST (Commands, SaveAsksForANameWhenTheFileIsGone)
{
    CommandRig rig;
    rig.commands.perform (cmd::save);
    EXPECT_TRUE (rig.calls.isEmpty());
    rig.state.named = true;
    rig.commands.perform (cmd::save);
    rig.state.fileSaved = true;
    rig.commands.perform (cmd::save);
    EXPECT_EQ (rig.calls, juce::StringArray ({ "ask name", "save" }));
}

// The Revert box is the session flows' own: the command hands each press to them, asking nothing itself.
TEST (Commands, RevertGoesToTheSessionFlows)
{
    // Both presses reach the revert callback, and the services show no box.
    CommandRig rig;
    rig.state.named = rig.state.fileSaved = true;
    EXPECT_TRUE (rig.commands.perform (cmd::revert));
    EXPECT_TRUE (rig.commands.perform (cmd::revert));
    EXPECT_EQ (rig.calls, juce::StringArray ({ "revert", "revert" }));
    EXPECT_TRUE (rig.services.boxes.empty());
}

// About shows one box through the services, with no icon, the title, the about text and a single
// OK button.
TEST (Commands, AboutIsAShortBoxWithoutAnIcon)
{
    CommandRig rig;
    rig.commands.perform (cmd::about);
    ASSERT_EQ (rig.services.boxes.size(), 1u);
    EXPECT_EQ (rig.services.boxes[0].icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (rig.services.boxes[0].title, "About KELDRA");
    EXPECT_TRUE (rig.services.boxes[0].text.startsWith ("KELDRA 0.3.82\n"));
    EXPECT_EQ (rig.services.boxes[0].buttons, juce::StringArray ({ "OK" }));

    // aboutText adds the link line and the support line only when each is non-empty.
    EXPECT_EQ (kd::EditorCommands::aboutText ("", ""), "KELDRA 0.3.82\nThrough-zero tape flanging\nby Ostrel");
    EXPECT_EQ (kd::EditorCommands::aboutText ("https://example.org", "help@example.org"),
               "KELDRA 0.3.82\nThrough-zero tape flanging\nby Ostrel\nhttps://example.org\nSupport: help@example.org");
}

// Both bounce commands open the same print panel, so their event name appears twice.
TEST (Commands, PanelsAndEditActions)
{
    CommandRig rig;
    for (const auto id : { cmd::sessions, cmd::bounceFile, cmd::bounceWindow, cmd::quickKeys })
        rig.commands.perform (id);
    EXPECT_EQ (rig.panels, juce::StringArray ({ "kdSessionsOpen", "kdPrintOpen", "kdPrintOpen", "kdKeysOpen" }));

    // The rig's own edit actions, unless a page text field is edited (it edits itself).
    rig.commands.perform (cmd::undo);
    rig.commands.perform (cmd::copy);
    rig.state.pageEditing = true;
    rig.commands.perform (cmd::undo);
    rig.commands.perform (cmd::copy);
    // selectAll has no rig action, so it records nothing in either state.
    rig.commands.perform (cmd::selectAll);
    EXPECT_EQ (rig.calls, juce::StringArray ({ "undo", "copy" }));
}

// Before kdReady, panel commands send nothing and only remember which panels to open. The
// handshake then sends each one once: sessions was invoked twice but appears once, and the keys
// panel comes last.
TEST (Commands, BeforeTheHandshakePanelsLeaveOnlyTheirFlags)
{
    Rig rig (Deliverable::app);
    auto& manager = *rig.editor->commandManagerIfAny();
    for (const auto id : { cmd::sessions, cmd::quickKeys, cmd::sessions })
        EXPECT_TRUE (manager.invokeDirectly (id, false));
    EXPECT_TRUE (rig.sent.empty());
    rig.page ("kdReady");
    juce::StringArray panels;
    for (const auto& name : rig.names())
        if (name.endsWith ("Open"))
            panels.add (name);
    EXPECT_EQ (panels, juce::StringArray ({ "kdSessionsOpen", "kdKeysOpen" }));
    EXPECT_EQ (rig.names()[rig.names().size() - 1], "kdKeysOpen") << "after the rest of the handshake";
}

// In the app, kdMenuKey runs a command as its key would. The disabled bounce and an id outside the
// table do nothing, while Quick Keys opens its panel. The plugin ignores the message altogether.
TEST (Commands, MenuKeysRunAsKeyPressesInTheAppOnly)
{
    {
        Rig rig (Deliverable::app);
        rig.page ("kdReady");
        rig.sent.clear();
        // Bounce without audio is disabled: nothing. Quick Keys is not.
        rig.page ("kdMenuKey", object ({ { "id", static_cast<int> (cmd::bounceFile) } }));
        rig.page ("kdMenuKey", object ({ { "id", static_cast<int> (cmd::quickKeys) } }));
        rig.page ("kdMenuKey", object ({ { "id", 12345 } }));
        EXPECT_EQ (rig.names(), juce::StringArray ({ "kdKeysOpen" }));
    }
    {
        Rig rig (Deliverable::plugin);
        rig.page ("kdReady");
        rig.sent.clear();
        rig.page ("kdMenuKey", object ({ { "id", static_cast<int> (cmd::quickKeys) } }));
        EXPECT_TRUE (rig.sent.empty());
    }
}

// The menu bar takes its names and items from the command table, and the first menu also ends with
// a quit item. Shortcuts are written in the page's Ctrl+S style. The Window menu ticks only the
// item that matches the default window size, and the plugin editor has no menu bar.
TEST (MenuBar, NamesAndItemsComeFromTheCommands)
{
    Rig rig (Deliverable::app);
    auto* bar = rig.editor->menuBarIfAny();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getMenuBarNames(), juce::StringArray ({ "KELDRA", "File", "Edit", "Window", "Help" }));

    juce::StringArray first;
    const auto keldraMenu = bar->getMenuForIndex (0, "KELDRA");
    for (juce::PopupMenu::MenuItemIterator it (keldraMenu); it.next();)
        first.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    EXPECT_EQ (first.joinIntoString ("|"),
               juce::String (juce::CharPointer_UTF8 ("About KELDRA|Check for Updates\xe2\x80\xa6|-|Settings\xe2\x80\xa6|-|Low Latency Mode (20 ms)|Auto ZERO CHASE|Zero On VARI-SPEED|-|Quit KELDRA")));

    // The keys read as the page writes them, not JUCE's "ctrl + S".
    juce::StringArray keyed;
    for (int menu = 0; menu < 5; ++menu)
    {
        const auto items = bar->getMenuForIndex (menu, {});
        for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
            if (it.getItem().shortcutKeyDescription.isNotEmpty())
                keyed.add (it.getItem().text + " = " + it.getItem().shortcutKeyDescription);
    }
    EXPECT_EQ (keyed.joinIntoString ("|"),
               juce::String (juce::CharPointer_UTF8 ("Settings\xe2\x80\xa6 = Ctrl+,|Quit KELDRA = Ctrl+Q|New Session = Ctrl+N|"
                                                     "Open Session\xe2\x80\xa6 = Ctrl+O|Save = Ctrl+S|Save As\xe2\x80\xa6 = Ctrl+Shift+S|"
                                                     "Import Audio\xe2\x80\xa6 = Ctrl+I|Bounce = Ctrl+Alt+B|Undo = Ctrl+Z|"
                                                     "Redo = Ctrl+Shift+Z|Cut = Ctrl+X|Copy = Ctrl+C|Paste = Ctrl+V|"
                                                     "Select All = Ctrl+A|Minimize = Ctrl+M|Quick Keys = Ctrl+Shift+K")));

    juce::StringArray window;
    const auto windowMenu = bar->getMenuForIndex (3, "Window");
    for (juce::PopupMenu::MenuItemIterator it (windowMenu); it.next();)
        if (it.getItem().isTicked)
            window.add (it.getItem().text);
    EXPECT_EQ (window, juce::StringArray ({ "100 %" }));

    Rig plugin (Deliverable::plugin);
    EXPECT_EQ (plugin.editor->menuBarIfAny(), nullptr);
}
