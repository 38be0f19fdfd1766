#include "editor/window/Launcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

// A stand-in xdg-open first on PATH reports, through a pipe the test reads, how many arguments
// it got, the first one, and whether a descriptor of ours reached it.
TEST (Launcher, PassesTheTextAsOneArgumentWithoutAShellOrOurDescriptors)
{
    const auto dir = juce::File::createTempFile ("keldra-launch");
    ASSERT_TRUE (dir.createDirectory());
    const auto fifo = dir.getChildFile ("said");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto marker = dir.getChildFile ("ran");

    const int ours = ::open ("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE (ours, 3);
    dir.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\n"
        "if [ -e /proc/$$/fd/" + juce::String (ours) + " ]; then inh=yes; else inh=no; fi\n"
        "printf '%s|%s|%s' \"$#\" \"$1\" \"$inh\" > '" + fifo.getFullPathName() + "'\n", false, false, "\n");
    dir.getChildFile ("xdg-open").setExecutePermission (true);

    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const juce::String text = "mailto:x@example.invalid?body=$(touch " + marker.getFullPathName() + ") `id` \"quoted\" ; & |";
    const bool started = kd::launch (text);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    ::close (ours);
    ASSERT_TRUE (started);

    juce::String said;
    {
        juce::FileInputStream in (fifo); // blocks until the stand-in writes
        said = in.readEntireStreamAsString();
    }
    EXPECT_EQ (said, "1|" + text + "|no");
    EXPECT_FALSE (marker.exists());
    dir.deleteRecursively();
}

TEST (Launcher, AMissingProgramFailsQuietly)
{
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", "/nonexistent", 1);
    EXPECT_FALSE (kd::launch ("/tmp"));
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
}
