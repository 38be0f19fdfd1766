#include "ShellTestKit.h"

#include "MessageThread.h"
#include "NoDisplay.h"

#include <juce_events/juce_events.h>

// The shell's message-side code expects a message thread. The sessions root is fixed
// at its first use, so the temporary home comes first.
int main (int argc, char** argv)
{
    useNoDisplay();
    shellkit::home();
    testing::InitGoogleTest (&argc, argv);
    return runTestsBesideTheMessageLoop();
}
