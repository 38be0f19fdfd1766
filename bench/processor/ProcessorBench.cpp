/*
 * Compares ChainProcessor::processBlock with a bare StereoChain on the same input, at 48 kHz
 * stereo in blocks of 512 samples. noise() makes 64 blocks of seeded stereo noise, and copyBlock
 * cycles through them, so both benchmarks see the same block sequence. The bare run takes its
 * parameters from a temporary processor and, like the processor, calls setParams once per block
 * under ScopedNoDenormals before processing the block sample by sample. main keeps a JUCE GUI
 * initialiser alive around every benchmark run.
 */
#include "processor/ChainProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The processor's own cost per block: processBlock at 48 kHz stereo in 512-sample blocks,
// against the bare stereo chain running the same input with the same record.

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> noise()
{
    // 64 blocks make 32,768 samples per channel, noise in ±0.25 from seed 42.
    juce::AudioBuffer<float> b (2, block * 64);
    juce::Random random (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
    return b;
}

void copyBlock (juce::AudioBuffer<float>& to, const juce::AudioBuffer<float>& from, int index)
{
    for (int ch = 0; ch < 2; ++ch)
        to.copyFrom (ch, 0, from, ch, (index % 64) * block, block);
}

void processBlock (benchmark::State& state)
{
    ChainProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    const auto input = noise();
    juce::AudioBuffer<float> b (2, block);
    juce::MidiBuffer midi;
    int index = 0;
    for (auto _ : state)
    {
        copyBlock (b, input, index++);
        processor.processBlock (b, midi);
        benchmark::DoNotOptimize (b.getReadPointer (0)[0]);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (processBlock)->Unit (benchmark::kMicrosecond)->MinTime (3.0);

void bareStereoChain (benchmark::State& state)
{
    kd::ChainEngine::Params params;
    {
        // The processor exists only to fill the parameters and is destroyed before timing begins.
        const ChainProcessor processor; // the Default rig, as the processor fills it
        processor.fillParams (params);
    }
    kd::StereoChain chain;
    chain.prepare (rate);
    const auto input = noise();
    juce::AudioBuffer<float> b (2, block);
    int index = 0;
    for (auto _ : state)
    {
        copyBlock (b, input, index++);
        const juce::ScopedNoDenormals noDenormals; // as the processor runs it
        // Parameters are set once per block, not once per sample.
        chain.setParams (params, true, true);
        auto* l = b.getWritePointer (0);
        auto* r = b.getWritePointer (1);
        for (int i = 0; i < block; ++i)
        {
            double outL = 0.0, outR = 0.0;
            chain.processSample (l[i], r[i], outL, outR);
            l[i] = (float) outL;
            r[i] = (float) outR;
        }
        benchmark::DoNotOptimize (l[0]);
    }
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (bareStereoChain)->Unit (benchmark::kMicrosecond)->MinTime (3.0);
} // namespace

int main (int argc, char** argv)
{
    // Declared first, so JUCE stays initialised until after benchmark::Shutdown returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
