#pragma once

#include "SineOfTurns.h"

namespace kd::tape
{
// The record head's high-frequency bias, run at the record-side rate. Its frequency carries an
// irrational offset so that it shares no common divisor with the sample rate.
struct BiasOscillator
{
    static constexpr double kFrequencyOffset = 1.00006180339887;
    static constexpr double kPeakField = 60000.0; // A/m at bias level 1

    double phase = 0.0;    // 0 <= phase < 1
    double frequency = 55000.0 * kFrequencyOffset;
    double rate = 384000.0;
    double level = 0.55;   // the smoothed bias control

    void setFrequency (double biasFreq) noexcept { frequency = biasFreq * kFrequencyOffset; }

    // The bias fields (A/m) of the next `steps` record steps. The phases run one after another;
    // the sines are independent and run side by side.
    void fill (double* field, int steps) noexcept
    {
        for (int i = 0; i < steps; ++i)
        {
            phase += frequency / rate;
            if (phase >= 1.0)
                phase -= 1.0;
            field[i] = phase;
        }
        for (int i = 0; i < steps; ++i)
            field[i] = level * sineOfTurns (field[i]) * kPeakField;
    }
};
} // namespace kd::tape
