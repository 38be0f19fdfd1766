#pragma once

#include <juce_core/juce_core.h>

namespace kd
{
// Every file the product reads comes from outside and may be anything behind its name: a FIFO
// (a read waits for a writer that never comes), a device such as /dev/zero (a read never ends) or
// a file far larger than ours. These read only a regular file, after following the links the user
// made, up to a size cap, and never block: the name is checked before it is opened, and the opened
// descriptor again.

// The name leads, through links, to a regular file.
bool isRegularFile (const juce::File& file);

struct FileRead
{
    enum class Status
    {
        read,       // `bytes` holds the file (or its tail)
        missing,    // nothing of that name
        notRegular, // a folder, FIFO, device or socket
        tooLarge,   // above the cap; nothing was read
        unreadable, // no rights, or a read failed
    };
    Status status = Status::missing;
    juce::MemoryBlock bytes;

    bool ok() const { return status == Status::read; }
    // The bytes as text, as the framework reads a file's text (UTF-8, or UTF-16 with its mark).
    juce::String text() const;
};

// The whole file when it holds at most maxBytes.
FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes);

// Whether a link at the file's own name is followed. A file that is never written through a link
// (the log) is not read through one either: one planted there, or a hard link that gives one of
// the user's files a second name there, reads as no regular file.
enum class FinalLink
{
    follow,
    refuse
};

// The open descriptor is a regular file that no other name shares: no hard link made it a second
// name of another file, so what goes into it lands in our file only.
bool isSoleRegularFile (int fd);

// At most the last maxBytes of the file, whatever its size.
FileRead readRegularFileTail (const juce::File& file, juce::int64 maxBytes, FinalLink link = FinalLink::follow);
} // namespace kd
