// The record side of one stereo sample stage by stage at the common rates, each stage alone: the two
// interpolators, the two record equalisations over eight steps, the bias oscillator, the three
// hysteresis integrations, the two de-emphases into their rings and the two decimations. The
// pair's remainder (transport, delay unit, print, reproduce, ceiling) is the whole pair less
// these.

#include "tape/Hysteresis.h"
#include "tape/RecordSide.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

namespace
{
using namespace kd::tape;

// The step count for every stage: each input sample becomes kSteps values at kSteps × fs.
constexpr int kSteps = 8;

// The same two tones as the record side bench, scaled here by 30000, so the peak is at most 21000.
double programme (std::int64_t n, double fs)
{
    return 30000.0 * (0.5 * std::sin (2.0 * std::numbers::pi * 440.0 * double (n) / fs)
                      + 0.2 * std::sin (2.0 * std::numbers::pi * 3300.0 * double (n) / fs));
}

// Two channels and a bias oscillator set up as the record side uses them, so every stage is timed
// with the same designs; the rate comes from the benchmark's argument.
struct Pair
{
    RecordChannel first, second;
    BiasOscillator bias;

    double fs;

    explicit Pair (const benchmark::State& state) : fs (double (state.range (0)))
    {
        for (auto* c : { &first, &second })
        {
            c->prepare (fs, kSteps);
            c->eq.design (0, 15.0, fs, kSteps);
            c->deemphasis.update (0, 15.0);
            c->reset();
        }
        // At 44,100 Hz the bias runs at 352,800 Hz.
        bias.rate = kSteps * fs;
    }
};

void upsamplers (benchmark::State& state)
{
    Pair pair (state);
    // Each array receives the eight interpolated values of one input sample.
    std::array<double, kSteps> a {}, b {};
    std::int64_t n = 0;
    for (auto _ : state)
    {
        const double x = programme (n++, pair.fs);
        // Push comes first, then atEvery reads out the eight values that include the new sample.
        pair.first.interpolator.push (x);
        pair.second.interpolator.push (-x);
        pair.first.interpolator.atEvery (a.data());
        pair.second.interpolator.atEvery (b.data());
        benchmark::DoNotOptimize (a);
        benchmark::DoNotOptimize (b);
    }
}
BENCHMARK (upsamplers)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);

void recordEqs (benchmark::State& state)
{
    Pair pair (state);
    std::int64_t n = 0;
    for (auto _ : state)
    {
        const double x = programme (n++, pair.fs);
        double sum = 0.0;
        // The same x goes through each equalisation eight times in place of eight interpolated
        // values; only the cost is measured, not the output.
        for (int i = 0; i < kSteps; ++i)
            sum += pair.first.eq.process (x) + pair.second.eq.process (-x);
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (recordEqs)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);

void biasOscillator (benchmark::State& state)
{
    Pair pair (state);
    std::array<double, kSteps> field {};
    for (auto _ : state)
    {
        pair.bias.fill (field.data(), kSteps);
        benchmark::DoNotOptimize (field);
    }
}
BENCHMARK (biasOscillator)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);

void hysteresis (benchmark::State& state)
{
    Pair pair (state);
    // The constants are built for the step rate and its period, 1 / (8 × fs).
    const HysteresisConstants constants (JilesAtherton {}, kSteps * pair.fs, 1.0 / (kSteps * pair.fs));
    // Four state slots: two for the channels and two for the bias alone.
    double m[4] {}, h[4] {};
    std::array<double, 4 * kSteps> fields {}, trace {};
    std::array<double, kSteps> bias {};
    std::int64_t n = 0;
    for (auto _ : state)
    {
        pair.bias.fill (bias.data(), kSteps);
        const double x = programme (n++, pair.fs);
        for (int i = 0; i < kSteps; ++i)
        {
            // The fields are interleaved four per step: channel one gets x plus bias, channel two
            // gets −x plus bias, and the last two slots get bias alone.
            fields[std::size_t (4 * i)] = x + bias[std::size_t (i)];
            fields[std::size_t (4 * i + 1)] = -x + bias[std::size_t (i)];
            fields[std::size_t (4 * i + 2)] = fields[std::size_t (4 * i + 3)] = bias[std::size_t (i)];
        }
        hysteresisSteps (constants, m, h, fields.data(), trace.data(), kSteps);
        benchmark::DoNotOptimize (trace);
    }
}
BENCHMARK (hysteresis)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);

void deemphases (benchmark::State& state)
{
    Pair pair (state);
    std::int64_t n = 0;
    for (auto _ : state)
    {
        const double x = programme (n++, pair.fs);
        for (int i = 0; i < kSteps; ++i)
        {
            // Each de-emphasis output is written at its step index, and the rings advance by
            // kSteps after all eight writes.
            pair.first.ring.write (std::uint32_t (i), pair.first.deemphasis.process (x));
            pair.second.ring.write (std::uint32_t (i), pair.second.deemphasis.process (-x));
        }
        pair.first.ring.advance (kSteps);
        pair.second.ring.advance (kSteps);
        // The ring writes return nothing to keep, so ClobberMemory forces them to stay.
        benchmark::ClobberMemory();
    }
}
BENCHMARK (deemphases)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);

void decimators (benchmark::State& state)
{
    Pair pair (state);
    // The whole ring is filled with programme before timing, so every decimate reads real values
    // rather than the initial contents.
    for (std::uint32_t i = 0; i < MagnetisationRing::kSize; ++i)
    {
        pair.first.ring.write (i, programme (i, pair.fs));
        pair.second.ring.write (i, programme (i, pair.fs));
    }
    for (auto _ : state)
    {
        // Advancing by kSteps and then decimating matches what one input sample does on the record
        // side.
        pair.first.ring.advance (kSteps);
        pair.second.ring.advance (kSteps);
        benchmark::DoNotOptimize (pair.first.ring.decimate() + pair.second.ring.decimate());
    }
}
BENCHMARK (decimators)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kNanosecond);
} // namespace
