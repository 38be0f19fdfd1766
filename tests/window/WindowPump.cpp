#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
// The framework's own step of its message loop (juce_events on Linux). These tests open real
// windows and quit message loops, so they run the loop on the main thread themselves.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

void pumpMessages (int milliseconds)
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
