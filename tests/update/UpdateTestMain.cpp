#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "NoDisplay.h"

// The update check's posted reveal needs a message thread: this one. A proxy from the
// environment would take the loopback requests elsewhere, so none is used.
int main (int argc, char** argv)
{
    useNoDisplay();
    for (auto* name : { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" })
        ::unsetenv (name);
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
