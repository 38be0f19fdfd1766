#include "MessagePump.h"
#include "XErrorLog.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// A host process owns the X error handler; it must be in place before JUCE opens its display.
int main (int argc, char** argv)
{
    installXErrorLog();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
