#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "editor/window/EditedMark.h"
#include "NoDisplay.h"
#include "XErrorLog.h"

#include <cstring>

// With --on-display the tests that open real windows run, on the display given; without it the
// rest run with no display at all.
int main (int argc, char** argv)
{
    bool onDisplay = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--on-display") == 0)
            onDisplay = true;

    // The window manager destroys its frames while the framework may still walk up through them:
    // a host's X error handler, not Xlib's default one, which would end the run.
    if (onDisplay)
    {
        installXErrorLog();
        kd::useUtf8WindowTitles(); // as the app does
    }
    else
        useNoDisplay();
    testing::GTEST_FLAG (filter) = onDisplay ? "OnDisplay*" : "-OnDisplay*";
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
