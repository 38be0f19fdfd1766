#include "editor/window/EditorSettings.h"
#include "SetAsideFailure.h"
#include "TempHome.h"
#include "common/Log.h"
#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

TEST (EditorSettings, OneKeyPerAccessInTheConfigFolder)
{
    TempHome home;
    EXPECT_EQ (kd::EditorSettings::file(), home.dir().getChildFile (".config/Ostrel/KELDRA.settings"));
    EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 100);
    ASSERT_TRUE (kd::EditorSettings::write ("kdWindowPct", 150));
    ASSERT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
    EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 150);
    EXPECT_FALSE (kd::EditorSettings::readBool ("kdHelpOn", true));
    EXPECT_TRUE (kd::EditorSettings::readBool ("kdhelpon", true)); // keys keep their case
    EXPECT_TRUE (kd::EditorSettings::file().loadFileAsString().contains ("kdWindowPct"));
}

TEST (EditorSettings, AFileTheGuardRefusesReadsAsEmptyUntilAKeyIsWritten)
{
    TempHome home;
    const auto f = kd::EditorSettings::file();
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    const auto deep = "<PROPERTIES><VALUE name=\"kdWindowPct\" val=\"150\"/>" + juce::String::repeatedString ("<a>", 100000)
                      + juce::String::repeatedString ("</a>", 100000) + "</PROPERTIES>";
    ASSERT_TRUE (f.replaceWithText (deep));

    EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 100);
    EXPECT_EQ (f.loadFileAsString(), deep);

    ASSERT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
    EXPECT_FALSE (kd::EditorSettings::readBool ("kdHelpOn", true));
    EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 100);
}

TEST (EditorSettings, AnUnwritablePlaceReportsTheLoss)
{
    TempHome home;
    ASSERT_TRUE (kd::EditorSettings::file().createDirectory()); // a folder where the file should be
    EXPECT_FALSE (kd::EditorSettings::write ("kdHelpOn", false));
    EXPECT_TRUE (kd::EditorSettings::readBool ("kdHelpOn", true));
    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  editor settings kdHelpOn not saved - Is a directory"));
}

namespace
{
// Elements nested `levels` deep, entity-encoded as a value in the file holds them.
juce::String nestedValue (int levels)
{
    return juce::String::repeatedString ("&lt;a>", levels) + juce::String::repeatedString ("&lt;/a>", levels);
}
} // namespace

// A value the framework parses again on every save (the file holds it with entities, no '<'), or
// one dense with entities, that the guard refuses is dropped, logged, and the rest kept. Values
// that together are so dense that the framework's parser would take long over the file make the
// whole file refused, set aside by the first write. Neither crashes a write.
TEST (EditorSettings, ADeepOrDenseValueIsDroppedOrTheFileSetAside)
{
    const auto dense = juce::String::repeatedString ("&quot;", 65536);
    struct Case
    {
        const char* what;
        juce::String values;
        bool fileKept;
    };
    const Case cases[] = {
        { "40,000 levels", "<VALUE name=\"kdOther\" val=\"" + nestedValue (40000) + "\"/>", true },
        { "60,000 levels", "<VALUE name=\"kdOther\" val=\"" + nestedValue (60000) + "\"/>", true },
        { "two values dense together", "<VALUE name=\"kdOther\" val=\"" + dense + "\"/><VALUE name=\"kdMore\" val=\"" + dense + "\"/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        const auto f = kd::EditorSettings::file();
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        const auto text = "<PROPERTIES><VALUE name=\"kdWindowPct\" val=\"150\"/>" + c.values + "</PROPERTIES>";
        ASSERT_TRUE (f.replaceWithText (text));

        EXPECT_EQ (kd::EditorSettings::readText ("kdOther"), "");
        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), c.fileKept ? 150 : 100);
        ASSERT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
        EXPECT_FALSE (kd::EditorSettings::readBool ("kdHelpOn", true));
        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), c.fileKept ? 150 : 100);
        EXPECT_FALSE (f.loadFileAsString().contains ("kdOther"));
        const auto aside = f.getSiblingFile ("KELDRA.settings.refused");
        EXPECT_EQ (aside.existsAsFile(), ! c.fileKept);
        if (c.fileKept)
        {
            EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  editor settings refused the values kdOther - defaults in use"));
        }
        else
        {
            EXPECT_EQ (aside.loadFileAsString(), text);
        }
    }
}

// What cannot be read as the settings reads as empty and at once; the first write sets it aside.
TEST (EditorSettings, AFileThatIsNoSettingsFileIsSetAsideByTheFirstWrite)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        juce::String kept; // what the set-aside file holds, for a regular one
    };
    const juce::String otherRoot = "<OTHER><VALUE name=\"kdWindowPct\" val=\"150\"/></OTHER>";
    const Case cases[] = {
        { "another root", [&] (const juce::File& f) { return f.replaceWithText (otherRoot); }, otherRoot },
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, {} },
        { "a link to /dev/zero", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        const auto f = kd::EditorSettings::file();
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (f));

        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 100);
        ASSERT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
        EXPECT_FALSE (kd::EditorSettings::readBool ("kdHelpOn", true));
        const auto aside = f.getSiblingFile ("KELDRA.settings.refused");
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());
        if (c.kept.isNotEmpty())
        {
            EXPECT_EQ (aside.loadFileAsString(), c.kept);
        }
    }
}

// A refused file that cannot be set aside (the rename fails, for root too) is never opened: a
// write neither waits on a FIFO nor goes over the file, the values are lost and one line, whatever
// the number of writes, says why.
TEST (EditorSettings, ARefusedFileThatCannotBeSetAsideIsNeverOpened)
{
    const juce::String otherRoot = "<OTHER><VALUE name=\"kdHelpOn\" val=\"0\"/></OTHER>";
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        juce::String kept; // what the file holds after, for a regular one
    };
    const Case cases[] = {
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, {} },
        { "another root", [&] (const juce::File& f) { return f.appendText (otherRoot); }, otherRoot }, // in place: no room for a temporary file
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome home;
        home.setVariable ("XDG_CONFIG_HOME", folderWithNoRoomBeside (home.dir(), "Ostrel/KELDRA.settings").getFullPathName());
        const auto f = kd::EditorSettings::file();
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (f));

        const std::pair<const char*, juce::var> writes[] = {
            { "kdHelpOn", false }, { "kdWindowPct", 150 }, { "kdSeenChaseTip", true }, { "kdHelpOn", true }, { "kdWindowPct", 120 },
        };
        int written = 0;
        ASSERT_TRUE (returnsWithoutWaitingOn (f, [&]
        {
            for (const auto& [key, value] : writes)
                written += kd::EditorSettings::write (key, value) ? 1 : 0;
        }));
        EXPECT_EQ (written, 0);
        EXPECT_TRUE (kd::EditorSettings::readBool ("kdHelpOn", true));
        EXPECT_FALSE (f.getSiblingFile ("KELDRA.settings.refused").exists());
        EXPECT_TRUE (f.exists());
        EXPECT_EQ (kd::readRegularFile (f, 1 << 20).text(), c.kept);
        const auto log = kd::Log::file().loadFileAsString();
        const auto line = juce::String ("EVENT  editor settings refused - could not set it aside, defaults in use");
        EXPECT_TRUE (log.contains (line)) << log;
        EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << log;
        EXPECT_FALSE (log.contains ("not saved")) << log;
    }
}

// A set-aside that fails (the system refuses to rename the file) leaves an older set-aside copy,
// maybe the user's earlier settings, as it was: the rename would have replaced it by itself.
TEST (EditorSettings, AFailedSetAsideKeepsTheOlderCopy)
{
    TempHome home;
    const auto f = kd::EditorSettings::file();
    const auto aside = f.getSiblingFile ("KELDRA.settings.refused");
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    const juce::String older = "<PROPERTIES><VALUE name=\"kdWindowPct\" val=\"120\"/></PROPERTIES>";
    const juce::String otherRoot = "<OTHER><VALUE name=\"kdHelpOn\" val=\"0\"/></OTHER>";
    ASSERT_TRUE (aside.replaceWithText (older));
    ASSERT_TRUE (f.replaceWithText (otherRoot));
    {
        const ImmutableFile stuck (f);
        if (! stuck.isSet())
            GTEST_SKIP() << "running without the right to make a file immutable (root has it)";
        EXPECT_FALSE (kd::EditorSettings::write ("kdHelpOn", false));
    }
    EXPECT_EQ (aside.loadFileAsString(), older);
    EXPECT_EQ (f.loadFileAsString(), otherRoot);
    EXPECT_TRUE (kd::Log::file().loadFileAsString().contains ("EVENT  editor settings refused - could not set it aside"));

    EXPECT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
    EXPECT_EQ (aside.loadFileAsString(), otherRoot);
}

// One depth rule at saving and reading: a value within it is kept as an element and read back; a
// deeper one is kept as text and reads as its default. Neither costs the file its other keys.
TEST (EditorSettings, AValueOfAnyDepthKeepsTheOtherKeys)
{
    struct Case
    {
        int levels;
        bool kept;
    };
    for (const auto& c : { Case { 14, true }, Case { 40, false } })
    {
        SCOPED_TRACE (c.levels);
        TempHome home;
        ASSERT_TRUE (kd::EditorSettings::write ("kdWindowPct", 150));
        const auto nested = juce::String::repeatedString ("<a>", c.levels) + juce::String::repeatedString ("</a>", c.levels);
        ASSERT_TRUE (kd::EditorSettings::write ("kdOther", nested));

        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 150);
        EXPECT_EQ (kd::EditorSettings::readText ("kdOther").isNotEmpty(), c.kept);
        ASSERT_TRUE (kd::EditorSettings::write ("kdHelpOn", false));
        EXPECT_EQ (kd::EditorSettings::readInt ("kdWindowPct", 100), 150);
        EXPECT_FALSE (kd::EditorSettings::file().getSiblingFile ("KELDRA.settings.refused").exists());
    }
}
