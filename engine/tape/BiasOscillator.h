#pragma once

#include <initializer_list>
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

    // sin (2 pi p) for 0 <= p < 1, within a few ulp: folded exactly onto a quarter turn, then
    // the Taylor series to x^23 (the next term is below 1e-20 there).
    static double sineOfTurns (double p) noexcept
    {
        double q = p < 0.5 ? p : p - 1.0;                    // -0.5 <= q < 0.5
        q = q > 0.25 ? 0.5 - q : (q < -0.25 ? -0.5 - q : q); // |q| <= 0.25
        const double x = 2.0 * std::numbers::pi * q;
        const double x2 = x * x;
        double sum = -1.0 / 25852016738884976640000.0; // -1/23!
        for (const double c : { 1.0 / 51090942171709440000.0, -1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
                                -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
                                -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0 })
            sum = c + x2 * sum;
        return x + x * (x2 * sum);
    }
};
} // namespace kd::tape
