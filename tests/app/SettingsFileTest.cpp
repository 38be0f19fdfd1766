#include "AppRig.h"
#include "SetAsideFailure.h"

#include "common/Log.h"
#include "common/RegularFile.h"
#include "shell/AppSettings.h"

#include <sys/stat.h>

using approg::AppRig;
using approg::settingsFile;

namespace
{
// Elements nested `levels` deep, entity-encoded as a value in the file holds them: no '<' in the
// file, so the file itself passes the guard, and the framework parses the decoded value.
juce::String nestedValue (int levels)
{
    return juce::String::repeatedString ("&lt;a>", levels) + juce::String::repeatedString ("&lt;/a>", levels);
}

juce::String settingsWith (const juce::String& key, const juce::String& encodedValue)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"kdAutosaveSec\" val=\"300\"/><VALUE name=\""
           + key + "\" val=\"" + encodedValue + "\"/></PROPERTIES>\n";
}
} // namespace

TEST_F (AppRig, TheAppOpensItsOwnSettingsFile)
{
    EXPECT_EQ (kd::app::settingsOptions().getDefaultFile(), settingsFile());
}

// "audioSetup" is parsed as the holder starts, any other value on every save: each one the guard
// refuses is dropped, its default used, and the rest of the file kept.
TEST_F (AppRig, ADeepValueIsDroppedAndTheRestOfTheFileKept)
{
    for (const auto* key : { "audioSetup", "kdOther", "filterState" })
    {
        SCOPED_TRACE (key);
        ASSERT_TRUE (settingsFile().replaceWithText (settingsWith (key, nestedValue (40000))));
        startHolderAsTheAppDoes();
        EXPECT_FALSE (settings().containsKey (key));
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 300);
        EXPECT_NE (devices().getCurrentAudioDevice(), nullptr);

        kd::app::storeSessionKeeping ({ 600, 20 });
        stopHolder();
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("&lt;a>&lt;a>"));
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("<a><a>"));
        EXPECT_FALSE (settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused").exists());
        startHolderAsTheAppDoes();
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 600);
        stopHolder();
    }
}

// A value so dense with entities that the framework's parser would hold the start over it (as text,
// or in an element the framework parses again) is dropped and logged, its default used and the
// rest of the file kept.
TEST_F (AppRig, AValueDenseWithEntitiesIsDroppedAndTheRestOfTheFileKept)
{
    const auto quotes = juce::String::repeatedString ("&quot;", 80000);
    struct Case
    {
        const char* key;
        juce::String value; // as the file holds it
    };
    const Case cases[] = {
        { "kdKeymap", " val=\"{&quot;play&quot;:&quot;" + quotes + "&quot;}\"/>" },
        { "kdOther", " val=\"" + juce::String::repeatedString ("x", 1 << 20) + juce::String::repeatedString ("&amp;", 64) + "\"/>" },
        { "audioSetup", "><DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"" + quotes + "\"/></VALUE>" },
    };
    const auto aside = settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"kdAutosaveSec\" val=\"300\"/>"
                                                     "<VALUE name=\"" + juce::String (c.key) + "\"" + c.value + "</PROPERTIES>\n"));
        startHolderAsTheAppDoes();
        EXPECT_FALSE (settings().containsKey (c.key));
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 300);
        EXPECT_NE (devices().getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  app settings refused the values " + juce::String (c.key) + " - defaults in use"));

        kd::app::storeSessionKeeping ({ 600, 20 });
        stopHolder();
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("&quot;&quot;&quot;"));
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("x&amp;"));
        EXPECT_FALSE (aside.exists());
        startHolderAsTheAppDoes();
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 600);
        stopHolder();
    }
}

// A stored key map beyond the bounds of a key map stays in the file and the page gets the default
// keys; one of 800 KB of quoted quotes, which the framework's parser would take minutes over, is
// dropped as a value too dense with entities, and the file kept.
TEST_F (AppRig, AStoredKeyMapBeyondTheBoundsGivesThePageTheDefaults)
{
    const auto aside = settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused");
    const juce::String maps[] = {
        "{\"play\":{\"code\":\"" + juce::String::repeatedString ("x", 64 * 1024) + "\"}}",
        "{\"play\":{\"code\":\"" + juce::String::repeatedString ("\\\"", 400000) + "\"}}",
    };
    for (const auto& map : maps)
    {
        const bool kept = ! map.contains ("\\\"");
        SCOPED_TRACE (kept ? "plain" : "quoted quotes");
        aside.deleteFile();
        {
            juce::PropertiesFile file (settingsFile(), {});
            file.setValue ("kdKeymap", map);
            ASSERT_TRUE (file.save());
        }
        startHolderAsTheAppDoes();
        EXPECT_EQ (settings().getValue ("kdKeymap"), kept ? map : juce::String());
        EXPECT_FALSE (aside.exists());
        openEditor();
        page ("kdKeymapGet");
        EXPECT_EQ (last ("kdKeymap")["json"].toString(), "");
        stopHolder();
    }
    aside.deleteFile();
}

// What is no settings file is set aside before the holder reads it, and the app starts afresh.
TEST_F (AppRig, AFileThatIsNoSettingsFileIsSetAsideAsRefused)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        juce::String kept;
    };
    const juce::String otherRoot = "<OTHER><VALUE name=\"kdAutosaveSec\" val=\"300\"/></OTHER>";
    const Case cases[] = {
        { "another root", [&] (const juce::File& f) { return f.replaceWithText (otherRoot); }, otherRoot },
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, {} },
        { "a link to /dev/zero", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); }, {} },
        { "too large", [] (const juce::File& f) { return f.replaceWithText (settingsWith ("kdPad", juce::String::repeatedString ("x", 5 << 20))); }, {} },
    };
    const auto aside = settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFile().deleteFile();
        aside.deleteFile();
        ASSERT_TRUE (c.make (settingsFile()));
        startHolderAsTheAppDoes();
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 60);
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());
        if (c.kept.isNotEmpty())
        {
            EXPECT_EQ (aside.loadFileAsString(), c.kept);
        }
        stopHolder();
        EXPECT_TRUE (settingsFile().existsAsFile());
    }
    aside.deleteFile();
}

// A refused file that cannot be set aside (here a folder holds the set-aside name) is never read:
// the app starts from its defaults, and no save goes over the file. One line, however many saves
// are lost, says so.
TEST_F (AppRig, ARefusedFileThatCannotBeSetAsideIsNotRead)
{
    const auto deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"kdAutosaveSec\" val=\"300\"/>"
                      "<VALUE name=\"kdOther\">" + juce::String::repeatedString ("<a>", 40) + juce::String::repeatedString ("</a>", 40)
                      + "</VALUE></PROPERTIES>\n";
    const auto large = settingsWith ("kdPad", juce::String::repeatedString ("x", 5 << 20));
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "too deep", [&] (const juce::File& f) { return f.replaceWithText (deep); } },
        { "too large", [&] (const juce::File& f) { return f.replaceWithText (large); } },
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };
    const auto aside = settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused");
    ASSERT_TRUE (aside.getChildFile ("kept").create());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFile().deleteFile();
        ASSERT_TRUE (c.make (settingsFile()));
        const auto before = kd::readRegularFile (settingsFile(), 8 << 20).text(); // empty for the FIFO
        startHolderAsTheAppDoes();
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 60);
        kd::app::storeSessionKeeping ({ 600, 20 });
        stopHolder();
        EXPECT_TRUE (settingsFile().exists());
        if (before.isNotEmpty())
        {
            EXPECT_EQ (settingsFile().loadFileAsString(), before);
        }
        const auto log = kd::Log::file().loadFileAsString();
        const juce::String line = "EVENT  app settings refused - could not set it aside, defaults in use and nothing saved";
        EXPECT_TRUE (log.contains (line)) << log;
        EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << log;
        EXPECT_FALSE (log.contains ("not saved")) << log;
    }
    aside.deleteRecursively();
}

// The set-aside is a rename and nothing else: when the rename itself fails (here the set-aside
// name is too long for the system, which stops root too), the refused file is never opened, so a
// FIFO there does not hold the start. The app starts from its defaults and one line says so.
TEST_F (AppRig, AFileThatCannotBeRenamedAsideIsNeverOpened)
{
    const auto deep = approg::home().dir().getChildFile ("deep");
    const juce::ScopeGuard back { [deep]
    {
        ::unsetenv ("XDG_CONFIG_HOME");
        deep.deleteRecursively();
    } };
    const auto config = folderWithNoRoomBeside (deep, settingsFile().getFileName());
    approg::home().setVariable ("XDG_CONFIG_HOME", config.getFullPathName());
    ASSERT_TRUE (config.createDirectory());
    ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    const auto logBefore = kd::Log::file().getSize();

    ASSERT_TRUE (returnsWithoutWaitingOn (settingsFile(), [this]
                                          { appSettings = kd::app::openSettingsFile (kd::app::settingsOptions()); }));
    holder = std::make_unique<juce::StandalonePluginHolder> (appSettings.get(), false);
    EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 60);
    EXPECT_NE (devices().getCurrentAudioDevice(), nullptr);
    kd::app::storeSessionKeeping ({ 600, 20 });
    stopHolder();

    EXPECT_TRUE (settingsFile().exists());
    EXPECT_FALSE (kd::isRegularFile (settingsFile())); // the FIFO, as it was
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kd::Log::file().loadFileAsData (bytes));
    const auto log = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + logBefore, (int) (bytes.getSize() - (size_t) logBefore));
    const juce::String line = "EVENT  app settings refused - could not set it aside, defaults in use";
    EXPECT_TRUE (log.contains (line)) << log;
    EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << log;
}

// One depth rule at saving and reading: a value within it is saved as an element and read back; a
// deeper one is kept as text and dropped at the next start. Neither sets the file aside.
TEST_F (AppRig, AValueOfAnyDepthKeepsTheFile)
{
    struct Case
    {
        int levels;
        bool kept;
    };
    const auto aside = settingsFile().getSiblingFile (settingsFile().getFileName() + ".refused");
    for (const auto& c : { Case { 8, true }, Case { 14, true }, Case { 15, false }, Case { 40, false } })
    {
        SCOPED_TRACE (c.levels);
        settingsFile().deleteFile();
        startHolderAsTheAppDoes();
        kd::app::storeSessionKeeping ({ 300, 20 });
        settings().setValue ("kdOther", juce::String::repeatedString ("<a>", c.levels) + juce::String::repeatedString ("</a>", c.levels));
        stopHolder();

        startHolderAsTheAppDoes();
        EXPECT_EQ (kd::app::readSessionKeeping().autosaveSec, 300);
        EXPECT_EQ (settings().containsKey ("kdOther"), c.kept);
        EXPECT_FALSE (aside.exists());
        stopHolder();
    }
}

// A save that fails is not silent: one log line names what was lost.
TEST_F (AppRig, AFailedSaveIsLogged)
{
    startHolderAsTheAppDoes();
    ASSERT_TRUE (settingsFile().createDirectory()); // a folder where the file should be
    kd::app::storeSessionKeeping ({ 600, 20 });
    kd::app::kdStandaloneSetKeymap ("{}");
    const auto log = kd::Log::file().loadFileAsString();
    EXPECT_TRUE (log.contains ("EVENT  app settings kdAutosaveSec, kdBackupKeep not saved - Is a directory"));
    EXPECT_TRUE (log.contains ("EVENT  app settings kdKeymap not saved - Is a directory"));
    stopHolder();
    settingsFile().deleteRecursively();
}
