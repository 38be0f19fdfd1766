/*
 * Wraps a pthread mutex set up as recursive with priority inheritance, falling back to no protocol
 * when init refuses inheritance; lock and unlock pass straight through.
 */
#include "RecursivePriorityMutex.h"

namespace kd
{
RecursivePriorityMutex::RecursivePriorityMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);

    // A system without priority inheritance still gets a working recursive mutex.
    if (pthread_mutex_init (&mutex, &attributes) != 0)
    {
        // The attributes object is still live, so only the protocol changes and the recursive type
        // stays.
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init (&mutex, &attributes);
    }
    pthread_mutexattr_destroy (&attributes);
}

RecursivePriorityMutex::~RecursivePriorityMutex() { pthread_mutex_destroy (&mutex); }

void RecursivePriorityMutex::lock() { pthread_mutex_lock (&mutex); }

void RecursivePriorityMutex::unlock() { pthread_mutex_unlock (&mutex); }
} // namespace kd
