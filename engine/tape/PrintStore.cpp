/*
 * Keeps the print and dry histories as rings addressed by running sample counts, and mirrors the
 * print into an optional float reel. Any of them can be read at a fractional position through the
 * print kernel. writePrint and writeDry store at count modulo length. readPrint picks the ring,
 * then the reel, then silence, by how far behind the newest sample the position lies. On the first
 * write after an attach, the reel's fill is anchored at the current print count, so reel slot and
 * print count agree modulo its capacity.
 */
#include "PrintStore.h"

#include <algorithm>
#include <cmath>

namespace kd::tape
{
void PrintStore::prepare (double sampleRate)
{
    rate = sampleRate;
    // Six seconds plus 8 samples: 288008 slots at 48 kHz.
    const auto length = static_cast<std::size_t> (static_cast<unsigned> (6.0 * sampleRate)) + 8;
    printRing.assign (length, 0.0);
    dryRing.assign (length, 0.0);
    // 2000 s at 48 kHz, 1000 s at 96 kHz.
    reelSeconds = std::min (384000000.0 / (4.0 * sampleRate), 2000.0);
    detachReel();
    // Cleared after the pointer is withdrawn, so no reel is left described.
    reelCapacity.store (0, std::memory_order_relaxed);
}

void PrintStore::reset()
{
    std::fill (printRing.begin(), printRing.end(), 0.0);
    std::fill (dryRing.begin(), dryRing.end(), 0.0);
    printCount = 0;
    dryCount = 0;
    // The next writePrint with a reel present starts a fresh fill at the restarted count.
    reelInUse = false;
    reelWriteIndex = 0;
    reelFill = 0;
}

void PrintStore::writeDry (double input)
{
    dryRing[dryCount % dryRing.size()] = input;
    ++dryCount;
}

void PrintStore::writePrint (double value)
{
    printRing[printCount % printRing.size()] = value;

    if (float* r = reel.load (std::memory_order_acquire))
    {
        const auto capacity = reelCapacity.load (std::memory_order_relaxed);
        if (! reelInUse)
        {
            reelInUse = true;
            // Anchoring at printCount modulo capacity lets readPrint address the reel with the
            // same position p as the ring.
            reelWriteIndex = static_cast<std::size_t> (printCount % capacity);
            reelFill = 0;
        }
        r[reelWriteIndex] = static_cast<float> (value);
        if (++reelWriteIndex == capacity)
            reelWriteIndex = 0;
        // The fill saturates at capacity once the reel has wrapped.
        if (reelFill < capacity)
            ++reelFill;
    }
    else if (reelInUse)
    {
        // The pointer was withdrawn, so a later attach must re-anchor and refill from empty.
        reelInUse = false;
        reelFill = 0;
    }

    ++printCount;
}

double PrintStore::readPrint (double p, const PrintKernel& kernel) const
{
    // The negated test also sends NaN to silence.
    if (! (p >= kFirstReadable))
        return 0.0;

    // Distance behind the write count: printCount 1000 and p 900 give back 100.
    const double back = static_cast<double> (printCount) - p;
    const auto ringLength = static_cast<std::int64_t> (printRing.size());
    // The margin keeps the kernel's oldest taps clear of slots the ring has already overwritten
    // with newer samples.
    if (back <= static_cast<double> (ringLength - kReadMargin))
        return kernel.read (printRing.data(), printRing.size(), p);

    // Older than the ring: only the reel can still hold it. Anything older than what the reel
    // has written since it was attached is silence, never the ring's newer contents.
    const float* r = reel.load (std::memory_order_acquire);
    if (r != nullptr && reelInUse)
    {
        const auto capacity = reelCapacity.load (std::memory_order_relaxed);
        const auto held = static_cast<std::int64_t> (std::min (capacity, reelFill));
        // The reel is read only within what it has written since its anchor, less the same margin.
        if (back <= static_cast<double> (held - kReadMargin))
            return kernel.read (r, capacity, p);
    }
    return 0.0;
}

double PrintStore::readPrintRing (double p, const PrintKernel& kernel) const
{
    if (! (p >= kFirstReadable))
        return 0.0;
    return kernel.read (printRing.data(), printRing.size(), p);
}

double PrintStore::readDry (double latency, const PrintKernel& kernel) const
{
    // Index of the dry sample the latency lies behind the newest: dryCount 100, 1 ms at 48 kHz
    // gives 99 - 48 = 51.
    const double pd = static_cast<double> (dryCount) - 1.0 - latency * rate;
    const double nearest = std::round (pd);
    // A whole-sample delay copies the stored value and skips the kernel's 0.95-Nyquist lowpass.
    if (std::abs (pd - nearest) <= 1e-9)
    {
        if (nearest < 0.0)
            return 0.0;
        return dryRing[static_cast<std::uint64_t> (nearest) % dryRing.size()];
    }
    if (! (pd >= kFirstReadable))
        return 0.0;
    return kernel.read (dryRing.data(), dryRing.size(), pd);
}

double PrintStore::readPosition (double behindSeconds) const
{
    const double newest = static_cast<double> (printCount) - 1.0;
    // At least 32 samples behind the newest, since a read reaches 32 samples past floor(p).
    return std::min (newest - behindSeconds * rate, newest - kReadBehindNewest);
}

std::size_t PrintStore::reelHeld() const
{
    if (! reelInUse)
        return 0;
    return std::min (reelCapacity.load (std::memory_order_relaxed), reelFill);
}

void PrintStore::attachReel (float* storage, std::size_t samples)
{
    // Capacity is stored before the release store of the pointer, so an acquire load that sees the
    // pointer also sees this capacity.
    reelCapacity.store (samples, std::memory_order_relaxed);
    reel.store (storage, std::memory_order_release);
}

void PrintStore::detachReel() { reel.store (nullptr, std::memory_order_release); }
} // namespace kd::tape
