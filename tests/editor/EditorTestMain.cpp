#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "MessageThread.h"
#include "NoDisplay.h"

// The editor lives on the message thread; timers fire only while a test pumps.
int main (int argc, char** argv)
{
    useNoDisplay();
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
