#pragma once

#include <cmath>
#include <numbers>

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

    // The bias field (A/m) of the next record step.
    double next() noexcept
    {
        phase += frequency / rate;
        if (phase >= 1.0)
            phase -= 1.0;
        return level * std::sin (2.0 * std::numbers::pi * phase) * kPeakField;
    }
};
} // namespace kd::tape
