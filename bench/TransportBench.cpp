#include "engine/EngineFixtures.h"

#include <benchmark/benchmark.h>

// One channel's transport and delay unit at 48 kHz with the Default-like record, locked.
static void transportPerSample (benchmark::State& state)
{
    kd::test::EngineRig rig;
    rig.run (5.0);
    long n = 0;
    for (auto _ : state)
    {
        rig.engine.advanceTransport (kd::test::programme (n++, 48000.0));
        benchmark::DoNotOptimize (rig.engine.transportSpeed());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (transportPerSample);
