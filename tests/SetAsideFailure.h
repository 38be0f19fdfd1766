#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// A folder below `base` so deep that `fileName` fits in it but no longer name beside that file
// does: the system refuses the longer path itself, so a rename to it fails for root as well.
inline juce::File folderWithNoRoomBeside (const juce::File& base, const juce::String& fileName)
{
    constexpr int pathLength = 4090; // ".refused" or any longer suffix takes it past the system's 4095
    auto folder = base;
    for (;;)
    {
        // What the folder's path may still grow by; each step adds a separator and a name.
        const int room = pathLength - (folder.getFullPathName().length() + 1 + fileName.length());
        if (room <= 250)
            return folder.getChildFile (juce::String::repeatedString ("d", room - 1));
        folder = folder.getChildFile (juce::String::repeatedString ("d", 200));
    }
}

// Runs `work` on a thread of its own and waits far longer than it needs. A work that never ends
// (an open of the FIFO that waits for a writer) is let go by opening the FIFO for writing, so a
// hang fails the test instead of blocking it; false then.
inline bool returnsWithoutWaitingOn (const juce::File& fifo, const std::function<void()>& work)
{
    std::promise<void> done;
    auto ended = done.get_future();
    std::thread worker ([&] { work(); done.set_value(); });
    const bool inTime = ended.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
    while (ended.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            ::close (fd);
    worker.join();
    return inTime;
}

// Makes a file immutable for as long as this lives, as chattr +i does: the system then refuses to
// rename it (EPERM, for root too), while everything beside it can still be removed or replaced.
class ImmutableFile
{
public:
    explicit ImmutableFile (const juce::File& f) : file (f) { set (true); }
    ~ImmutableFile() { set (false); }

    ImmutableFile (const ImmutableFile&) = delete;
    ImmutableFile& operator= (const ImmutableFile&) = delete;

    bool isSet() const { return immutable; }

private:
    void set (bool on)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0)
                immutable = on;
        }
        if (fd >= 0)
            ::close (fd);
    }

    juce::File file;
    bool immutable = false;
};
