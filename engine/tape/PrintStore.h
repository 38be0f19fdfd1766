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

    // The reel's memory belongs to whoever attaches it; the audio thread reaches it only here.
    std::atomic<float*> reel { nullptr };
    std::atomic<std::size_t> reelCapacity { 0 };
    double reelSeconds = 0.0;
    double rate = 48000.0;
    bool reelInUse = false;
    std::size_t reelWriteIndex = 0;
    std::size_t reelFill = 0;

    // Sizes both rings for the rate and drops any reel.
    void prepare (double sampleRate);
    // Clears the rings and every count; a reel's old contents stay unreadable, its fill restarting.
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

    // Message thread. Publishes `samples` floats of storage as the reel. The owner keeps the
    // storage until the audio thread can no longer be reading it (two blocks after detachReel).
    void attachReel (float* storage, std::size_t samples);
    // Message thread. Withdraws the reel pointer.
    void detachReel();
};
} // namespace kd::tape
