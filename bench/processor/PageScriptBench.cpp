#include "editor/bridge/PageTransport.h"

#include <benchmark/benchmark.h>

// The script that carries one event to the page, for a text of n quoted quotes (the worst case for
// escaping): its cost grows with n, up to a key map of 400,000 (800 KB).

namespace
{
void scriptForQuotedQuotes (benchmark::State& state)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("json", juce::String::repeatedString ("\\\"", (int) state.range (0)));
    const juce::var payload (o);
    for (auto _ : state)
        benchmark::DoNotOptimize (kd::pageEventScript ("kdKeymap", payload));
    state.SetComplexityN (state.range (0));
}
} // namespace

BENCHMARK (scriptForQuotedQuotes)->RangeMultiplier (4)->Range (1 << 10, 400000)->Unit (benchmark::kMillisecond)->Complexity (benchmark::oN);
