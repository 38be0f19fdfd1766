#pragma once

#include "AppPlayer.h"
#include "TempHome.h"
#include "processor/ChainProcessor.h"
#include "shell/StandaloneShell.h"

#include <gtest/gtest.h>

#include <memory>

namespace shellkit
{
// The one temporary home of this test process; the sessions root lies in it.
inline TempHome& home()
{
    static TempHome h;
    return h;
}

inline const juce::File& root() { return StandaloneShell::sessionsRootRef(); }

using appplayer::appProcessor;

// Every test starts from an empty Music folder.
class ShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        home();
        root().getParentDirectory().deleteRecursively();
    }
    void TearDown() override { root().getParentDirectory().deleteRecursively(); }

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
};
} // namespace shellkit
