/*
 * Checks that kd::RecursivePriorityMutex lets its owner lock it twice, and keeps another thread
 * waiting until both locks are undone.
 */
#include "common/RecursivePriorityMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (RecursivePriorityMutex, ReentersOnItsOwnerAndKeepsOthersOutUntilFullyReleased)
{
    kd::RecursivePriorityMutex mutex;
    std::atomic<bool> otherHasIt { false };

    mutex.lock();
    mutex.lock(); // would deadlock on a plain mutex
    std::thread other ([&] {
        mutex.lock();
        otherHasIt = true;
        mutex.unlock();
    });

    mutex.unlock();
    // Gives the other thread time to reach lock() before the check.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (otherHasIt.load()) << "one unlock of two must not free it";

    mutex.unlock();
    other.join();
    EXPECT_TRUE (otherHasIt.load());
}
