#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// The framework's own step of its message loop (juce_events on Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

// Runs this thread's message loop (the tests' message thread) for a while.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Runs the message loop until `done` holds, or gives up after the time given.
template <typename Condition>
bool pumpUntil (Condition&& done, int milliseconds = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pumpMessages (2);
    }
    return true;
}
