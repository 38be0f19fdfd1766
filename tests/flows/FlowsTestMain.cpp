#include "shell/ShellTestKit.h"

#include "NoDisplay.h"

#include <juce_events/juce_events.h>

// The flows run on a message thread: this one; no test pumps it. The sessions root is fixed at
// its first use, inside the one temporary home of this process.
int main (int argc, char** argv)
{
    useNoDisplay();
    shellkit::home();
    shellkit::root();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
