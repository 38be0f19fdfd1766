/*
 * Checks how the standalone app keeps its session keeping, menu keys, transport key map and input
 * mute in the settings that the wrapper's holder owns. Each fixture test starts the holder, drives
 * the editor page with named messages or calls the kd::app functions directly, then reads the
 * values back. It reads them through settings(), through the file on disk (onDisk, settingsFile),
 * or after stopHolder and startHolder, which shows that a value survived a restart. The last test
 * runs with no holder and checks that the same calls leave the defaults in place and create no
 * settings file.
 */
#include "AppRig.h"

#include "common/UntrustedXml.h"
#include "editor/commands/CommandTable.h"
#include "shell/AppSettings.h"

using approg::AppRig;
using approg::onDisk;
using editorrig::object;

// The table fixes the rules for both values. An unset or unreadable autosave gives 60, and
// autosave stays within 60..1800. Backups default to 10 and stay within 1..999. For example, "0"
// backups read as 1, "5000" as 999, "12x" falls back to 10, and "99999999999" becomes 999 rather
// than overflowing.
TEST_F (AppRig, StoredSessionValuesAreClampedAndOddTextReadsAsTheDefault)
{
    // A null pointer leaves that key unset, so the reader's default path is tested, not just its
    // parsing.
    struct Case
    {
        const char* autosave;
        const char* backups;
        int autosaveSec, backupKeep;
    };
    const Case cases[] = {
        { nullptr, nullptr, 60, 10 }, { "30", "0", 60, 1 },     { "4000", "5000", 1800, 999 },
        { "600", "25", 600, 25 },     { "abc", "12x", 60, 10 }, { "", "-3", 60, 1 },
        { "1e9", "99999999999", 1800, 999 },
    };
    startHolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.autosave) + " / " + juce::String (c.backups));
        // Both keys are removed on each pass so that a value left by the previous case cannot leak
        // into a case that leaves one of them unset.
        settings().removeValue ("kdAutosaveSec");
        settings().removeValue ("kdBackupKeep");
        if (c.autosave != nullptr)
            settings().setValue ("kdAutosaveSec", c.autosave);
        if (c.backups != nullptr)
            settings().setValue ("kdBackupKeep", c.backups);
        const auto kept = kd::app::readSessionKeeping();
        EXPECT_EQ (kept.autosaveSec, c.autosaveSec);
        EXPECT_EQ (kept.backupKeep, c.backupKeep);
    }
}

// onDisk is read while the holder still runs, so the store must save the file itself rather than
// wait for the holder to stop.
TEST_F (AppRig, TheSettingsWindowsValuesAreWrittenAndSavedAtOnce)
{
    startHolder();
    kd::app::storeSessionKeeping ({ 300, 25 });
    EXPECT_EQ (onDisk ("kdAutosaveSec"), "300");
    EXPECT_EQ (onDisk ("kdBackupKeep"), "25");

    // Restarting the holder makes readSessionKeeping go to the file and not to values still in
    // memory.
    stopHolder();
    startHolder();
    const auto kept = kd::app::readSessionKeeping();
    EXPECT_EQ (kept.autosaveSec, 300);
    EXPECT_EQ (kept.backupKeep, 25);
}

// kdMenuKeySet with a combo gives a command that key, while one without a combo clears the
// command's keys. Here about gains Ctrl+Shift+F5 and save loses its default Ctrl+S.
TEST_F (AppRig, AChangedMenuKeyIsStoredAndANewEditorRestoresIt)
{
    const juce::KeyPress f5 (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress ctrlS ('s', juce::ModifierKeys::commandModifier, 0);
    startHolder();
    openEditor();
    page ("kdMenuKeySet", object ({ { "id", static_cast<int> (kd::commands::about) },
                                    { "combo", object ({ { "code", "F5" }, { "ctrl", true }, { "shift", true } }) } }));
    page ("kdMenuKeySet", object ({ { "id", static_cast<int> (kd::commands::save) } }));

    // Saved at once, as a document of the differences from the defaults.
    // The file holds the document itself, not its text.
    const auto file = juce::parseXML (approg::settingsFile());
    ASSERT_NE (file, nullptr);
    // The setting is stored as a KEYMAPPINGS child element under its VALUE, and no val attribute
    // holds it as escaped text.
    const auto* value = file->getChildByAttribute ("name", "kdMenuKeys");
    ASSERT_NE (value, nullptr);
    ASSERT_NE (value->getChildByName ("KEYMAPPINGS"), nullptr);
    EXPECT_FALSE (value->hasAttribute ("val"));
    auto stored = kd::parseUntrustedXml (onDisk ("kdMenuKeys"));
    ASSERT_NE (stored, nullptr);
    // Two differences are kept: the mapping added for about and the removal of save's default key.
    EXPECT_EQ (stored->getNumChildElements(), 2);
    EXPECT_NE (stored->getChildByAttribute ("commandId", juce::String::toHexString ((int) kd::commands::about)), nullptr);

    // Another editor, and another run of the app, start with the changed keys.
    closeEditor();
    openEditor();
    EXPECT_EQ (keysOf (kd::commands::about), juce::Array<juce::KeyPress> ({ f5 }));
    EXPECT_TRUE (keysOf (kd::commands::save).isEmpty());
    stopHolder();
    startHolder();
    openEditor();
    EXPECT_EQ (keysOf (kd::commands::about), juce::Array<juce::KeyPress> ({ f5 }));
    // kdKeymapGet reports the menu rows as well, and the loop checks that the about row shows the
    // restored F5 code.
    page ("kdKeymapGet");
    bool rowSeen = false;
    for (const auto& row : *last ("kdKeymap")["menu"].getArray())
        if ((int) row["id"] == (int) kd::commands::about)
            rowSeen = row["combo"]["code"].toString() == "F5";
    EXPECT_TRUE (rowSeen);

    // A reset keeps no differences at all.
    page ("kdMenuKeyReset");
    stored = kd::parseUntrustedXml (onDisk ("kdMenuKeys"));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "KEYMAPPINGS");
    EXPECT_EQ (stored->getNumChildElements(), 0);
    closeEditor();
    openEditor();
    EXPECT_EQ (keysOf (kd::commands::save), juce::Array<juce::KeyPress> ({ ctrlS }));
    EXPECT_TRUE (keysOf (kd::commands::about).isEmpty());
}

// Only a complete document with a KEYMAPPINGS root, matched regardless of case, within the guarded
// reader's depth limit, is applied. An unterminated, foreign, empty or too deep document leaves
// the defaults.
TEST_F (AppRig, OnlyAKeyMappingDocumentIsRestored)
{
    const auto about = juce::String::toHexString ((int) kd::commands::about);
    // commandId is written in hex, as in the stored documents checked above, and the key text
    // "ctrl + F6" gives the expected F6 with ctrl.
    const auto mapping = "<MAPPING commandId=\"" + about + "\" description=\"About\" key=\"ctrl + F6\"/>";
    // Deeper than the guarded reader takes, though the framework's parser would restore it.
    const auto deep = "<KEYMAPPINGS basedOnDefaults=\"1\">" + mapping + juce::String::repeatedString ("<X>", 20)
                    + juce::String::repeatedString ("</X>", 20) + "</KEYMAPPINGS>";
    struct Case
    {
        juce::String text;
        bool restored;
    };
    const Case cases[] = {
        { "<KEYMAPPINGS basedOnDefaults=\"1\">" + mapping + "</KEYMAPPINGS>", true },
        { "<keyMappings basedOnDefaults=\"1\">" + mapping + "</keyMappings>", true },
        { "<OTHERKEYS basedOnDefaults=\"1\">" + mapping + "</OTHERKEYS>", false },
        { "<KEYMAPPINGS basedOnDefaults=\"1\">" + mapping, false },
        { "not a document", false },
        { "", false },
        { deep, false },
    };
    startHolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substring (0, 60));
        // Each case writes the value before opening an editor and closes it at the end, so every
        // round restores from a new editor.
        settings().setValue ("kdMenuKeys", c.text);
        openEditor();
        const auto keys = keysOf (kd::commands::about);
        if (c.restored)
            EXPECT_EQ (keys, juce::Array<juce::KeyPress> ({ juce::KeyPress (juce::KeyPress::F6Key, juce::ModifierKeys::ctrlModifier, 0) }));
        else
            EXPECT_TRUE (keys.isEmpty());
        // Save keeps its single default key in every case, so a refused document never removes the
        // defaults.
        EXPECT_EQ (keysOf (kd::commands::save).size(), 1) << "the defaults stay";
        closeEditor();
    }
}

// The transport key map is kept as opaque text. CRLF and LF endings, escaped quotes, UTF-8 and
// XML-special characters all come back byte for byte from the file and from the page, and before
// any set the page gets an empty string.
TEST_F (AppRig, TheTransportKeyMapIsKeptAndGivenBackUnchanged)
{
    const juce::String map = "{\r\n  \"play\": \"Space\",\n  \"name\": \"caf\xc3\xa9 <&> \\\"q\\\"\"\r\n}";
    startHolder();
    openEditor();
    page ("kdKeymapGet");
    EXPECT_EQ (last ("kdKeymap")["json"].toString(), "");

    page ("kdKeymapSet", object ({ { "json", map } }));
    EXPECT_EQ (onDisk ("kdKeymap"), map);
    page ("kdKeymapGet");
    EXPECT_EQ (last ("kdKeymap")["json"].toString(), map);

    // An accepted import keeps the file's text as it was read.
    const juce::String imported = "{\"stop\": \"KeyS\"}\r\n";
    // services->chosen stands in for the file the chooser returns, so kdKeymapImport reads this
    // file.
    const auto file = approg::home().dir().getChildFile ("in.kdkeys");
    ASSERT_TRUE (file.replaceWithText (imported));
    services->chosen = file;
    page ("kdKeymapImport");
    EXPECT_EQ (onDisk ("kdKeymap"), imported);

    stopHolder();
    startHolder();
    openEditor();
    page ("kdKeymapGet");
    EXPECT_EQ (last ("kdKeymap")["json"].toString(), imported);
}

// The mute is set on before each of two editor starts, and each start clears it. After the holder
// stops, the file holds "0".
TEST_F (AppRig, EveryEditorStartSwitchesTheInputMuteOff)
{
    startHolder();
    for (int i = 0; i < 2; ++i)
    {
        holder->getMuteInputValue() = true;
        openEditor();
        EXPECT_FALSE ((bool) holder->getMuteInputValue().getValue());
        closeEditor();
    }
    stopHolder();
    EXPECT_EQ (onDisk ("shouldMuteInput"), "0");
}

// Without the wrapper's holder the app's editor keeps its defaults and writes no settings.
TEST (AppWithoutHolder, DefaultsAndNoWrites)
{
    // home() prepares the test home, and the file is deleted so that its absence at the end shows
    // nothing was written.
    approg::home();
    approg::settingsFile().deleteFile();
    ASSERT_FALSE (kd::app::hasHolder());
    const auto kept = kd::app::readSessionKeeping();
    EXPECT_EQ (kept.autosaveSec, 60);
    EXPECT_EQ (kept.backupKeep, 10);

    // An app-deliverable rig with no holder receives the same page messages that would otherwise
    // store keys and the key map.
    editorrig::Rig rig (editorrig::Deliverable::app);
    rig.page ("kdMenuKeySet", object ({ { "id", static_cast<int> (kd::commands::about) }, { "combo", object ({ { "code", "F5" } }) } }));
    rig.page ("kdKeymapSet", object ({ { "json", "{\"a\": 1}" } }));
    rig.page ("kdKeymapGet");
    // The key map set above was not kept, so the page gets the empty default.
    EXPECT_EQ (rig.last ("kdKeymap")["json"].toString(), "");
    kd::app::storeSessionKeeping ({ 300, 5 });
    kd::app::unmuteInput();
    EXPECT_FALSE (approg::settingsFile().exists());
    // The check also covers the config path under the rig's own home, named with the version text.
    EXPECT_FALSE (rig.home.dir().getChildFile (juce::String (".config/KELDRA ") + kd::kVersionText + ".settings").exists());
}
