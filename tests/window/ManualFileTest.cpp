/*
 * Tests kd::manual::open. It writes the manual's bytes to cache/Ostrel/KELDRA-manual.html inside a
 * folder held at mode 0700, then passes the file's path to the launch callback. The result's
 * `what` reports written, olderCopy or nothing. Here launch only records the path in `opened`, so
 * the tests can check exactly what would have been opened. They plant stale copies, narrow folder
 * rights, a folder at the file's name and a linked folder.
 */
#include "editor/window/ManualFile.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Fixed content, so comparing a file with it tells a fresh write from the "stale" or "older"
// copies the tests plant.
const juce::String manualText ("<!doctype html><title>manual</title><p>the tape machine</p>");

struct ManualFixture : ::testing::Test
{
    TempHome home;
    juce::File cache = home.dir().getChildFile (".cache");
    juce::StringArray opened;
    std::function<void (const juce::String&)> launch = [this] (const juce::String& text) { opened.add (text); };

    // Passes the raw UTF-8 bytes with their byte count, not their character count.
    kd::manual::Opened openManual() { return kd::manual::open (cache, manualText.toRawUTF8(), manualText.getNumBytesAsUTF8(), launch); }

    static int modeOf (const juce::File& f)
    {
        // Returns only the permission bits, e.g. 0700 for a private folder, or -1 when stat fails.
        struct stat info{};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }
};
} // namespace

TEST_F (ManualFixture, WritesTheResourceIntoAPrivateFolderAndOpensIt)
{
    // A copy planted in the shared temporary folder is never what we open.
    const auto planted = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("KELDRA-manual.html");
    // Only a copy this test planted is deleted afterwards; one that already existed is left in
    // place.
    const auto hadPlanted = planted.existsAsFile();
    if (! hadPlanted)
        planted.replaceWithText ("<script>theirs</script>");

    const auto result = openManual();
    EXPECT_EQ (result.what, kd::manual::Opened::What::written);
    EXPECT_EQ (result.file, cache.getChildFile ("Ostrel/KELDRA-manual.html"));
    EXPECT_EQ (result.file.loadFileAsString(), manualText);
    EXPECT_EQ (modeOf (result.file.getParentDirectory()), 0700);
    EXPECT_EQ (opened, juce::StringArray (result.file.getFullPathName()));
    EXPECT_FALSE (opened.contains (planted.getFullPathName()));

    if (! hadPlanted)
        planted.deleteFile();
}

TEST_F (ManualFixture, AnExistingFolderWithWiderRightsIsMadePrivate)
{
    // The folder already exists at 0755 with a stale file, and the open must narrow it to 0700 and
    // overwrite the file.
    cache.getChildFile ("Ostrel").createDirectory();
    ::chmod (cache.getChildFile ("Ostrel").getFullPathName().toRawUTF8(), 0755);
    cache.getChildFile ("Ostrel/KELDRA-manual.html").replaceWithText ("stale");

    EXPECT_EQ (openManual().what, kd::manual::Opened::What::written);
    EXPECT_EQ (modeOf (cache.getChildFile ("Ostrel")), 0700);
    EXPECT_EQ (cache.getChildFile ("Ostrel/KELDRA-manual.html").loadFileAsString(), manualText);
}

TEST_F (ManualFixture, AFailedWriteOpensTheOlderCopyOrNothing)
{
    const auto folder = cache.getChildFile ("Ostrel");
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    folder.getChildFile ("KELDRA-manual.html").replaceWithText ("older");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0500); // no new files: the write's temporary file fails

    // Under rights that ignore mode 0500 the write would succeed and the case could not be tested.
    if (folder.getChildFile ("probe").create().wasOk())
        GTEST_SKIP() << "running with rights that ignore the folder's mode";

    auto result = openManual();
    EXPECT_EQ (result.what, kd::manual::Opened::What::olderCopy);
    EXPECT_EQ (opened, juce::StringArray (result.file.getFullPathName()));
    EXPECT_EQ (result.file.loadFileAsString(), "older");

    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    // The folder is opened to 0700 only long enough to remove the older copy, then set back to
    // 0500, so the second open has neither a new file nor an old one.
    folder.getChildFile ("KELDRA-manual.html").deleteFile();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0500);
    opened.clear();
    result = openManual();
    EXPECT_EQ (result.what, kd::manual::Opened::What::nothing);
    EXPECT_TRUE (opened.isEmpty());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
}

TEST_F (ManualFixture, NothingOpensWhenTheNameIsTakenByAFolder)
{
    // A directory sits where the file should be, so it can be neither written nor opened.
    cache.getChildFile ("Ostrel/KELDRA-manual.html/inside").createDirectory();
    EXPECT_EQ (openManual().what, kd::manual::Opened::What::nothing);
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (ManualFixture, AFolderPlantedAsALinkIsRefused)
{
    const auto elsewhere = home.dir().getChildFile ("elsewhere");
    elsewhere.createDirectory();
    cache.createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (cache.getChildFile ("Ostrel"), false));

    EXPECT_EQ (openManual().what, kd::manual::Opened::What::nothing);
    EXPECT_TRUE (opened.isEmpty());
    EXPECT_FALSE (elsewhere.getChildFile ("KELDRA-manual.html").exists());
}
