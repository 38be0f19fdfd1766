#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
// The framework's own step of its message loop (juce_events on Linux). Tests that open real
// windows or quit message loops run the loop on the main thread themselves, with this pump.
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
