#include "StderrWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

StderrWatch::StderrWatch()
{
    int ends[2];
    if (::pipe (ends) != 0)
        throw std::runtime_error ("pipe failed");
    original = ::dup (STDERR_FILENO);
    ::dup2 (ends[1], STDERR_FILENO);
    ::close (ends[1]);
    readEnd = ends[0];
    ::fcntl (readEnd, F_SETFL, ::fcntl (readEnd, F_GETFL) | O_NONBLOCK);
    reader = std::thread ([this] { pump(); });
}

StderrWatch::~StderrWatch()
{
    ::dup2 (original, STDERR_FILENO);
    stopping = true;
    reader.join();
    ::close (readEnd);
    ::close (original);
}

bool StderrWatch::contains (const std::string& text) const
{
    std::scoped_lock guard (lock);
    return seen.find (text) != std::string::npos;
}

// Child processes may hold the pipe's write end open, so the end of input is never awaited:
// the reader polls and stops when asked, after taking what is left.
void StderrWatch::pump()
{
    char buffer[4096];
    for (;;)
    {
        const bool last = stopping;
        pollfd ready { readEnd, POLLIN, 0 };
        ::poll (&ready, 1, last ? 0 : 50);
        for (ssize_t n; (n = ::read (readEnd, buffer, sizeof (buffer))) > 0;)
        {
            [[maybe_unused]] const auto written = ::write (original, buffer, static_cast<size_t> (n));
            std::scoped_lock guard (lock);
            seen.append (buffer, static_cast<size_t> (n));
        }
        if (last)
            return;
    }
}
