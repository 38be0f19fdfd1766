#include "LogDrain.h"

#include "Log.h"

namespace kd
{
LogDrain::LogDrain() : juce::Thread ("KELDRA log")
{
    // The log exists before any audio block raises a slot, so the audio thread never builds it.
    Log::get();
    startThread (juce::Thread::Priority::low);
}

LogDrain::~LogDrain()
{
    // Waits for the drain to end by itself, however long a slow disk holds it: a thread stopped by
    // force would leave the log's locks held and run on past this object, which it still reads.
    stopThread();
    // Slots raised in the last moments still reach the file.
    Log::get().drain();
}

void LogDrain::run()
{
    while (! threadShouldExit())
    {
        Log::get().drain();
        wait (250.0);
    }
}
} // namespace kd
