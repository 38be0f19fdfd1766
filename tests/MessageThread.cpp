#include "MessageThread.h"
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

// The main thread is the message thread and runs the framework's own dispatch loop. The tests
// run on a thread of their own that holds the message manager's lock, so that asynchronous
// updates and timers are handled only while a test pumps, as they were on a host's message
// thread between two of its calls.
namespace
{
juce::MessageManager::Lock* testsLock = nullptr;
} // namespace

void pumpMessages (int milliseconds)
{
    testsLock->exit();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        // Messages are handled in order: once this one has run, so has everything posted before it.
        juce::WaitableEvent handled;
        juce::MessageManager::callAsync ([&handled] { handled.signal(); });
        handled.wait();
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
    testsLock->enter();
}

int runTestsBesideTheMessageLoop()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto& messages = *juce::MessageManager::getInstance();

    int result = 1;
    std::thread tests ([&]
    {
        juce::MessageManager::Lock lock;
        lock.enter();
        testsLock = &lock;
        result = RUN_ALL_TESTS();
        testsLock = nullptr;
        lock.exit();
        messages.stopDispatchLoop();
    });
    messages.runDispatchLoop();
    tests.join();
    return result;
}
