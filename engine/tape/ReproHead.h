#pragma once

#include "HeadGeometry.h"
#include "TrackingBell.h"
#include "TrackingLowpass.h"

#include <cstdint>
#include <vector>

namespace kd::tape
{
// The reproduce head's losses as the tape speed moves: gap loss (a boxcar over the time the
// gap takes to pass), spacing and coating-thickness losses (one-pole lowpasses), and the head
// bump with its dip an octave and a half above.
class ReproHead
{
public:
    HeadGeometry geometry; // thickness already scaled by the stock

    std::vector<double> gapRing;
    double rate = 48000.0;
    double gapSum = 0.0;
    std::int32_t gapLength = 0;
    std::int32_t gapWrite = 0;
    std::int32_t gapWhole = 0;   // whole part of the boxcar the running sum covers
    std::int32_t gapRuns = 0;    // running updates since the sum was last rebuilt

    TrackingLowpass spacingLoss;
    TrackingLowpass thicknessLoss;
    TrackingBell bump;
    TrackingBell dip;

    static constexpr double kMinSpeed = 0.05;

    // Sizes the gap ring for the rate and clears everything.
    void prepare (double sampleRate);
    // Clears the gap ring and every filter state.
    void reset();

    double process (double x, double speed);
};
} // namespace kd::tape
