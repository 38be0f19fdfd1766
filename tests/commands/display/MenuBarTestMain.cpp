#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The menu bar on a real display: run under tests/ui/with-display.sh.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
