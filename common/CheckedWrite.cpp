/*
 * Writes a file by creating a new hidden temporary with a random name beside the target, writing
 * it, syncing it and only then renaming it into place, so the final name only appears once the
 * data is on disk. CheckedFile holds the temporary's descriptor plus a duplicate that keeps its
 * flock held until placement is done. write and setPosition track the position and the furthest
 * byte written; commit checks the size on disk against that end before placing, and discard or the
 * destructor removes an uncommitted temporary. Two sweeps remove temporaries by name: one only
 * where it can take the lock, the other by age.
 */
#include "CheckedWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd
{
namespace
{
    // Every temporary name starts with a dot and ends with this suffix; both sweeps match on it.
    const juce::String temporarySuffix = ".kdwrite";
    constexpr size_t copyChunkBytes = 1 << 16;
    constexpr int leftoverAgeMs = 60 * 1000;
    constexpr size_t maxNameBytes = 255; // the file systems' limit on one name
    constexpr size_t randomHexBytes = 16;
    constexpr int placeAttempts = 100;

    // At most maxBytes of the text's UTF-8, never ending inside a character.
    juce::String leadingBytes (const juce::String& text, size_t maxBytes)
    {
        const auto* utf8 = text.toRawUTF8();
        auto n = std::min (maxBytes, text.getNumBytesAsUTF8());
        // utf8[n] is the first byte past the cut; a continuation byte (10xxxxxx) there means the
        // cut would split a character, so n backs up. For "é" (C3 A9) with maxBytes 1, utf8[1] is
        // A9, so n drops to 0. At the full length, utf8[n] is the terminator and n stays.
        while (n > 0 && (utf8[n] & 0xC0) == 0x80)
            --n;
        return juce::String::fromUTF8 (utf8, (int) n);
    }

    juce::String temporaryNameFor (const juce::File& target)
    {
        // Whatever name the target has, the temporary one stays within the limit.
        const auto room = maxNameBytes - 2 - randomHexBytes - (size_t) temporarySuffix.length();
        // Room is 255 − 2 dots − 16 hex digits − 8 suffix bytes = 229, so a temporary name is at
        // most 255 bytes.
        return "." + leadingBytes (target.getFileName(), room) + "."
             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + temporarySuffix;
    }

    // Never replaces what is there: fails with EEXIST when `to` exists.
    bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto* src = from.getFullPathName().toRawUTF8();
        const auto* dst = to.getFullPathName().toRawUTF8();
        // RENAME_NOREPLACE makes the rename fail with EEXIST when `to` exists.
        if (::renameat2 (AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
            return true;
        // Only EINVAL and ENOSYS, meaning the flag or the call is unsupported, fall through to the
        // fallback; any other error, EEXIST included, is returned as is.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that flag: a hard link refuses an existing name too.
        if (::link (src, dst) != 0)
            return false;
        ::unlink (src);
        return true;
    }

    bool sameFile (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

    // The lock of a new temporary file, taken right after its creation. A sweep may have taken the
    // name in between (and removed it): then the file is not ours to write. A file system without
    // locks leaves the file unlocked, and then no sweep can lock it either.
    bool lockNewFile (int fd, const juce::File& file)
    {
        // EWOULDBLOCK means a sweep already holds the lock, so the file is refused; any other
        // failure means the file system has no locks, and the file is accepted unlocked.
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
            return errno != EWOULDBLOCK;
        struct stat opened{}, named{};
        // The open file and the file now under the name must share device and inode; if a sweep
        // removed the name and another file took it, they differ.
        return ::fstat (fd, &opened) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0 && sameFile (opened, named);
    }
} // namespace

int createNewFile (const juce::File& file)
{
    // O_EXCL fails with EEXIST when the name exists, and O_NOFOLLOW refuses a link at the name.
    return ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool writeAllAt (int fd, const void* data, size_t bytes, juce::int64 offset, int& error)
{
    auto* from = static_cast<const char*> (data);
    while (bytes > 0)
    {
        // pwrite writes at an explicit offset, and a short write loops for the rest; EINTR
        // retries.
        const auto n = ::pwrite (fd, from, bytes, (off_t) offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that makes no progress is reported as ENOSPC.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        from += n;
        offset += n;
        bytes -= (size_t) n;
    }
    return true;
}

juce::String WriteOutcome::reason() const
{
    if (ok)
        return {};
    switch (error)
    {
        // Not ok with no errno recorded.
        case 0:
            return "write failed";
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "disk full";
        case EACCES:
        case EPERM:
        case EROFS:
            return "folder not writable";
        default:
            return juce::String (std::strerror (error));
    }
}

CheckedFile::CheckedFile (const juce::File& targetFile, Placement placementToUse)
    : target (targetFile), placement (placementToUse)
{
    struct stat old{};
    // Only an existing regular file counts as being replaced; lstat means a link at the target
    // does not.
    const bool replacing = placement == Placement::replaceTarget
                           && ::lstat (target.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode);
    // Up to 8 names are tried; only EEXIST, from a taken name or a lock lost to a sweep, tries
    // another, and any other error stops.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = target.getSiblingFile (temporaryNameFor (target));
        fd = createNewFile (temporary);
        error = fd < 0 ? errno : 0;
        if (fd < 0 && error != EEXIST)
            break;
        if (fd >= 0 && ! lockNewFile (fd, temporary))
        {
            ::close (std::exchange (fd, -1));
            error = EEXIST;
        }
    }
    if (fd >= 0)
        lockFd = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    // A replaced file keeps who may read it.
    if (fd >= 0 && replacing)
        ::fchmod (fd, old.st_mode & 07777);
}

CheckedFile::~CheckedFile() { discard(); }

void CheckedFile::discard()
{
    // The temporary is unlinked only while fd is open; commit sets fd to −1 first, so a placed
    // file is never removed here.
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
        ::unlink (temporary.getFullPathName().toRawUTF8());
    }
    if (lockFd >= 0)
        ::close (std::exchange (lockFd, -1));
}

bool CheckedFile::write (const void* data, size_t bytes)
{
    // Errors are sticky: once one is set, every later write fails, and commit reports the error.
    if (fd < 0 || error != 0)
        return false;
    if (! writeAllAt (fd, data, bytes, position, error))
        return false;
    position += (juce::int64) bytes;
    // end is the furthest byte written, not the last one: write 100 bytes, setPosition(10), write
    // 5, and position is 15 while end stays 100.
    end = std::max (end, position);
    return true;
}

bool CheckedFile::setPosition (juce::int64 newPosition)
{
    if (fd < 0 || error != 0 || newPosition < 0)
        return false;
    // The position may go past end; the next write then leaves a gap, and end grows to cover it.
    position = newPosition;
    return true;
}

WriteOutcome CheckedFile::commit()
{
    if (fd < 0)
        return failure();
    struct stat written{};
    const auto fail = [this] (int e)
    {
        error = e;
        discard();
        return failure();
    };
    if (error != 0)
        return fail (error);
    if (::fsync (fd) != 0)
        return fail (errno);
    if (::fstat (fd, &written) != 0)
        return fail (errno);
    // A file shorter or longer than the bytes written is treated as a full disk.
    if (written.st_size != end)
        return fail (ENOSPC);
    // fd is cleared before closing, so the discard in the destructor cannot unlink after
    // placement.
    const int descriptor = std::exchange (fd, -1);
    const bool placed = ::close (descriptor) == 0 && place();
    if (! placed)
    {
        // errno comes from whichever failed, close or place.
        error = errno;
        ::unlink (temporary.getFullPathName().toRawUTF8());
    }
    // The lock is held until placement has finished or failed.
    if (lockFd >= 0)
        ::close (std::exchange (lockFd, -1));
    if (! placed)
        return failure();
    // The new name itself reaches the disk with the folder.
    if (const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
    return { true, 0 };
}

bool CheckedFile::place()
{
    if (placement == Placement::replaceTarget)
        return ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    // Without replacing, up to placeAttempts (100) tries are made, and each EEXIST moves target to
    // the next free sibling name.
    for (int attempt = 1;; ++attempt)
    {
        if (moveWithoutReplacing (temporary, target))
            return true;
        if (errno != EEXIST || attempt == placeAttempts)
            return false;
        target = target.getNonexistentSibling();
    }
}

WriteOutcome writeFileChecked (const juce::File& target, const void* data, size_t bytes)
{
    CheckedFile out (target);
    // The write result is not checked here because the error is stored and commit returns it.
    out.write (data, bytes);
    return out.commit();
}

WriteOutcome writeTextChecked (const juce::File& target, const juce::String& text)
{
    return writeFileChecked (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

WriteOutcome copyFileChecked (const juce::File& source, const juce::File& target, const std::atomic<bool>* cancel)
{
    // Non-blocking, so a FIFO behind the name cannot hold the open; it is refused below.
    const int in = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return { false, errno };
    struct stat info{};
    // Only a regular file is copied; a FIFO, device or folder is refused with EINVAL.
    if (::fstat (in, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (in);
        return { false, EINVAL };
    }

    CheckedFile out (target);
    juce::HeapBlock<char> buffer (copyChunkBytes);
    int readError = 0;
    // The loop ends at end of file, on a read or write error, on cancel, or at once if no
    // temporary was created.
    while (out.openedOk())
    {
        if (cancel != nullptr && cancel->load())
        {
            readError = ECANCELED;
            break;
        }
        const auto n = ::read (in, buffer, copyChunkBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0 || ! out.write (buffer, (size_t) n))
            break;
    }
    ::close (in);
    // On a read error or cancel, commit is skipped, and out's destructor removes the temporary.
    if (readError != 0)
        return { false, readError };
    return out.commit();
}

bool isTemporaryWriteName (const juce::String& fileName)
{
    // Matches the shape temporaryNameFor produces: a leading dot and the suffix.
    return fileName.startsWithChar ('.') && fileName.endsWith (temporarySuffix);
}

void removeAbandonedWrites (const juce::File& folder)
{
    // The wildcard only narrows the listing; the name check below is the real test.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + temporarySuffix, juce::File::findFiles))
    {
        const auto name = entry.getFile();
        if (! isTemporaryWriteName (name.getFileName()))
            continue;
        // Never through a link, never blocking on a FIFO; only a regular file whose lock is free,
        // still under that name when the lock is held.
        const auto* path = name.getFullPathName().toRawUTF8();
        const int file = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat opened{}, named{};
        // The lock is free only when no writer holds it, and sameFile ensures the file unlinked is
        // still the one locked.
        if (::fstat (file, &opened) == 0 && S_ISREG (opened.st_mode) && ::flock (file, LOCK_EX | LOCK_NB) == 0
            && ::lstat (path, &named) == 0 && sameFile (opened, named))
            ::unlink (path);
        ::close (file);
    }
}

void removeLeftoverWrites (const juce::File& folder)
{
    // Anything matching and last modified more than 60 seconds ago is deleted without any lock
    // check.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (leftoverAgeMs);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + temporarySuffix, juce::File::findFiles))
        if (isTemporaryWriteName (entry.getFile().getFileName()) && ! entry.isDirectory() && entry.getModificationTime() < before)
            entry.getFile().deleteFile();
}
} // namespace kd
