/*
 * Checks where kd::folders places the cache, music, desktop and downloads folders for a temporary
 * home. The first test moves from defaults below home to a user-dirs.dirs under XDG_CONFIG_HOME
 * plus XDG_CACHE_HOME, then shows the ~/.config file is ignored while that variable is set. The
 * second shows that a user-dirs.dirs which is not a regular file leaves the defaults in place.
 */
#include "TempHome.h"
#include "common/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST (UserDirs, FromUserDirsFileElseBelowHome)
{
    TempHome home;
    const auto dir = home.dir();
    // With no user-dirs.dirs written yet, each folder is its fixed name below home.
    EXPECT_EQ (kd::folders::cache(), dir.getChildFile (".cache"));
    EXPECT_EQ (kd::folders::music(), dir.getChildFile ("Music"));
    EXPECT_EQ (kd::folders::desktop(), dir.getChildFile ("Desktop"));
    EXPECT_EQ (kd::folders::downloads(), dir.getChildFile ("Downloads"));

    // The file lives under $XDG_CONFIG_HOME when that is set, not the literal ~/.config.
    const auto config = dir.getChildFile ("conf");
    home.setVariable ("XDG_CONFIG_HOME", config.getFullPathName());
    home.setVariable ("XDG_CACHE_HOME", dir.getChildFile ("c").getFullPathName());
    config.createDirectory();
    config.getChildFile ("user-dirs.dirs")
        .replaceWithText ("# written by xdg-user-dirs-update\n"
                          "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                          "XDG_DESKTOP_DIR=\"/srv/desk\"\n"
                          "XDG_DOWNLOAD_DIR=\"relative/dl\"\n");
    EXPECT_EQ (kd::folders::cache(), dir.getChildFile ("c"));
    // $HOME expands to the temporary home, so "$HOME/Tunes" becomes dir/Tunes.
    EXPECT_EQ (kd::folders::music(), dir.getChildFile ("Tunes"));
    EXPECT_EQ (kd::folders::desktop(), juce::File ("/srv/desk"));
    // The relative path is not taken, so downloads keeps its default below home.
    EXPECT_EQ (kd::folders::downloads(), dir.getChildFile ("Downloads"));

    // XDG_CONFIG_HOME is still set, so this file is not the one looked up and music stays Tunes.
    dir.getChildFile (".config/user-dirs.dirs").create();
    dir.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"/literal/config/is/not/read\"\n");
    EXPECT_EQ (kd::folders::music(), dir.getChildFile ("Tunes"));
}

// A user-dirs.dirs that is a FIFO or /dev/zero is never read: the folders fall back below home.
TEST (UserDirs, OnlyARegularUserDirsFileIsRead)
{
    TempHome home;
    const auto dir = home.dir();
    const auto file = dir.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A FIFO with no writer would block a read, so the call returning at all shows it was skipped.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (kd::folders::music(), dir.getChildFile ("Music"));
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
    EXPECT_EQ (kd::folders::desktop(), dir.getChildFile ("Desktop"));
}
