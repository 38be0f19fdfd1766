#pragma once

#include "RecursivePriorityMutex.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace kd
{
// The per-user log file, shared by every processor and editor in the process.
// The audio thread only stores into the event slots; drain() turns them into lines elsewhere.
class Log
{
public:
    // Wall time for the line stamps, the millisecond counter for spacing host-jump lines.
    struct Clock
    {
        std::function<juce::Time()> now;
        std::function<juce::uint32()> milliseconds;
    };
    static Clock systemClock();

    static Log& get();

    // The program uses get(); a log of its own, with its own clock, is for tests.
    explicit Log (Clock clockToUse = systemClock());

    // Appends one line; control characters in the message are written as escapes ("\n"), so a
    // text from outside cannot add a line of its own. Blocking: never from the audio thread.
    void write (const juce::String& message);

    // Turns raised event slots into lines.
    void drain();

    static juce::File file();

    // Event slots, raised by the audio thread with one store each.
    std::atomic<bool> nonFinite { false };
    std::atomic<bool> dropout { false };
    std::atomic<bool> lock { false };
    std::atomic<bool> reserveSpent { false };
    std::atomic<int> tcSource { -1 };
    std::atomic<int> dawState { -1 };
    std::atomic<double> hostJump { 0.0 };

    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                   && std::atomic<double>::is_always_lock_free);

    Log (const Log&) = delete;
    Log& operator= (const Log&) = delete;

private:
    RecursivePriorityMutex writeLock;
    RecursivePriorityMutex drainLock; // taken before writeLock

    // Under drainLock.
    int loggedTcSource = -1;
    int loggedDawState = -1;
    juce::uint32 lastJumpLineMs = 0;

    // Under writeLock.
    bool firstWriteDone = false;

    Clock clock;
};
} // namespace kd
