#pragma once

#include "HeadGeometry.h"
#include "MatchedShelf.h"
#include "PrintKernel.h"
#include "ThreeShelf.h"

namespace kd::tape
{
// Reproduce equalisation: the curve's treble zero (a matched shelf) followed by a treble
// alignment, three one-pole shelves fitted so that the whole reproduce path at nominal speed,
// head losses and our own digital filters included, matches the ideal analog EQ from 400 Hz to
// 20 kHz. The head bump is left in. The integrator corner belongs to the curve too; the owning
// chain runs its integrator at it.
class TapeEQ
{
public:
    enum class Curve : int
    {
        nab = 0,
        ccir = 1
    };

    static constexpr double kNabIntegratorHz = 50.04872424273438; // 3180 us
    static constexpr double kFlatIntegratorHz = 10.0;

    MatchedShelf shelf;
    double rate = 48000.0;
    double integratorHz = kNabIntegratorHz;
    double fitError = 0.0; // dB
    ThreeShelf alignment;
    // What the alignment was made for; curve -1 means nothing.
    int curveKey = -1;
    double ipsKey = 0.0;
    double thicknessKey = 0.0;

    // Designs the EQ and fits the alignment; does nothing when curve, speed and thickness are
    // those of the last alignment. Running states stay.
    void align (Curve curve, double ips, const HeadGeometry& geometry, double fitLimit, const ReaderResponse& reader);

    // Takes another EQ's coefficients and keys, keeping this one's running states.
    void adopt (const TapeEQ& other);

    // A new rate makes the alignment unusable: the next align redoes it.
    void setRate (double sampleRate);

    bool aligned() const { return curveKey >= 0; }

    double process (double x) { return alignment.process (shelf.process (x)); }

    void clear()
    {
        shelf.clear();
        alignment.clear();
    }
};
} // namespace kd::tape
