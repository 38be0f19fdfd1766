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
