#pragma once

#include "ExactlyEqual.h"

#include <cmath>
#include <numbers>

namespace kd::tape
{
// One-pole lowpass whose corner may move every sample; the coefficient is recomputed only
// when the corner changes.
struct TrackingLowpass
{
    double rate = 48000.0;
    double state = 0.0;
    double coeff = 0.0;
    double corner = -1.0;

    double process (double x, double hz)
    {
        if (! exactlyEqual (hz, corner))
        {
            corner = hz;
            coeff = 1.0 - std::exp (-2.0 * std::numbers::pi * hz / rate);
        }
        state += coeff * (x - state);
        return state;
    }

    void prepare (double sampleRate)
    {
        rate = sampleRate;
        corner = -1.0;
        state = 0.0;
    }
};
} // namespace kd::tape
