#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "NoDisplay.h"

// The editor lives on a message thread: this one. No test pumps it; timers never fire.
int main (int argc, char** argv)
{
    useNoDisplay();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
