/*
 * Checks kd::readRegularFile, kd::readRegularFileTail and kd::isRegularFile against a regular
 * file, a FIFO, /dev/zero, a folder, links to some of these, a dangling link and an absent name.
 * Links are followed to what they name.
 */
#include "common/RegularFile.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

// Whatever stands behind a name, a read ends at once: only a regular file is read, whole when it
// is within the cap; the tail read takes the end of one of any size.
TEST (RegularFile, OnlyARegularFileWithinTheCapIsRead)
{
    TempHome home;
    const auto dir = home.dir();
    const auto regular = dir.getChildFile ("regular.txt");
    ASSERT_TRUE (regular.replaceWithText ("0123456789"));
    // A FIFO with no writer would block an ordinary read, which is why it is included.
    ASSERT_EQ (::mkfifo (dir.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    // A link to a device that never ends, so a read that followed it would not stop.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (dir.getChildFile ("zero"), true));
    ASSERT_TRUE (dir.getChildFile ("fifo").createSymbolicLink (dir.getChildFile ("to-fifo"), true));
    ASSERT_TRUE (regular.createSymbolicLink (dir.getChildFile ("to-regular"), true));
    ASSERT_TRUE (dir.getChildFile ("nowhere").createSymbolicLink (dir.getChildFile ("dangling"), true));
    ASSERT_TRUE (dir.getChildFile ("folder").createDirectory());

    using Status = kd::FileRead::Status;
    struct Case
    {
        const char* name;
        juce::int64 cap;
        Status whole, tail;
        const char* wholeText;
        const char* tailText;
    };
    // A 10-byte file with cap 4 is refused whole as tooLarge with empty text, while the tail read
    // returns its last 4 bytes, 6789. A dangling link counts as missing, like an absent name.
    const Case cases[] = {
        { "regular.txt", 10, Status::read, Status::read, "0123456789", "0123456789" },
        { "to-regular", 64, Status::read, Status::read, "0123456789", "0123456789" },
        { "regular.txt", 4, Status::tooLarge, Status::read, "", "6789" },
        { "fifo", 64, Status::notRegular, Status::notRegular, "", "" },
        { "to-fifo", 64, Status::notRegular, Status::notRegular, "", "" },
        { "zero", 64, Status::notRegular, Status::notRegular, "", "" },
        { "folder", 64, Status::notRegular, Status::notRegular, "", "" },
        { "dangling", 64, Status::missing, Status::missing, "", "" },
        { "absent", 64, Status::missing, Status::missing, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " cap " + juce::String (c.cap));
        const auto whole = kd::readRegularFile (dir.getChildFile (c.name), c.cap);
        EXPECT_EQ (whole.status, c.whole);
        EXPECT_EQ (whole.text(), c.wholeText);
        const auto tail = kd::readRegularFileTail (dir.getChildFile (c.name), c.cap);
        EXPECT_EQ (tail.status, c.tail);
        EXPECT_EQ (tail.text(), c.tailText);
        // isRegularFile is true exactly when the whole read found a regular file, whether it was
        // read or too large.
        EXPECT_EQ (kd::isRegularFile (dir.getChildFile (c.name)), c.whole == Status::read || c.whole == Status::tooLarge);
    }
}
