#include "Log.h"

#include "FixedDecimals.h"
#include "RegularFile.h"
#include "UserFolders.h"

#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>

namespace kd
{
namespace
{
    constexpr juce::int64 rotateAboveBytes = 2 * 1024 * 1024;
    constexpr juce::uint32 jumpLineSpacingMs = 1000;

    bool isControl (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; }

    // Control characters written as escapes ("\n", "\x1b", "\u2028"), so that no text from
    // outside inside a message (a version from the network, a file or session name, a page text)
    // can end the line and start one of its own.
    juce::String escapeControls (const juce::String& message)
    {
        juce::String out;
        for (const auto c : message)
        {
            if (! isControl (c))
                out += c;
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else
                out += (c > 0xff ? "\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4)
                                 : "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2));
        }
        return out;
    }

    // Appends to the log file itself: never through a link planted in its place, symbolic or hard
    // (it would name any file of the user's), never to a FIFO or device, which could block. A
    // place that cannot take the line loses it quietly; the next write tries again.
    void append (const juce::File& f, const void* bytes, size_t size)
    {
        const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (isSoleRegularFile (fd))
        {
            const auto written = ::write (fd, bytes, size);
            juce::ignoreUnused (written);
        }
        ::close (fd);
    }
} // namespace

Log::Clock Log::systemClock()
{
    return { [] { return juce::Time::getCurrentTime(); }, [] { return juce::Time::getMillisecondCounter(); } };
}

Log& Log::get()
{
    static Log log;
    return log;
}

Log::Log (Clock clockToUse) : clock (std::move (clockToUse)) {}

juce::File Log::file() { return folders::logs().getChildFile ("Ostrel").getChildFile ("KELDRA.log"); }

void Log::write (const juce::String& message)
{
    const std::scoped_lock hold (writeLock);
    const auto f = file();

    // The folder is made whenever it is missing, so a log folder that comes back (or could not be
    // made at first) takes lines again; the old file is set aside once per process only.
    f.getParentDirectory().createDirectory();
    if (! firstWriteDone)
    {
        firstWriteDone = true;
        if (f.getSize() > rotateAboveBytes)
            f.moveFileTo (f.getSiblingFile ("KELDRA.log.1"));
    }

    juce::MemoryOutputStream out;
    out.writeText (clock.now().toString (true, true, true, true) + "  " + escapeControls (message) + "\r\n", false, false, "\r\n");
    append (f, out.getData(), out.getDataSize());
}

void Log::drain()
{
    static constexpr const char* names[] = { "DAW", "GEN", "TAPE" };
    static constexpr const char* states[] = { "no playhead - DAW mode has nothing to chase",
                                              "playhead present, transport NOT playing",
                                              "playing - reference slaved to the host" };

    const std::scoped_lock hold (drainLock);

    struct Flag
    {
        std::atomic<bool>& slot;
        const char* line;
    };
    for (const auto& flag : { Flag { nonFinite, "EVENT  non-finite sample in the output - engine produced NaN or inf" },
                              Flag { dropout, "EVENT  DROPOUT - servo lost lock" },
                              Flag { lock, "EVENT  LOCK - servo captured, DROPOUT clear" },
                              Flag { reserveSpent,
                                     "EVENT  VARI-SPEED above 100% spent its reserve - the repro head is riding the "
                                     "print head and playing at nominal until the control comes back under 100" } })
        if (flag.slot.exchange (false))
            write (flag.line);

    if (const int v = tcSource.exchange (-1); v >= 0 && v != loggedTcSource)
    {
        loggedTcSource = v;
        write (juce::String ("EVENT  TC SOURCE -> ") + (v < 3 ? names[v] : "?"));
    }

    if (const int v = dawState.exchange (-1); v >= 0 && v != loggedDawState)
    {
        loggedDawState = v;
        write (juce::String ("EVENT  DAW mode: ") + states[v < 3 ? v : 0]);
    }

    // Not a number counts as a jump too.
    if (const double j = hostJump.exchange (0.0); std::fpclassify (j) != FP_ZERO)
    {
        const auto t = clock.milliseconds();
        if (t - lastJumpLineMs > jumpLineSpacingMs)
        {
            lastJumpLineMs = t;
            write ("EVENT  host position jumped " + fixedDecimals (j, 3) + " s - the synchroniser is chasing it");
        }
    }
}
} // namespace kd
