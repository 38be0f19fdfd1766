// The stereo pair per stereo sample, at the common rates, with the factory Default rig and with
// the heaviest rig (every per-sample option on); and the cost of silence after a loud burst
// against the cost of noise, with denormals flushed as the processor and the bounce do.

#include "StereoChain.h"
#include "engine/EngineFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>
#include <xmmintrin.h>

namespace
{
using kd::ChainEngine;
using kd::StereoChain;

ChainEngine::Params heaviestRig()
{
    auto p = kd::test::defaultLikeRecord();
    p.dryTape = true;            // a second reproduce chain and print read
    p.noise = 1.0;               // tape hiss
    p.wow = p.flutter = p.scrape = 1.0;
    p.depth = 10.0;
    p.rate = 5.0;
    p.waveform = 0.5;            // envelope follower
    p.feedback = 0.9;
    p.hiCut = true;
    p.thumbLight = 0.5;
    return p;
}

// Flush-to-zero and denormals-are-zero while alive, as the audio block does.
struct FlushDenormals
{
    unsigned saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
};

// A second of two tones, computed before timing.
std::vector<double> tones (double fs)
{
    std::vector<double> x (static_cast<std::size_t> (fs));
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = double (n) / fs;
        x[n] = 0.3 * std::sin (2.0 * std::numbers::pi * 220.0 * t) + 0.2 * std::sin (2.0 * std::numbers::pi * 1870.0 * t);
    }
    return x;
}

void pairPerSample (benchmark::State& state, ChainEngine::Params p)
{
    const FlushDenormals flush;
    const double fs = double (state.range (0));
    const auto input = tones (fs);
    StereoChain chain;
    chain.prepare (fs);
    chain.setParams (p, true, true);
    double a = 0.0, b = 0.0;
    for (const double x : input) // a second to settle and lock
        chain.processSample (x, -x, a, b);
    std::size_t n = 0;
    for (auto _ : state)
    {
        const double x = input[n];
        n = n + 1 < input.size() ? n + 1 : 0;
        chain.processSample (x, -x, a, b);
        benchmark::DoNotOptimize (a + b);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK_CAPTURE (pairPerSample, defaultRig, kd::test::defaultLikeRecord())->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);
BENCHMARK_CAPTURE (pairPerSample, heaviestRig, heaviestRig())->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);

// 30 s of programme through a pair at 48 kHz: silence after a full-scale burst, or noise.
void thirtySeconds (benchmark::State& state, bool silence)
{
    const FlushDenormals flush;
    constexpr double fs = 48000.0;
    constexpr std::int64_t length = std::int64_t (30 * fs);
    std::uint32_t seed = 0x1234567u;
    const auto white = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return double (std::int32_t (seed)) * 4.6566129e-10;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        StereoChain chain;
        chain.prepare (fs);
        chain.setParams (kd::test::defaultLikeRecord(), true, true);
        double a, b;
        for (std::int64_t n = 0; n < std::int64_t (fs); ++n)
            chain.processSample (white(), white(), a, b); // the burst: a second of full-scale noise
        state.ResumeTiming();
        for (std::int64_t n = 0; n < length; ++n)
        {
            const double x = silence ? 0.0 : 0.25 * white();
            chain.processSample (x, x, a, b);
            benchmark::DoNotOptimize (a + b);
        }
    }
    state.SetItemsProcessed (state.iterations() * length);
}
BENCHMARK_CAPTURE (thirtySeconds, silenceAfterBurst, true)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (thirtySeconds, noise, false)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
