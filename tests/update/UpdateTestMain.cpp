#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "DownloadProcess.h"
#include "MessageThread.h"
#include "NoDisplay.h"

// The update check's posted reveal needs a message thread. A proxy from the
// environment would take the loopback requests elsewhere, so none is used.
int main (int argc, char** argv)
{
    useNoDisplay();
    for (auto* name : { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" })
        ::unsetenv (name);
    if (argc == 4 && std::string (argv[1]) == downloadProcessFlag)
        return downloadInThisProcess (argv[2], argv[3]);
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
