/*
 * Checks that the logs and config folders follow the XDG variables and otherwise fall back below
 * HOME.
 */
#include "common/UserFolders.h"

#include "TempHome.h"

#include <gtest/gtest.h>

TEST (UserFolders, FollowXdgVariablesAndFallBackBelowHome)
{
    TempHome home;
    EXPECT_EQ (kd::folders::logs(), home.dir().getChildFile (".local/state"));
    EXPECT_EQ (kd::folders::config(), home.dir().getChildFile (".config"));

    home.setVariable ("XDG_STATE_HOME", home.dir().getChildFile ("state").getFullPathName());
    // A relative path is ignored, so config stays at .config below HOME.
    home.setVariable ("XDG_CONFIG_HOME", "relative/is/ignored");
    EXPECT_EQ (kd::folders::logs(), home.dir().getChildFile ("state"));
    EXPECT_EQ (kd::folders::config(), home.dir().getChildFile (".config"));
}
