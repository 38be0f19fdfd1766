/*
 * Computes one gain per sample that, while engaged, holds reproduced peaks down to the RMS level
 * of the programme heard before engagement. While not engaged, the mean squares are gathered into
 * blocks of blockLength_ samples, and each block's mean goes into a ring of kBlocks slots. On the
 * first engaged sample, the ring plus the partial block become the reference. While engaged, a
 * decaying peak is compared with that reference, and the gain moves toward the ratio with a fast
 * attack and a slow release. prepare must run first, so that the block length and coefficients
 * match the rate.
 */
#include "GestureCap.h"

#include <algorithm>
#include <cmath>

namespace kd
{
void GestureCap::prepare (double sampleRate)
{
    // At 48000 Hz a block is 48000 * 60 / 600 = 4800 samples, a tenth of a second; the max keeps a
    // block at least one sample long at any rate.
    blockLength_ = std::max<std::int64_t> (1, static_cast<std::int64_t> (sampleRate * 60.0 / kBlocks));
    attack_ = 1.0 - std::exp (-1.0 / (0.001 * sampleRate));
    release_ = 1.0 - std::exp (-1.0 / (0.2 * sampleRate));
    peakDecay_ = std::exp (-1.0 / (0.2 * sampleRate));
    referenceScale_ = 1.0;
    reset();
}

void GestureCap::reset()
{
    ring_.fill (0.0);
    ringSum_ = blockSum_ = 0.0;
    blockCount_ = 0;
    slot_ = filled_ = 0;
    reference_ = peak_ = 0.0;
    gain_ = 1.0;
    wasEngaged_ = active_ = false;
}

double GestureCap::gainFor (double meanSquare, double peak, bool engaged)
{
    if (! engaged)
    {
        blockSum_ += meanSquare;
        if (++blockCount_ >= blockLength_)
        {
            ring_[static_cast<std::size_t> (slot_)] = blockSum_ / static_cast<double> (blockCount_);
            slot_ = (slot_ + 1) % kBlocks;
            filled_ = std::min (filled_ + 1, kBlocks);
            blockSum_ = 0.0;
            blockCount_ = 0;
            // The sum is formed afresh over the filled slots rather than updated in place; slots
            // are written from index 0 after reset, so the first filled_ slots are always the
            // written ones.
            ringSum_ = 0.0;
            for (int i = 0; i < filled_; ++i)
                ringSum_ += ring_[static_cast<std::size_t> (i)];
        }
    }
    else if (! wasEngaged_)
    {
        // The gesture starts: the level of the programme before it becomes the ceiling.
        const double n = static_cast<double> (blockCount_ + filled_ * blockLength_);
        const double bl = static_cast<double> (blockLength_);
        // Sample-weighted mean square: with filled_ = 2, blockLength 4800 and 100 samples in the
        // open block, n = 9700. With nothing gathered, n is 0, the reference is 0 and no ceiling
        // applies.
        const double meanSq = n > 0.0 ? (ringSum_ * bl + blockSum_) / n : 0.0;
        reference_ = referenceScale_ * std::sqrt (std::max (meanSq, 0.0));
    }
    wasEngaged_ = engaged;

    // Peak hold that falls with a 200 ms time constant unless a larger peak arrives.
    peak_ = std::max (peak, peak_ * peakDecay_);
    // Example: a reference of 0.2 against a held peak of 0.5 gives a target of 0.4.
    const double target = engaged && reference_ > 0.0 && reference_ < peak_ ? reference_ / peak_ : 1.0;

    if (! active_)
    {
        // While idle, the gain returns exactly 1, which lets the caller skip the multiply.
        if (target >= 1.0)
            return 1.0;
        active_ = true;
    }
    // A fall toward a lower target uses the 1 ms coefficient, and a rise uses the 200 ms one.
    gain_ += (target - gain_) * (target < gain_ ? attack_ : release_);
    // Once released and within 1e-6 of unity, the gain snaps to 1 and the cap goes idle again.
    if (target >= 1.0 && gain_ > 0.999999)
    {
        gain_ = 1.0;
        active_ = false;
        return 1.0;
    }
    return gain_;
}
} // namespace kd
