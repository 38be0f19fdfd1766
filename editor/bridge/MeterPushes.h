#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Which of the timer's kdMeters pushes go to the page. A push equal to the last one sent is kept
// back, so a page at rest is not woken 30 times a second to redraw nothing; a rack hidden behind
// the app's front door hears nothing but a download's progress. After a push that carried a bounce's
// progress the next sixteen go out even when equal: the page counts sixteen pushes without it as
// the end of a bounce that never reported. Message thread.
class MeterPushes
{
public:
    static constexpr int printEndPushes = 16;

    // Says whether this push goes out, and remembers it when it does.
    bool shouldSend (const juce::var& meters, bool rackHidden);

    // The next push goes out even when equal: the page was loaded again, is back on the screen,
    // or has moved its own deck.
    void forget() { last.clear(); }

private:
    juce::String last;
    int owed = 0;
};
} // namespace kd
