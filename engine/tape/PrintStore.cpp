#include "PrintStore.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kd::tape
{
void PrintStore::prepare (double sampleRate)
{
    rate = sampleRate;
    const auto length = static_cast<std::size_t> (static_cast<unsigned> (6.0 * sampleRate)) + 8;
    printRing.assign (length, 0.0);
    dryRing.assign (length, 0.0);
    reelSeconds = std::min (384000000.0 / (4.0 * sampleRate), 2000.0);
    reel.store (nullptr, std::memory_order_release);
    dropReel();
    reelAllocFailed = false;
    reelReleased = false;
}

void PrintStore::reset()
{
    std::fill (printRing.begin(), printRing.end(), 0.0);
    std::fill (dryRing.begin(), dryRing.end(), 0.0);
    std::fill (reelStorage.begin(), reelStorage.end(), 0.0f);
    printCount = 0;
    dryCount = 0;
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
            reelWriteIndex = static_cast<std::size_t> (printCount % capacity);
            reelFill = 0;
        }
        r[reelWriteIndex] = static_cast<float> (value);
        if (++reelWriteIndex == capacity)
            reelWriteIndex = 0;
        if (reelFill < capacity)
            ++reelFill;
    }
    else if (reelInUse)
    {
        reelInUse = false;
        reelFill = 0;
    }

    ++printCount;
}

double PrintStore::readPrint (double p, const PrintKernel& kernel) const
{
    if (! (p >= kFirstReadable))
        return 0.0;

    const double back = static_cast<double> (printCount) - p;
    const auto ringLength = static_cast<std::int64_t> (printRing.size());
    if (back <= static_cast<double> (ringLength - kReadMargin))
        return kernel.read (printRing.data(), printRing.size(), p);

    // Older than the ring: only the reel can still hold it. Anything older than what the reel
    // has written since it was attached is silence, never the ring's newer contents.
    const float* r = reel.load (std::memory_order_acquire);
    if (r != nullptr && reelInUse)
    {
        const auto capacity = reelCapacity.load (std::memory_order_relaxed);
        const auto held = static_cast<std::int64_t> (std::min (capacity, reelFill));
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
    const double pd = static_cast<double> (dryCount) - 1.0 - latency * rate;
    const double nearest = std::round (pd);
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
    return std::min (newest - behindSeconds * rate, newest - kReadBehindNewest);
}

std::size_t PrintStore::reelHeld() const
{
    if (! reelInUse)
        return 0;
    return std::min (reelCapacity.load (std::memory_order_relaxed), reelFill);
}

bool PrintStore::attachReel()
{
    reelReleased = false;
    if (reel.load (std::memory_order_relaxed) != nullptr)
        return true;

    if (reelStorage.empty())
    {
        const double samples = std::trunc (reelSeconds * rate);
        if (! (samples > 255.0))
            return false;
        try
        {
            reelStorage.assign (static_cast<std::size_t> (samples), 0.0f);
        }
        catch (const std::bad_alloc&)
        {
            dropReel();
            reelAllocFailed = true;
            return false;
        }
    }

    // Storage detached but not yet freed may still be read by a running block; it is reused
    // untouched, and the fill count restarting at 0 keeps its old contents unreadable.
    reelCapacity.store (reelStorage.size(), std::memory_order_relaxed);
    reelAllocFailed = false;
    reel.store (reelStorage.data(), std::memory_order_release);
    return true;
}

bool PrintStore::detachReel()
{
    if (reel.load (std::memory_order_relaxed) == nullptr)
        return false;
    reel.store (nullptr, std::memory_order_release);
    reelReleased = true;
    return true;
}

bool PrintStore::freeReel()
{
    if (reel.load (std::memory_order_relaxed) != nullptr)
        return false;
    dropReel();
    reelReleased = false;
    return true;
}

void PrintStore::dropReel()
{
    std::vector<float>().swap (reelStorage);
    reelCapacity.store (0, std::memory_order_relaxed);
}
} // namespace kd::tape
