#pragma once

#include "MatchedShelf.h"
#include "ThreeShelf.h"

namespace kd::tape
{
// The record equalisation at the record-side rate, in processing order: droop compensation
// (undoes the interpolator's and decimator's treble loss), pre-emphasis shelf, NAB bass shelf.
struct RecordEqSet
{
    ThreeShelf droop;
    MatchedShelf preEmphasis;
    MatchedShelf lowShelf;
    // What the set was designed for; curve -1 means nothing.
    int curve = -1;
    double ips = 0.0;
    double sampleRate = 0.0;
    double rate = 0.0;       // record-side rate
    double fitError = 0.0;   // dB, of the droop compensation

    double process (double x) noexcept { return lowShelf.process (preEmphasis.process (droop.process (x))); }

    bool isFor (int eqCurve, double tapeIps, double fs) const noexcept;

    // Designs every coefficient for `phases` times fs and stores the keys; running states stay
    // (an identity bass shelf starts clean).
    void design (int eqCurve, double tapeIps, double fs, int phases);

    // Takes another set's coefficients and keys, keeping this set's running states.
    void adopt (const RecordEqSet& other) noexcept;

    // A new record-side rate makes the current design unusable.
    void invalidateFor (double recordRate) noexcept;

    void clear() noexcept;
};

// The lowpass after the hysteresis; with the pre-emphasis it makes a first-order lowpass at the
// curve's treble corner around the tape, which the reproduce EQ undoes.
struct Deemphasis
{
    MatchedShelf shelf;
    int curve = -1;
    double ips = 0.0;
    double rate = 0.0;

    double process (double x) noexcept { return shelf.process (x); }

    // Redesigns when the curve or speed differs from the last design.
    void update (int eqCurve, double tapeIps);

    void invalidateFor (double recordRate) noexcept;
};
} // namespace kd::tape
