#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "NoDisplay.h"

// The processor's message-side code expects a message thread: this one.
int main (int argc, char** argv)
{
    useNoDisplay();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
