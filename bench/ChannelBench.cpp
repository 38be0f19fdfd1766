#include "engine/EngineFixtures.h"

#include <benchmark/benchmark.h>

// One whole mono channel (transport, record side, print, reproduce, ceiling and MIX) at 48 kHz
// with the Default-like record, locked.
static void channelPerSample (benchmark::State& state)
{
    kd::test::EngineRig rig;
    for (long i = 0; i < rig.samples (5.0); ++i)
        rig.engine.processSample (kd::test::programme (rig.n++, 48000.0));
    for (auto _ : state)
        benchmark::DoNotOptimize (rig.engine.processSample (kd::test::programme (rig.n++, 48000.0)));
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (channelPerSample);

// One channel's print and reproduce side alone (dry ring, decimation, print ring, wet and dry
// reads through the reproduce chain) at 48 kHz, locked.
static void printAndReproducePerSample (benchmark::State& state)
{
    kd::test::EngineRig rig;
    for (long i = 0; i < rig.samples (5.0); ++i)
        rig.engine.processSample (kd::test::programme (rig.n++, 48000.0));
    double wet = 0.0, dry = 0.0;
    for (auto _ : state)
    {
        rig.engine.finishPrint (kd::test::programme (rig.n++, 48000.0));
        rig.engine.readWetDry (wet, dry);
        benchmark::DoNotOptimize (wet + dry);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (printAndReproducePerSample);
