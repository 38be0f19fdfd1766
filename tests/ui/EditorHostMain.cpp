#include "MessagePump.h"
#include "XErrorLog.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

void pumpMessages (int milliseconds)
{
    auto& messages = *juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        // Messages are handled in order: once this one has run, so has everything posted before it.
        bool handled = false;
        juce::MessageManager::callAsync ([&handled] { handled = true; });
        while (! handled)
            messages.runDispatchLoopUntil (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// A host process owns the X error handler; it must be in place before JUCE opens its display.
int main (int argc, char** argv)
{
    installXErrorLog();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
