#include "editor/EditorSettings.h"
#include "TempHome.h"

#include <gtest/gtest.h>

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
}
