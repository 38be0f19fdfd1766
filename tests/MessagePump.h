#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Runs the message loop for at least the time given: everything already posted is handled, and
// whatever comes due meanwhile. Each test binary that pumps defines it once, with its main.
void pumpMessages (int milliseconds);

// Runs the message loop until `done` holds, or gives up after the time given.
inline bool pumpUntil (const std::function<bool()>& done, int milliseconds = 30000)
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
