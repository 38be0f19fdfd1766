#pragma once

#include <pthread.h>

namespace kd
{
// A recursive mutex with priority inheritance: a low-priority thread holding it is lifted to the
// priority of the highest waiter, so a waiting message thread is not held up by the log's
// low-priority drain. Meets BasicLockable, so std::scoped_lock takes it.
class RecursivePriorityMutex
{
public:
    RecursivePriorityMutex();
    ~RecursivePriorityMutex();

    void lock();
    void unlock();

    RecursivePriorityMutex (const RecursivePriorityMutex&) = delete;
    RecursivePriorityMutex& operator= (const RecursivePriorityMutex&) = delete;

private:
    pthread_mutex_t mutex;
};
} // namespace kd
