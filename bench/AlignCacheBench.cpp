#include "tape/AlignCache.h"
#include "tape/ReproChain.h"

#include <benchmark/benchmark.h>

// What preparing at a new rate costs for the reproduce alignments and record sets.

namespace
{
using kd::tape::AlignCache;

// One full build: 24 alignments and 6 record-set fits.
void alignCacheBuild (benchmark::State& state)
{
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
    std::size_t i = 0;
    for (auto _ : state)
    {
        const AlignCache cache (rates[i++ % 4], 8);
        benchmark::DoNotOptimize (cache.alignments[0].fitError);
    }
}
BENCHMARK (alignCacheBuild)->Unit (benchmark::kMillisecond);

// A stereo pair preparing at a rate no engine has used yet: both engines ask for the cache,
// the second finds the first one's build.
void pairAtNewRate (benchmark::State& state)
{
    static double rate = 40000.0; // never repeats, across runs and repetitions
    for (auto _ : state)
    {
        rate += 1.0;
        const auto left = AlignCache::shared (rate, 8);
        const auto right = AlignCache::shared (rate, 8);
        benchmark::DoNotOptimize (right->alignments[0].fitError + left->alignments[0].fitError);
    }
}
BENCHMARK (pairAtNewRate)->Unit (benchmark::kMillisecond);

// One alignment, as setParams runs it for a head the cache does not serve.
void singleAlign (benchmark::State& state)
{
    kd::tape::PrintKernel kernel;
    kernel.build();
    const kd::tape::ReaderResponse reader { &kernel, 48000.0 };
    kd::tape::HeadGeometry head;
    for (auto _ : state)
    {
        kd::tape::TapeEQ eq;
        eq.setRate (48000.0);
        head.gap += 1e-9;
        head.thickness += 1e-12;
        eq.align (kd::tape::TapeEQ::Curve::nab, 15.0, head, 19000.0, reader);
        benchmark::DoNotOptimize (eq.fitError);
    }
}
BENCHMARK (singleAlign)->Unit (benchmark::kMillisecond);
} // namespace
