/*
 * Times the app's import of a generated ten-minute 44.1 kHz stereo WAV into a 48 kHz player, both
 * phase by phase and whole. A function-local static builds the file once, inside a temporary home,
 * on the first call to source(). decoded() reads the file back into a buffer; overview and
 * resampling decode before timing starts, so only their own phase is measured. wholeImport calls
 * source() before creating the app, clears and recreates its session untimed on each iteration,
 * and reports the longest audio suspension it saw as a counter.
 */
#include "AppPlayer.h"
#include "TempHome.h"
#include "shell/AudioImport.h"
#include "shell/WaveOverview.h"

#include <benchmark/benchmark.h>

// The app's import of a 10-minute 44.1 kHz stereo WAV into a 48 kHz player, phase by phase
// (copy into Imports, decode, overview, resampling) and whole, with how long audio stays
// suspended while the buffers are swapped.

namespace
{
constexpr double fileRate = 44100.0, deviceRate = 48000.0;

struct TenMinutes
{
    TenMinutes()
    {
        file = home.dir().getChildFile ("ten minutes.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        // The file is written as 2 channels of 24-bit samples at fileRate.
        auto writer = wav.createWriterFor (stream, juce::AudioFormatWriterOptions {}.withSampleRate (fileRate).withNumChannels (2).withBitsPerSample (24));
        juce::AudioBuffer<float> chunk (2, 44100);
        juce::Random random (7);
        // 600 chunks of 44,100 samples make 600 seconds at 44.1 kHz, filled with noise in ±0.4
        // from a fixed seed, so every run writes the same file.
        for (int s = 0; s < 600; ++s)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < chunk.getNumSamples(); ++i)
                    chunk.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.8f);
            writer->writeFromAudioSampleBuffer (chunk, 0, chunk.getNumSamples());
        }
    }
    TempHome home;
    juce::File file;
};

TenMinutes& source()
{
    // Static, so the ten-minute file is written once per process, on the first call.
    static TenMinutes t;
    return t;
}

juce::AudioBuffer<float> decoded()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source().file));
    // The length is cast to int: ten minutes at 44.1 kHz is 26,460,000 samples, which fits.
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

void copyIntoImports (benchmark::State& state)
{
    const auto imports = source().home.dir().getChildFile ("Imports");
    for (auto _ : state)
    {
        // Imports is removed on each iteration, so every copy starts without the previous one
        // there.
        imports.deleteRecursively();
        benchmark::DoNotOptimize (kd::importCopyFor (source().file, imports));
    }
}
BENCHMARK (copyIntoImports)->Unit (benchmark::kMillisecond)->Iterations (3);

void decode (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (decoded().getNumSamples());
}
BENCHMARK (decode)->Unit (benchmark::kMillisecond)->Iterations (3);

void overview (benchmark::State& state)
{
    // Decoding happens once, outside the loop, so only waveOverview is timed.
    const auto audio = decoded();
    for (auto _ : state)
        benchmark::DoNotOptimize (kd::waveOverview (audio).length());
}
BENCHMARK (overview)->Unit (benchmark::kMillisecond)->Iterations (5);

void resampling (benchmark::State& state)
{
    const auto audio = decoded();
    for (auto _ : state)
        benchmark::DoNotOptimize (StandaloneShell::playbackCopy (audio, fileRate, deviceRate).getNumSamples());
}
BENCHMARK (resampling)->Unit (benchmark::kMillisecond)->Iterations (3);

void wholeImport (benchmark::State& state)
{
    source(); // the temporary home first: the sessions root is fixed at first use
    auto app = appplayer::appProcessor();
    app->setRateAndBufferSizeDetails (deviceRate, 512);
    app->prepareToPlay (deviceRate, 512);
    auto& shell = *StandaloneShell::of (*app);
    double suspended = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Timing is paused while the old session folder is removed and a new session is created.
        StandaloneShell::folderFor ("Bench").deleteRecursively();
        shell.newSession ("Bench");
        state.ResumeTiming();
        const auto result = kd::importAudio (*app, shell, source().file, {});
        // The counter keeps the worst suspension across iterations, not the mean.
        suspended = std::max (suspended, result.suspendedMs);
    }
    state.counters["suspended_ms"] = suspended;
}
BENCHMARK (wholeImport)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
