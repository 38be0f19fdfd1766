// Cost of the record side per sample: the eight oversampled steps of a stereo pair (two
// channels, shared magnetics and one bias-only reference) and of a mono channel.

#include "tape/RecordSide.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace
{
using namespace kd::tape;

// Calls prepare with 8 steps, designs the record equalisation and de-emphasis with curve index 0
// at 15.0, then resets last, so every benchmark starts each channel the same way.
void setUp (RecordChannel& channel, double fs)
{
    channel.prepare (fs, 8);
    channel.eq.design (0, 15.0, fs, 8);
    channel.deemphasis.update (0, 15.0);
    channel.reset();
}

// Two tones, 0.5 at 440 Hz and 0.2 at 3300 Hz, so the peak is at most 0.7; the callers scale it by
// 30000.
double programme (std::int64_t n, double fs)
{
    return 0.5 * std::sin (2.0 * std::numbers::pi * 440.0 * double (n) / fs)
         + 0.2 * std::sin (2.0 * std::numbers::pi * 3300.0 * double (n) / fs);
}

void recordPair (benchmark::State& state)
{
    const double fs = double (state.range (0));
    RecordChannel first, second;
    setUp (first, fs);
    setUp (second, fs);
    BiasOscillator bias;
    // The bias and the shared magnetics run at the step rate, eight times fs: 384,000 Hz at 48
    // kHz.
    bias.rate = 8.0 * fs;
    PairMagnetics magnetics;
    magnetics.setRate (8.0 * fs);
    std::int64_t n = 0;
    for (auto _ : state)
    {
        const double x = programme (n++, fs) * 30000.0;
        first.interpolator.push (x);
        // The second channel gets the inverted signal, so the two channels of the pair never carry
        // identical input.
        second.interpolator.push (-x);
        runRecordSteps (first, second, bias, magnetics, 8);
        // Each input sample writes eight steps into each ring, so the ring advances by eight
        // before decimate reads it.
        first.ring.advance (8);
        second.ring.advance (8);
        // Summing both decimations keeps both channels' work from being optimised away.
        benchmark::DoNotOptimize (first.ring.decimate() + second.ring.decimate());
    }
}
BENCHMARK (recordPair)->Arg (48000)->Unit (benchmark::kNanosecond);

void recordMono (benchmark::State& state)
{
    const double fs = double (state.range (0));
    RecordSide side;
    side.prepare (fs, 8);
    setUp (side.channel, fs);
    std::int64_t n = 0;
    for (auto _ : state)
    {
        side.channel.interpolator.push (programme (n++, fs) * 30000.0);
        // For the mono channel, run covers the eight steps that runRecordSteps covers for the
        // pair.
        side.run();
        side.channel.ring.advance (8);
        benchmark::DoNotOptimize (side.channel.ring.decimate());
    }
}
BENCHMARK (recordMono)->Arg (48000)->Unit (benchmark::kNanosecond);
} // namespace
