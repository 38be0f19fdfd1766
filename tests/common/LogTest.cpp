/*
 * Tests kd::Log, which writes stamped lines to a file under the state folder and turns the atomic
 * slots another thread raises into event lines when drain() runs. The LogFile fixture gives the
 * log a temporary HOME and a fake clock. It runs once with XDG_STATE_HOME unset and once with it
 * set. The tests move the clock's wall time and millisecond counter by hand. Helpers read the file
 * back and strip the stamps, so each test compares the file whole: the lines themselves, the
 * escapes, rotation on the first write, coalesced slots, spaced host jumps, writes from many
 * threads, and places where writing fails or a link stands in the file's place. The last test uses
 * the shared Log through a LogDrain instead.
 */
#include "common/Log.h"
#include "common/LogDrain.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// A file of exactly this many bytes stays where it is at the first write; one byte more and it is
// moved aside.
constexpr juce::int64 rotationThreshold = 2097152;

// A log in a temporary HOME with a fixed clock; run with XDG_STATE_HOME unset and set.
class LogFile : public testing::TestWithParam<bool>
{
protected:
    // The variable is set in the body, after every member (log included) is built, so these tests
    // expect the log to find its file when it writes, not when it is constructed.
    LogFile()
    {
        if (GetParam())
            home.setVariable ("XDG_STATE_HOME", home.dir().getChildFile ("state").getFullPathName());
    }

    // With the variable set the file lies under its folder; otherwise it lies under .local/state
    // below HOME. Both use the same app folder and file name.
    juce::File expectedFile() const
    {
        return home.dir().getChildFile (GetParam() ? "state/Ostrel/KELDRA.log" : ".local/state/Ostrel/KELDRA.log");
    }

    // Both callables capture this, so later changes to now and ms reach the log at its next write
    // or drain.
    kd::Log::Clock fixedClock()
    {
        return { [this] { return now; }, [this] { return ms; } };
    }

    static std::string read (const juce::File& f) { return f.loadFileAsString().toStdString(); }
    std::string contents() const { return read (expectedFile()); }

    // The messages of the file's lines, stamps taken off.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        const std::string text = contents();
        const std::string prefix = stamp + "  ";
        // Splits on CRLF. A trailing CRLF ends the loop exactly at the text's end, so no empty
        // last message is added: "S  a\r\nS  b\r\n" gives a and b.
        for (size_t start = 0; start < text.size();)
        {
            const auto end = text.find ("\r\n", start);
            auto line = text.substr (start, end - start);
            // rfind with position 0 is a starts-with test: every line must open with the fixed
            // stamp and two spaces.
            EXPECT_EQ (line.rfind (prefix, 0), 0u) << line;
            out.push_back (line.substr (prefix.size()));
            // Without a final CRLF, find gives npos, the substring takes the rest, and the loop
            // ends.
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return out;
    }

    static std::string line (const std::string& message) { return stamp + "  " + message + "\r\n"; }

    static void fill (const juce::File& f, juce::int64 bytes)
    {
        f.getParentDirectory().createDirectory();
        // The true argument zeroes the block, so the file holds the given count of zero bytes.
        const juce::MemoryBlock block ((size_t) bytes, true);
        ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
    }

    // It must match now below, because the fake clock returns that time to every write.
    static inline const std::string stamp = "7 Mar 2026 9:05:03";

    TempHome home;
    // JUCE counts months from zero, and the last argument asks for local time, which is what the
    // stamp prints.
    juce::Time now { 2026, 2, 7, 9, 5, 3, 0, true };
    // The millisecond counter the log reads for spacing; the host-jump test advances it by hand.
    juce::uint32 ms = 100000;
    // Declared last, so the clock's fields are already set when the log is built.
    kd::Log log { fixedClock() };
};

// Names each run Set or Unset after whether XDG_STATE_HOME is given.
INSTANTIATE_TEST_SUITE_P (XdgStateHome, LogFile, testing::Values (false, true),
                          [] (const auto& p) { return p.param ? "Set" : "Unset"; });

TEST_P (LogFile, LivesUnderTheLogsRootAndMakesItsFolder)
{
    EXPECT_EQ (kd::Log::file(), expectedFile());
    // The first write makes the missing folders and the file; the second appends to it.
    log.write ("first");
    EXPECT_EQ (contents(), line ("first"));
    log.write ("second");
    EXPECT_EQ (contents(), line ("first") + line ("second"));
}

// Day and hour have no leading zero, minutes and seconds take two digits, and milliseconds are
// dropped without rounding: 59 seconds and 999 ms print as 59.
TEST_P (LogFile, StampsLocalTimeWithShortMonthAndNoLeadingZeros)
{
    const struct
    {
        juce::Time time;
        std::string stamp;
    } cases[] = {
        { { 2026, 2, 7, 9, 5, 3, 0, true }, "7 Mar 2026 9:05:03" },
        { { 2025, 11, 31, 23, 59, 59, 999, true }, "31 Dec 2025 23:59:59" },
        { { 2024, 0, 1, 0, 0, 0, 0, true }, "1 Jan 2024 0:00:00" },
        { { 2030, 8, 10, 12, 30, 9, 0, true }, "10 Sep 2030 12:30:09" },
    };
    for (const auto& c : cases)
    {
        // Each case deletes the file, so the contents hold only that case's line.
        expectedFile().deleteFile();
        now = c.time;
        log.write ("m");
        EXPECT_EQ (contents(), c.stamp + "  m\r\n");
    }
}

// An empty message still gets the stamp, two spaces and CRLF. Non-ASCII UTF-8 passes through
// unchanged.
TEST_P (LogFile, EndsEveryLineWithCrLf)
{
    const struct
    {
        const char* message;
        std::string written;
    } cases[] = {
        { "plain", line ("plain") },
        { "", line ("") },
        { "caf\xc3\xa9 \xe2\x86\x92", line ("caf\xc3\xa9 \xe2\x86\x92") },
    };
    for (const auto& c : cases)
    {
        expectedFile().deleteFile();
        log.write (juce::String::fromUTF8 (c.message));
        EXPECT_EQ (contents(), c.written) << c.message;
    }
}

// A text from outside inside a message (a version from the network, a file or session name, a
// page text) never ends its line: a newline in it once wrote a line of its own, stamp and all.
TEST_P (LogFile, WritesControlCharactersAsEscapes)
{
    const struct
    {
        const char* message;
        const char* written;
    } cases[] = {
        { "EVENT  update available: 9.9.9\n7 Mar 2026 9:05:03  EVENT  forged", "EVENT  update available: 9.9.9\\n7 Mar 2026 9:05:03  EVENT  forged" },
        { "two\nlines", "two\\nlines" },
        { "already\r\nwindows", "already\\r\\nwindows" },
        { "a\n\nb", "a\\n\\nb" },
        { "carriage\rreturn", "carriage\\rreturn" },
        { "tab\there", "tab\\there" },
        { "\x1b[2Kwiped", "\\x1b[2Kwiped" },
        { "bell\x07 del\x7f", "bell\\x07 del\\x7f" },
        { "next line \xc2\x85 (C1)", "next line \\x85 (C1)" },
        { "line \xe2\x80\xa8 and paragraph \xe2\x80\xa9 separators", "line \\u2028 and paragraph \\u2029 separators" },
        { "caf\xc3\xa9 \\ back\\slash", "caf\xc3\xa9 \\ back\\slash" },
    };
    for (const auto& c : cases)
    {
        expectedFile().deleteFile();
        log.write (juce::String::fromUTF8 (c.message));
        EXPECT_EQ (contents(), line (c.written)) << c.message;
    }
}

// Each case builds a fresh Log so that its first write happens, and fills the .1 file with "older"
// to show whether it was replaced.
TEST_P (LogFile, SetsAnOversizedFileAsideAtTheFirstWriteOnly)
{
    const auto old = expectedFile().getSiblingFile ("KELDRA.log.1");
    const struct
    {
        juce::int64 size;
        bool moves;
    } cases[] = { { rotationThreshold - 1, false }, { rotationThreshold, false }, { rotationThreshold + 1, true } };

    for (const auto& c : cases)
    {
        fill (expectedFile(), c.size);
        ASSERT_TRUE (old.replaceWithText ("older"));

        kd::Log fresh { fixedClock() };
        fresh.write ("new");

        if (c.moves)
        {
            // When moved, the old contents become the .1 file at their full size, and the log
            // starts over with only the new line.
            EXPECT_EQ (old.getSize(), c.size);
            EXPECT_EQ (contents(), line ("new"));
        }
        else
        {
            EXPECT_EQ (read (old), "older");
            // When not moved, the line is appended and the .1 file keeps "older".
            EXPECT_EQ (expectedFile().getSize(), c.size + (juce::int64) line ("new").size());
        }

        // Later writes of the same process never rotate, however large the file grows.
        fill (expectedFile(), rotationThreshold + 100);
        fresh.write ("later");
        EXPECT_EQ (expectedFile().getSize(), rotationThreshold + 100 + (juce::int64) line ("later").size());
    }
}

// The slots are stored on another thread, in an order opposite to the order drain writes them. The
// join orders those stores before the drain.
TEST_P (LogFile, DrainsSlotsRaisedOnAnotherThreadInTheirFixedOrder)
{
    std::thread audio ([this] {
        log.hostJump.store (-0.25);
        log.dawState.store (2);
        log.tcSource.store (0);
        log.reserveSpent.store (true);
        log.lock.store (true);
        log.dropout.store (true);
        log.nonFinite.store (true);
    });
    audio.join();
    log.drain();

    EXPECT_EQ (messages(),
               (std::vector<std::string> {
                   "EVENT  non-finite sample in the output - engine produced NaN or inf",
                   "EVENT  DROPOUT - servo lost lock",
                   "EVENT  LOCK - servo captured, DROPOUT clear",
                   "EVENT  VARI-SPEED above 100% spent its reserve - the repro head is riding the print head and "
                   "playing at nominal until the control comes back under 100",
                   "EVENT  TC SOURCE -> DAW",
                   "EVENT  DAW mode: playing - reference slaved to the host",
                   "EVENT  host position jumped -0.250 s - the synchroniser is chasing it",
               }));

    // Drain returns each slot to its idle value (false, -1 or 0.0), so the next raise is seen as
    // new.
    EXPECT_FALSE (log.nonFinite.load() || log.dropout.load() || log.lock.load() || log.reserveSpent.load());
    EXPECT_EQ (log.tcSource.load(), -1);
    EXPECT_EQ (log.dawState.load(), -1);
    EXPECT_EQ (log.hostJump.load(), 0.0);

    log.drain();
    EXPECT_EQ (messages().size(), 7u) << "a drain with nothing raised writes nothing";
}

// Storing a slot twice between drains gives one line, and only the last value counts: tcSource 0
// then 1 gives GEN. Storing the state already written gives nothing. An unknown source prints ?.
// dawState 7 and then 0 each write the same text, so repeats are judged by the stored value, not
// by the line.
TEST_P (LogFile, CoalescesRaisesAndSkipsRepeatedStates)
{
    // Each step: the stores made between two drains, then the lines that drain must write.
    const struct
    {
        std::function<void (kd::Log&)> raise;
        std::vector<std::string> lines;
    } steps[] = {
        { [] (kd::Log& l) { l.lock = true; l.lock = true; }, { "EVENT  LOCK - servo captured, DROPOUT clear" } },
        { [] (kd::Log& l) { l.tcSource = 0; l.tcSource = 1; }, { "EVENT  TC SOURCE -> GEN" } },
        { [] (kd::Log& l) { l.tcSource = 1; }, {} },
        { [] (kd::Log& l) { l.tcSource = 3; }, { "EVENT  TC SOURCE -> ?" } },
        { [] (kd::Log& l) { l.tcSource = 2; }, { "EVENT  TC SOURCE -> TAPE" } },
        { [] (kd::Log& l) { l.dawState = 1; }, { "EVENT  DAW mode: playhead present, transport NOT playing" } },
        { [] (kd::Log& l) { l.dawState = 1; }, {} },
        { [] (kd::Log& l) { l.dawState = 7; }, { "EVENT  DAW mode: no playhead - DAW mode has nothing to chase" } },
        { [] (kd::Log& l) { l.dawState = 0; }, { "EVENT  DAW mode: no playhead - DAW mode has nothing to chase" } },
    };

    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i].raise (log);
        log.drain();
        expected.insert (expected.end(), steps[i].lines.begin(), steps[i].lines.end());
        // The whole file is compared after each step, so an extra or missing line fails at the
        // step that made it.
        EXPECT_EQ (messages(), expected) << "after step " << i;
    }
}

// A jump line is written only when more than 1000 ms have passed since the last jump line. A
// dropped jump leaves nothing behind for later. The first jump has no earlier line, so it is
// written at once. Values print with three decimals.
TEST_P (LogFile, SpacesHostJumpLinesBySecond)
{
    const auto jumpLine = [] (const char* seconds) {
        return "EVENT  host position jumped " + std::string (seconds) + " s - the synchroniser is chasing it";
    };
    // Each step: milliseconds since the previous step, the jump stored, whether a line follows.
    const struct
    {
        juce::uint32 after;
        double jump;
        const char* text;
    } steps[] = {
        { 0, 0.1234, "0.123" },        // first jump
        { 500, 2.0, nullptr },        // 500 ms after a jump line: dropped
        { 500, 1.5, nullptr },        // exactly 1000 ms: still dropped
        { 1, -3.0, "-3.000" },        // 1001 ms
        { 5000, -0.0, nullptr },      // no jump at all
        { 0, std::nan (""), "nan" },  // not a number counts, after more than a second
        { 1001, 0.0625, "0.063" },    // an exact tie rounds half away from zero, as every fixed text does
    };

    std::vector<std::string> expected;
    for (const auto& s : steps)
    {
        // The counter moves before the store, so the drain judges the spacing at the new time.
        ms += s.after;
        log.hostJump = s.jump;
        log.drain();
        if (s.text != nullptr)
            expected.push_back (jumpLine (s.text));
        EXPECT_EQ (messages(), expected) << "jump " << s.jump;
    }
}

TEST_P (LogFile, ConcurrentWritersAndDrainsGiveWholeLines)
{
    // Each writer's line has a 200-character tail, so a line torn by another thread shows up as a
    // bad parse or a missing tail.
    constexpr int writers = 6, linesEach = 150, drains = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t)
        threads.emplace_back ([this, t] {
            for (int i = 0; i < linesEach; ++i)
                log.write ("writer " + juce::String (t) + " line " + juce::String (i) + " " + juce::String::repeatedString ("x", 200));
        });
    threads.emplace_back ([this] {
        for (int i = 0; i < drains; ++i)
        {
            // The same thread raises and then drains, so no two raises merge. That is why exactly
            // one dropout line per drain is expected.
            log.dropout = true;
            log.drain();
        }
    });
    for (auto& t : threads)
        t.join();

    const auto tail = " " + std::string (200, 'x');
    std::vector<int> nextLine (writers, 0);
    int dropouts = 0;
    for (const auto& m : messages())
    {
        if (m == "EVENT  DROPOUT - servo lost lock")
        {
            ++dropouts;
            continue;
        }
        int t = -1, i = -1;
        // Both numbers must parse; a line that starts in the middle of another fails here.
        ASSERT_EQ (std::sscanf (m.c_str(), "writer %d line %d", &t, &i), 2) << m;
        ASSERT_TRUE (t >= 0 && t < writers) << m;
        // Post-increment checks that each writer's lines arrive in the order it wrote them, with
        // none lost.
        EXPECT_EQ (i, nextLine[(size_t) t]++) << m;
        EXPECT_TRUE (m.size() > tail.size() && m.compare (m.size() - tail.size(), tail.size(), tail) == 0) << m;
    }
    EXPECT_EQ (nextLine, std::vector<int> (writers, linesEach));
    EXPECT_EQ (dropouts, drains);
}

// Each case blocks the log's path, writes and drains, and then clears the block. Only the line
// written afterwards must appear, so a lost line is not kept back for later. The drain still frees
// its slot.
TEST_P (LogFile, UnwritablePlacesLoseLinesQuietlyAndLaterWritesLand)
{
    const auto folder = expectedFile().getParentDirectory();
    // The logs root is the folder above the app's folder: home/state with the variable, and
    // .local/state below HOME without it.
    const auto root = folder.getParentDirectory();
    const struct
    {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    } cases[] = {
        { "a file where the log folder should be",
          [&] { root.createDirectory(); ASSERT_TRUE (folder.replaceWithText ("in the way")); },
          [&] { folder.deleteFile(); } },
        { "a file where the logs root should be",
          [&] { ASSERT_TRUE (root.replaceWithText ("in the way")); },
          [&] { root.deleteFile(); } },
        { "a folder where the log file should be",
          [&] { ASSERT_TRUE (expectedFile().createDirectory().wasOk()); },
          [&] { expectedFile().deleteRecursively(); } },
        { "a full disk",
          [&] { folder.createDirectory(); ASSERT_TRUE (juce::File ("/dev/full").createSymbolicLink (expectedFile(), true)); },
          [&] { expectedFile().deleteFile(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.block();
        log.write ("lost");
        log.lock = true;
        log.drain();
        EXPECT_FALSE (log.lock.load()) << "the slot is free for the next raise";

        c.unblock();
        log.write ("kept");
        EXPECT_EQ (contents(), line ("kept"));
        // Removes everything under the root so that the next case starts from nothing.
        root.deleteRecursively();
    }
}

// Uses the shared Log and the real clock, so only the line endings are checked. TempHome comes
// first, so the file lies under the temporary HOME.
TEST (LogDrain, TurnsSlotsIntoLinesAndDrainsOnceMoreWhenDestroyed)
{
    TempHome home;
    const auto file = kd::Log::file();
    auto& log = kd::Log::get();

    auto drain = std::make_unique<kd::LogDrain>();

    log.dropout = true;
    // Nothing here calls drain, so the LogDrain must write the line on its own. The loop polls for
    // up to about 4 seconds.
    for (int i = 0; i < 400 && ! file.loadFileAsString().contains ("DROPOUT"); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (file.loadFileAsString().endsWith ("  EVENT  DROPOUT - servo lost lock\r\n"));

    // Raised just before the last holder goes: the destructor's own drain writes it.
    log.lock = true;
    drain.reset();
    EXPECT_TRUE (file.loadFileAsString().endsWith ("  EVENT  LOCK - servo captured, DROPOUT clear\r\n"));
}
} // namespace

// A link planted where the log file goes is never written through, whether it names a file of
// the user's or nothing yet, nor a hard link that makes a file of the user's the log.
TEST_P (LogFile, NeverWritesThroughALinkInItsPlace)
{
    // Each case plants a link where the log file goes and writes. The victim must keep "mine" and
    // the planted name must not appear. Once the link is removed, the next write makes a real file
    // holding only kept.
    const auto folder = expectedFile().getParentDirectory();
    const auto victim = home.dir().getChildFile ("victim.txt");
    const auto planted = home.dir().getChildFile ("planted.txt");
    const auto hardLink = [&] (const juce::File& target)
    { return ::link (target.getFullPathName().toRawUTF8(), expectedFile().getFullPathName().toRawUTF8()) == 0; };
    const auto symbolicLink = [&] (const juce::File& target) { return target.createSymbolicLink (expectedFile(), true); };
    const struct
    {
        const char* what;
        juce::File target;
        std::function<bool (const juce::File&)> plant;
    } cases[] = {
        { "a link to a file", victim, symbolicLink },
        { "a link to nothing", planted, symbolicLink },
        { "a hard link to a file", victim, hardLink },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.createDirectory();
        ASSERT_TRUE (victim.replaceWithText ("mine"));
        // Deleted every round, so the dangling case points at a name that does not exist.
        planted.deleteFile();
        ASSERT_TRUE (c.plant (c.target));
        log.write ("lost");
        EXPECT_EQ (victim.loadFileAsString(), "mine");
        EXPECT_FALSE (planted.exists());

        // This deletes the link itself, not the file it names.
        expectedFile().deleteFile();
        log.write ("kept");
        EXPECT_EQ (contents(), line ("kept"));
        folder.deleteRecursively();
    }
}
