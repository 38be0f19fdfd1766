#pragma once

#include "BiasOscillator.h"
#include "Magnetics.h"
#include "MagnetisationRing.h"
#include "RecordEq.h"
#include "UpsampFir.h"

namespace kd::tape
{
// One channel's own part of the record side: the interpolator the transport feeds (field in
// A/m: input x drive x 30000), the record equalisation, the de-emphasis and the ring the print
// decimates.
struct RecordChannel
{
    UpsampFir interpolator;
    RecordEqSet eq;
    Deemphasis deemphasis;
    MagnetisationRing ring;

    // Sets up for `phases` times fs: redesigns the interpolator if needed, clears the filter
    // states and drops the equalisation designs made for another record-side rate.
    void prepare (double fs, int phases);

    // Clears every running state and the ring; designs stay.
    void reset() noexcept;
};

// The n record steps of one sample: bias, interpolation, equalisation, hysteresis of each
// channel and of the bias-only reference, their difference de-emphasised into each ring at
// ring.index + step. The ring index is advanced by whoever decimates. A pair shares one
// magnetics record (one bias-only reference) and the first channel's bias oscillator.
void runRecordSteps (RecordChannel& channel, BiasOscillator& bias, ChannelMagnetics& magnetics, int steps) noexcept;
void runRecordSteps (RecordChannel& first, RecordChannel& second, BiasOscillator& bias,
                     PairMagnetics& magnetics, int steps) noexcept;

// The record side of a mono engine: one channel with its own bias and magnetics.
struct RecordSide
{
    RecordChannel channel;
    BiasOscillator bias;
    ChannelMagnetics magnetics;

    // Record-side rate = phases x fs; starts a demagnetised tape and a fresh bias phase.
    void prepare (double fs, int phases);

    void reset() noexcept;

    void run() noexcept { runRecordSteps (channel, bias, magnetics, channel.interpolator.phases()); }
};
} // namespace kd::tape
