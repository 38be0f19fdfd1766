#pragma once

#include "PrintKernel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kd::tape
{
// What the tape holds behind the heads: the print ring (written at reference rate), the dry
// ring (the input, for the latency-delayed dry path) and the optional vari-speed reel, a longer
// float copy of the print that lets a slowed tape fall far behind without losing programme.
//
// Threads: the engine's thread writes and reads everything here. The message thread attaches,
// detaches and frees the reel; the reel pointer is the hand-over point (release on store,
// acquire on every use), and reel storage is freed only after its pointer has been withdrawn.
class PrintStore
{
public:
    // History kept clear of a ring's write point, so a kernel read never meets overwritten slots.
    static constexpr std::int64_t kReadMargin = 64 + 8;
    // Positions before this many printed samples read as silence.
    static constexpr double kFirstReadable = 64.0;
    static constexpr double kReadBehindNewest = 32.0;

    std::vector<double> printRing;
    std::vector<double> dryRing;
    std::uint64_t printCount = 0;
    std::uint64_t dryCount = 0;

    std::vector<float> reelStorage;
    std::atomic<float*> reel { nullptr };
    std::atomic<std::size_t> reelCapacity { 0 };
    double reelSeconds = 0.0;
    double rate = 48000.0;
    bool reelInUse = false;
    std::size_t reelWriteIndex = 0;
    std::size_t reelFill = 0;
    // The processor's own bookkeeping of the reel.
    bool reelAllocFailed = false;
    bool reelReleased = false;

    // Sizes both rings for the rate and drops any reel.
    void prepare (double sampleRate);
    // Clears the rings, the reel's contents and every count.
    void reset();

    void writeDry (double input);
    void writePrint (double value);

    // Print value at position p (print sample k at p = k): the ring while it holds p, else the
    // reel while it holds p, else silence.
    double readPrint (double p, const PrintKernel& kernel) const;
    // The same from the ring alone (the dry-tape path, which always lies within it).
    double readPrintRing (double p, const PrintKernel& kernel) const;
    // The input delayed by the latency; a whole-sample delay is an exact copy.
    double readDry (double latency, const PrintKernel& kernel) const;

    // Position a given time behind the newest print sample, kept far enough back for a read.
    double readPosition (double behindSeconds) const;

    // Samples of print history the reel holds for the audio head (0 without a reel in use).
    std::size_t reelHeld() const;

    // Message thread. Attaches a reel of reelSeconds at the prepared rate, reusing storage that
    // was detached but not yet freed; false when it is too short or memory cannot be had.
    bool attachReel();
    // Message thread. Withdraws the reel pointer; the storage stays until freeReel.
    bool detachReel();
    // Message thread, at least two blocks after detachReel. Refused while a reel is attached.
    bool freeReel();

private:
    void dropReel();
};
} // namespace kd::tape
