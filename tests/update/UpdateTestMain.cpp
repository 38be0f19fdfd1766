#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "MessageThread.h"
#include "NoDisplay.h"

// The update check's posted reveal needs a message thread. A proxy from the
// environment would take the loopback requests elsewhere, so none is used.
int main (int argc, char** argv)
{
    useNoDisplay();
    for (auto* name : { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" })
        ::unsetenv (name);
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
