/*
 * Reads files without blocking and within a cap: readFrom checks the name with stat or lstat,
 * opens it non-blocking, then checks the opened descriptor again before reading, since the name
 * may change between the two. A whole read asks for one byte past the cap, so a file grown since
 * the check reads as too large; a tail read seeks to the last maxBytes. Each failure returns empty
 * bytes and a status naming the cause. isSoleRegularFile puts the same link-refusing check on a
 * descriptor a writer already holds.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd
{
namespace
{
    // A file we only ever write under its own name has no second one.
    bool isRefusedShape (const struct stat& info, FinalLink link)
    {
        return ! S_ISREG (info.st_mode) || (link == FinalLink::refuse && info.st_nlink > 1);
    }

    // ENOTDIR, a file where a folder was expected, also means nothing of that name.
    FileRead::Status statusOf (int error) { return error == ENOENT || error == ENOTDIR ? FileRead::Status::missing : FileRead::Status::unreadable; }

    FileRead readFrom (const juce::File& file, juce::int64 maxBytes, bool tail, FinalLink link = FinalLink::follow)
    {
        FileRead result;
        const auto path = file.getFullPathName();
        const bool follow = link == FinalLink::follow;
        struct stat named{};
        // Following uses stat, so the user's links lead to their target; refusing uses lstat, so a
        // link reads as itself and, not being regular, is refused.
        if (path.isEmpty() || (follow ? ::stat (path.toRawUTF8(), &named) : ::lstat (path.toRawUTF8(), &named)) != 0)
        {
            result.status = path.isEmpty() ? FileRead::Status::missing : statusOf (errno);
            return result;
        }
        if (isRefusedShape (named, link))
        {
            result.status = FileRead::Status::notRegular;
            return result;
        }
        if (! tail && named.st_size > maxBytes)
        {
            result.status = FileRead::Status::tooLarge;
            return result;
        }

        // O_NONBLOCK: a FIFO put in its place since the check above still opens at once.
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
        if (fd < 0)
        {
            // Under O_NOFOLLOW a link put at the name since the lstat fails with ELOOP and reads
            // as not regular.
            result.status = errno == ELOOP && ! follow ? FileRead::Status::notRegular : statusOf (errno);
            return result;
        }
        struct stat opened{};
        if (::fstat (fd, &opened) != 0 || isRefusedShape (opened, link))
            result.status = FileRead::Status::notRegular;
        else if (! tail && opened.st_size > maxBytes)
            result.status = FileRead::Status::tooLarge;
        else
        {
            // A 10-byte tail read capped at 4 starts at offset 6; capped at 20, at 0.
            const auto from = tail ? std::max<juce::int64> (0, (juce::int64) opened.st_size - maxBytes) : 0;
            // One byte more than the cap shows a file that grew since.
            result.bytes.setSize ((size_t) (std::min<juce::int64> (opened.st_size, maxBytes) + (tail ? 0 : 1)));
            size_t got = 0;
            result.status = ::lseek (fd, (off_t) from, SEEK_SET) == (off_t) from ? FileRead::Status::read : FileRead::Status::unreadable;
            while (result.ok() && got < result.bytes.getSize())
            {
                const auto n = ::read (fd, static_cast<char*> (result.bytes.getData()) + got, result.bytes.getSize() - got);
                if (n > 0)
                    got += (size_t) n;
                else if (n == 0)
                    break;
                else if (errno != EINTR)
                    result.status = FileRead::Status::unreadable;
            }
            // Capped at 100 with 100 bytes at fstat, the buffer holds 101; reading all 101 means
            // the file grew, so too large.
            if (result.ok() && ! tail && (juce::int64) got > maxBytes)
                result.status = FileRead::Status::tooLarge;
            result.bytes.setSize (result.ok() ? got : 0);
        }
        ::close (fd);
        return result;
    }
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat named{};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &named) == 0 && S_ISREG (named.st_mode);
}

bool isSoleRegularFile (int fd)
{
    struct stat info{};
    return ::fstat (fd, &info) == 0 && ! isRefusedShape (info, FinalLink::refuse);
}

juce::String FileRead::text() const
{
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes) { return readFrom (file, maxBytes, false); }

FileRead readRegularFileTail (const juce::File& file, juce::int64 maxBytes, FinalLink link)
{
    return readFrom (file, maxBytes, true, link);
}
} // namespace kd
