/*
 * Checks how key presses turn into page key names, JSON combos and the desktop's display text, how
 * the editor answers the page's key-map events through the command manager's key mappings, and how
 * key-map files are exported and imported. The KeyNames tests call the kd::keys functions
 * directly. The MenuKeys tests send page events to a Rig and read the newest kdKeymap message it
 * sent. The KeyMapFiles fixture builds a KeyMapEvents over its own manager and services, and
 * records what it sends and stores in its own fields. A map from a file or from the page must be a
 * JSON object within size and depth bounds; otherwise the stored map is left as it was.
 */
#include "editor/EditorRig.h"

#include "common/Log.h"
#include "common/UserFolders.h"
#include "editor/commands/CommandTable.h"
#include "editor/commands/KDMenuBar.h"
#include "editor/commands/KeyMapEvents.h"
#include "editor/commands/KeyNames.h"

#include <sys/stat.h>

using namespace editorrig;
namespace keys = kd::keys;

// Each pair is checked both ways, so nameOf and codeOf must stay inverses over every listed code;
// for example code 13 names "Enter" and "Enter" reads back as 13.
TEST (KeyNames, NameAKeyAndBack)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        { ' ', "Space" }, { 13, "Enter" }, { 9, "Tab" }, { ',', "Comma" }, { '.', "Period" }, { '/', "Slash" },
        { ';', "Semicolon" }, { '\'', "Quote" }, { '[', "BracketLeft" }, { ']', "BracketRight" }, { '\\', "Backslash" },
        { '-', "Minus" }, { '=', "Equal" }, { '`', "Backquote" }, { '0', "Digit0" }, { '9', "Digit9" }, { 'A', "KeyA" },
        { 'Z', "KeyZ" }, { juce::KeyPress::upKey, "ArrowUp" }, { juce::KeyPress::downKey, "ArrowDown" },
        { juce::KeyPress::leftKey, "ArrowLeft" }, { juce::KeyPress::rightKey, "ArrowRight" }, { juce::KeyPress::F1Key, "F1" },
        { juce::KeyPress::F10Key, "F10" }, { juce::KeyPress::F12Key, "F12" }, { juce::KeyPress::homeKey, "Home" },
        { juce::KeyPress::endKey, "End" }, { juce::KeyPress::pageUpKey, "PageUp" }, { juce::KeyPress::pageDownKey, "PageDown" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (keys::nameOf (c.code), c.name);
        EXPECT_EQ (keys::codeOf (c.name), c.code);
    }
    // Lower-case letters, as the default keys are written, name the same key.
    EXPECT_EQ (keys::nameOf ('q'), "KeyQ");
    // No name: no combination.
    EXPECT_EQ (keys::nameOf (juce::KeyPress::escapeKey), "");
    // A key with no name gives a void combo, the same void that a menu row with no key carries.
    EXPECT_TRUE (keys::comboOf (juce::KeyPress (juce::KeyPress::escapeKey)).isVoid());
    // codeOf returns 0 for every name outside its table: F keys past F12 or below F1, a Key or
    // Digit prefix not followed by exactly one valid character, and the empty string.
    for (const auto* unknown : { "F13", "F0", "F", "KeyAB", "Key", "Digit12", "Escape", "" })
    {
        SCOPED_TRACE (unknown);
        EXPECT_EQ (keys::codeOf (unknown), 0);
    }
}

TEST (KeyNames, CtrlOnlyAndMetaReadAsCtrl)
{
    // commandModifier comes out as ctrl true and meta false. The string comparison also fixes the
    // field order: code, meta, ctrl, alt, shift.
    const auto combo = keys::comboOf (juce::KeyPress ('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (juce::JSON::toString (combo, true), R"({"code": "KeyS", "meta": false, "ctrl": true, "alt": false, "shift": true})");

    // A meta flag from the page is read as Ctrl, so KeyL with meta and alt becomes Ctrl+Alt+L on a
    // lower-case 'l'.
    const auto fromMeta = keys::pressOf (object ({ { "code", "KeyL" }, { "meta", true }, { "alt", true } }));
    EXPECT_EQ (fromMeta, juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0));
    // An unknown code, or no combo at all, gives an invalid KeyPress; the clears in the next
    // MenuKeys test take these same inputs.
    EXPECT_FALSE (keys::pressOf (object ({ { "code", "F13" }, { "ctrl", true } })).isValid());
    EXPECT_FALSE (keys::pressOf (juce::var()).isValid());
}

// As the desktop writes keys, and the page shows them: modifiers Ctrl, Alt, Shift, then the key.
TEST (KeyNames, TextAsTheDesktopWritesIt)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // The modifiers always print in the order Ctrl, Alt, Shift, whatever order the flags were
    // combined in (see the Ctrl+Alt+Shift+B case). Special keys use JUCE's own names, such as
    // "Page Down" and "Return", not the page's code names.
    const struct
    {
        KeyPress press;
        const char* text;
    } cases[] = {
        { KeyPress ('s', ModifierKeys::commandModifier, 0), "Ctrl+S" },
        { KeyPress (',', ModifierKeys::altModifier, 0), "Alt+," },
        { KeyPress ('k', ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier, 0), "Ctrl+Shift+K" },
        { KeyPress ('b', ModifierKeys::shiftModifier | ModifierKeys::altModifier | ModifierKeys::ctrlModifier, 0), "Ctrl+Alt+Shift+B" },
        { KeyPress ('b', ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0), "Ctrl+Alt+B" },
        { KeyPress (' ', ModifierKeys(), 0), "Space" },
        { KeyPress (KeyPress::returnKey, ModifierKeys::ctrlModifier, 0), "Ctrl+Return" },
        { KeyPress (KeyPress::leftKey, ModifierKeys::altModifier, 0), "Alt+Left" },
        { KeyPress (KeyPress::F1Key, ModifierKeys(), 0), "F1" },
        { KeyPress (KeyPress::pageDownKey, ModifierKeys::ctrlModifier, 0), "Ctrl+Page Down" },
        { KeyPress ('4', ModifierKeys::ctrlModifier, 0), "Ctrl+4" },
        { KeyPress ('\\', ModifierKeys::ctrlModifier, 0), "Ctrl+\\" },
        { KeyPress (KeyPress::tabKey, ModifierKeys::ctrlModifier, 0), "Ctrl+Tab" },
        { KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0), "" },
    };
    // Ctrl+Escape gives empty text, which matches Escape having no key name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (keys::textOf (c.press), juce::String (c.text));
    }
}

namespace
{
// Walks the sent messages newest first, so after a set or reset it sees the latest kdKeymap. It
// returns a void var when no row has the id, so chained lookups such as ["combo"]["code"] stay
// void.
juce::var rowFor (const Rig& rig, juce::CommandID id)
{
    for (auto it = rig.sent.rbegin(); it != rig.sent.rend(); ++it)
        if (it->name == "kdKeymap")
            for (const auto& row : *it->payload["menu"].getArray())
                if (static_cast<int> (row["id"]) == static_cast<int> (id))
                    return row;
    return {};
}
} // namespace

// One kdKeymapGet is answered by exactly one kdKeymap. Its json is empty and quit carries the quit
// menu item's id.
TEST (MenuKeys, TheAppSendsOneRowPerCommandWithItsKey)
{
    Rig rig (Deliverable::app);
    rig.page ("kdKeymapGet");
    ASSERT_EQ (rig.names(), juce::StringArray ({ "kdKeymap" }));
    const auto& payload = rig.sent[0].payload;
    EXPECT_EQ (payload["json"].toString(), "");
    EXPECT_EQ (payload["quit"], juce::var (KDMenuBar::quitItemId)) << "the page sends it back for Ctrl+Q";
    // The row count is fixed at 30, one per menu command; adding or removing a command changes it.
    ASSERT_EQ (payload["menu"].getArray()->size(), 30);

    const auto save = rowFor (rig, kd::commands::save);
    EXPECT_EQ (save["name"].toString(), "Save");
    EXPECT_EQ (save["menu"].toString(), "File");
    EXPECT_EQ (save["combo"]["code"].toString(), "KeyS");
    EXPECT_TRUE (static_cast<bool> (save["combo"]["ctrl"]));
    EXPECT_FALSE (static_cast<bool> (save["combo"]["meta"]));
    // About has no default key, so its row carries a void combo.
    EXPECT_TRUE (rowFor (rig, kd::commands::about)["combo"].isVoid());
    EXPECT_EQ (rowFor (rig, kd::commands::settings)["combo"]["code"].toString(), "Comma");
}

// The effect is checked in two places: in the command manager's mappings and in the kdKeymap row
// that the set event sends back.
TEST (MenuKeys, SetClearAndResetFollowTheCommandManager)
{
    Rig rig (Deliverable::app);
    auto& mappings = *rig.editor->commandManagerIfAny()->getKeyMappings();

    rig.page ("kdMenuKeySet", object ({ { "id", static_cast<int> (kd::commands::about) },
                                        { "combo", object ({ { "code", "F5" }, { "meta", true }, { "shift", true } }) } }));
    // F5 with meta and shift is stored as Ctrl+Shift+F5, replacing any earlier press rather than
    // adding to it.
    EXPECT_EQ (mappings.getKeyPressesAssignedToCommand (kd::commands::about),
               juce::Array<juce::KeyPress> ({ juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0) }));
    const auto row = rowFor (rig, kd::commands::about);
    EXPECT_EQ (row["combo"]["code"].toString(), "F5");
    EXPECT_TRUE (static_cast<bool> (row["combo"]["ctrl"]));
    EXPECT_FALSE (static_cast<bool> (row["combo"]["meta"]));

    struct Case
    {
        const char* what;
        juce::var combo;
    };
    // Three inputs that clear a key: no combo, the unknown F13, and "KeyAB". Each one leaves Save
    // with no presses at all. kdMenuKeyReset then restores Ctrl+S, so every case starts from the
    // same mappings.
    const Case clears[] = { { "no combo", juce::var() }, { "F13", object ({ { "code", "F13" } }) }, { "Key and two characters", object ({ { "code", "KeyAB" } }) } };
    for (const auto& c : clears)
    {
        SCOPED_TRACE (c.what);
        rig.page ("kdMenuKeySet", object ({ { "id", static_cast<int> (kd::commands::save) }, { "combo", c.combo } }));
        EXPECT_TRUE (mappings.getKeyPressesAssignedToCommand (kd::commands::save).isEmpty());
        EXPECT_TRUE (rowFor (rig, kd::commands::save)["combo"].isVoid());
        rig.page ("kdMenuKeyReset");
        EXPECT_EQ (rowFor (rig, kd::commands::save)["combo"]["code"].toString(), "KeyS");
    }
    // The reset also dropped the F5 given to About, so About is back to having no key.
    EXPECT_TRUE (rowFor (rig, kd::commands::about)["combo"].isVoid());
}

// The plugin has no command manager. Every event, including set and reset with a real command id,
// is answered with empty json, no menu rows and no quit id. The four events below yield three
// kdKeymap messages.
TEST (MenuKeys, ThePluginHasNoRowsAndChangesNothing)
{
    Rig rig (Deliverable::plugin);
    for (const auto* event : { "kdKeymapGet", "kdMenuKeySet", "kdMenuKeyReset" })
        rig.page (event, object ({ { "id", static_cast<int> (kd::commands::save) }, { "json", "{}" } }));
    rig.page ("kdKeymapSet", object ({ { "json", "{\"a\":1}" } }));
    ASSERT_EQ (rig.names(), juce::StringArray ({ "kdKeymap", "kdKeymap", "kdKeymap" }));
    for (const auto& s : rig.sent)
    {
        EXPECT_EQ (s.payload["json"].toString(), "");
        EXPECT_EQ (s.payload["menu"].getArray()->size(), 0);
        EXPECT_FALSE (s.payload.hasProperty ("quit"));
    }
    EXPECT_EQ (rig.editor->commandManagerIfAny(), nullptr);
}

// The key-map file exchange on its own, with a stand-in store.
class KeyMapFiles : public testing::Test
{
protected:
    // KeyMapEvents gets four hooks: send appends to sent, the loader returns stored, the saver
    // replaces stored, and the fourth is left empty. events is declared last, so every member the
    // lambdas capture exists before its constructor runs.
    KeyMapFiles()
        : events (&manager, services,
                  { [this] (const juce::String& n, const juce::var& v) { sent.push_back ({ n, v }); },
                    [this] { return stored; }, [this] (const juce::String& json) { stored = json; }, {} })
    {
    }

    juce::String logText() const { return kd::Log::file().loadFileAsString(); }

    TempHome home;
    juce::ApplicationCommandManager manager;
    FakeServices services;
    std::vector<Sent> sent;
    // Starts as a marker map, so a refused import or set can be seen leaving it untouched.
    juce::String stored = "{\"old\": true}";
    kd::KeyMapEvents events;
};

// The export asks once for a save target (desktop start, *.kdkeys). It replaces the old contents
// with the page's JSON, turning each line break into CRLF and writing no byte order mark.
TEST_F (KeyMapFiles, ExportWritesCrLfWithoutAByteOrderMarkWhereTheUserChose)
{
    const auto target = home.dir().getChildFile ("out.kdkeys");
    target.replaceWithText ("old contents");
    services.chosen = target;
    events.onKeymapExport (kd::PagePayload (object ({ { "json", "{\n  \"play\": \"Space\",\r\n  \"x\": 1\r}" } })));

    ASSERT_EQ (services.requests.size(), 1u);
    EXPECT_EQ (services.requests[0].title, "Export key map");
    EXPECT_EQ (services.requests[0].start, kd::folders::desktop().getChildFile ("KELDRA keys.kdkeys"));
    EXPECT_EQ (services.requests[0].patterns, "*.kdkeys");
    EXPECT_TRUE (services.requests[0].saving);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // Traced: "{\n" becomes "{\r\n", an existing "\r\n" stays as it is, and a lone "\r" before "}"
    // becomes "\r\n".
    EXPECT_EQ (bytes.toString(), "{\r\n  \"play\": \"Space\",\r\n  \"x\": 1\r\n}");

    // Cancelling writes nothing.
    services.chosen = juce::File();
    // An empty File means the chooser was cancelled. The unchanged file size shows nothing was
    // written.
    events.onKeymapExport (kd::PagePayload (object ({ { "json", "{}" } })));
    EXPECT_EQ (home.dir().getChildFile ("out.kdkeys").getSize(), static_cast<juce::int64> (bytes.getSize()));
}

TEST_F (KeyMapFiles, ImportTakesAnObjectAsItIsAndRefusesTheRest)
{
    struct Case
    {
        const char* what;
        std::string contents;
        bool accepted;
    };
    // nested(d) puts d-1 nested arrays under "a", for a depth of d; for example nested(3) is
    // {"a":[[]]}. Depth 32 is the deepest accepted.
    const auto nested = [] (int depth) { return "{\"a\":" + std::string (static_cast<size_t> (depth - 1), '[') + std::string (static_cast<size_t> (depth - 1), ']') + "}"; };
    // 1,048,576 padding characters plus the wrapper, just over the 1 MiB limit.
    std::string big = "{\"pad\": \"" + std::string (1024 * 1024, 'x') + "\"}";
    // 400,000 escaped quotes of two characters each come to 800,000 characters, under 1 MiB. The
    // case is still refused, so raw size alone does not decide acceptance.
    std::string quotedQuotes = "{\"play\": \"";
    for (int i = 0; i < 400000; ++i)
        quotedQuotes += "\\\"";
    quotedQuotes += "\"}";
    const Case cases[] = {
        { "an object with any members", "{\"play\": \"Space\", \"odd\": [1, {\"x\": null}]}", true },
        { "an empty object", "{}", true },
        { "nested 32 deep", nested (32), true },
        { "an array", "[{\"play\": \"Space\"}]", false },
        { "a number", "7", false },
        { "not JSON", "{\"play\": ", false },
        { "nested 33 deep", nested (33), false },
        { "nested far deeper than the parser's stack", nested (200000), false },
        { "over 1 MiB", big, false },
        { "400,000 quoted quotes (800 KB)", quotedQuotes, false },
    };
    // Each case rewrites the file and resets boxes, sent and stored, so no outcome carries over to
    // the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = home.dir().getChildFile ("in.kdkeys");
        file.replaceWithData (c.contents.data(), c.contents.size());
        services.chosen = file;
        services.boxes.clear();
        sent.clear();
        stored = "{\"old\": true}";

        events.onKeymapImport (kd::PagePayload (object ({})));
        ASSERT_FALSE (services.requests.empty());
        EXPECT_EQ (services.requests.back().title, "Import key map");
        EXPECT_EQ (services.requests.back().start, kd::folders::desktop());
        EXPECT_EQ (services.requests.back().patterns, "*.kdkeys;*.json");
        EXPECT_FALSE (services.requests.back().saving);
        // Drains the log before logText reads the file, so the refusal line can be found there.
        kd::Log::get().drain();

        // An accepted map is stored exactly as the file's bytes, not reformatted. It is sent to
        // the page once and no box is shown.
        if (c.accepted)
        {
            EXPECT_EQ (stored, juce::String (c.contents));
            EXPECT_EQ (sent.size(), 1u);
            EXPECT_TRUE (services.boxes.empty());
            continue;
        }
        // A refused file leaves stored as it was and sends nothing. Instead it shows one warning
        // box naming the file and writes one EVENT line to the log.
        EXPECT_EQ (stored, "{\"old\": true}");
        EXPECT_TRUE (sent.empty());
        ASSERT_EQ (services.boxes.size(), 1u);
        EXPECT_EQ (services.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (services.boxes[0].title, "Import Key Map");
        EXPECT_EQ (services.boxes[0].text, "\"in.kdkeys\" is not a KELDRA key map.\n\nYour keys have not been changed.");
        EXPECT_EQ (services.boxes[0].buttons, juce::StringArray ({ "OK" }));
        EXPECT_TRUE (logText().contains ("EVENT  key map refused - not a key map: in.kdkeys"));
    }
}

TEST_F (KeyMapFiles, ACancelledChooserOrAMissingFileDoesNothing)
{
    // Three choices: an empty File (cancelled), a path that does not exist, and a folder. None of
    // them stores, sends or shows a box.
    for (const auto& chosen : { juce::File(), home.dir().getChildFile ("gone.kdkeys"), home.dir() })
    {
        services.chosen = chosen;
        events.onKeymapImport (kd::PagePayload (object ({})));
    }
    EXPECT_TRUE (sent.empty());
    EXPECT_TRUE (services.boxes.empty());
    EXPECT_EQ (stored, "{\"old\": true}");
}

// Only a regular file is read, after the links the user made: a FIFO would wait for a writer and
// /dev/zero never end.
TEST_F (KeyMapFiles, OnlyARegularFileIsRead)
{
    const auto real = home.dir().getChildFile ("real.kdkeys");
    ASSERT_TRUE (real.replaceWithText ("{\"play\": \"Space\"}"));
    const auto fifo = home.dir().getChildFile ("fifo.kdkeys");
    // mkfifo makes a named pipe; opening it for reading would block until some writer appears.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Case
    {
        const char* what;
        juce::File target;
        bool accepted;
    };
    const Case cases[] = {
        { "a FIFO", fifo, false },
        { "a link to /dev/zero", juce::File ("/dev/zero"), false },
        { "a link to a regular key map", real, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto link = home.dir().getChildFile ("link.kdkeys");
        // Passing true replaces link.kdkeys on each pass, so each case points the same link at its
        // own target.
        ASSERT_TRUE (c.target.createSymbolicLink (link, true));
        // The FIFO is chosen directly and the other targets through the link, so the link is
        // resolved to its target before the regular-file check.
        services.chosen = c.target == fifo ? fifo : link;
        services.boxes.clear();
        stored = "{\"old\": true}";
        events.onKeymapImport (kd::PagePayload (object ({})));
        EXPECT_EQ (stored, c.accepted ? juce::String ("{\"play\": \"Space\"}") : juce::String ("{\"old\": true}"));
        EXPECT_EQ (services.boxes.size(), c.accepted ? 0u : 1u);
    }
}

// A map from the page is stored, and a stored one sent, only within the same bounds as a file.
TEST_F (KeyMapFiles, TheMapFromThePageAndTheStoredMapAreBounded)
{
    // The same 800,000-character escaped-quote value that the import refuses.
    const auto huge = "{\"play\": \"" + juce::String::repeatedString ("\\\"", 400000) + "\"}";
    // A page map beyond the bounds is not stored; the valid one right after it is stored verbatim.
    events.onKeymapSet (kd::PagePayload (object ({ { "json", huge } })));
    EXPECT_EQ (stored, "{\"old\": true}");
    events.onKeymapSet (kd::PagePayload (object ({ { "json", "{\"play\":{\"code\":\"Space\"}}" } })));
    EXPECT_EQ (stored, "{\"play\":{\"code\":\"Space\"}}");

    stored = huge;
    sent.clear();
    // A stored map beyond the bounds is still answered with one kdKeymap, but with empty json, and
    // what is stored is not rewritten.
    events.pushKeymap();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].payload["json"].toString(), "");
    EXPECT_EQ (stored, huge);
}
