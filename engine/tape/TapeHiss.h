#pragma once

#include "TrackingLowpass.h"
#include "Xorshift32.h"

namespace kd::tape
{
// Tape hiss on the wet read: a floor plus a part that rides on the signal, its bandwidth
// following the tape speed.
class TapeHiss
{
public:
    Xorshift32 random { 0x01234567u };
    TrackingLowpass lowpass;

    void prepare (double sampleRate) { lowpass.prepare (sampleRate); }
    void reset() { lowpass.state = 0.0; }

    // The wet sample with hiss added at the given amount (0..1); nothing runs at 0.
    double process (double wet, double amount, double speed);
};
} // namespace kd::tape
