#include "AppPlayer.h"
#include "TempHome.h"
#include "StereoChain.h"
#include "shell/Bounce.h"

#include <benchmark/benchmark.h>

// The bounce of a one-minute stereo file with the factory Default (pre-roll and tail included),
// as a multiple of real time, against the bare stereo pair running the same samples.

namespace
{
struct Session
{
    explicit Session (double rate)
    {
        app = appplayer::appProcessor();
        auto& shell = *StandaloneShell::of (*app);
        shell.newSession ("Bench " + juce::String (rate));
        shell.fileAudio.setSize (2, (int) (60.0 * rate));
        juce::Random random (5);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < shell.fileAudio.getNumSamples(); ++i)
                shell.fileAudio.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);
        shell.fileRate = rate;
        shell.audioPath = "/bench.wav";
        target = StandaloneShell::folderFor (shell.sessionFolder).getChildFile ("bench.wav");
        target.getParentDirectory().createDirectory();
    }
    std::unique_ptr<ChainProcessor> app;
    juce::File target;
};

TempHome& home()
{
    static TempHome h;
    return h;
}

void bounceOneMinute (benchmark::State& state)
{
    home();
    const double rate = (double) state.range (0);
    Session session (rate);
    for (auto _ : state)
    {
        kd::startBounce (*session.app, *StandaloneShell::of (*session.app), session.target, false, 24);
        StandaloneShell::of (*session.app)->exportThread.join();
    }
    state.counters["x_realtime"] = benchmark::Counter (60.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (bounceOneMinute)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond)->Iterations (2)->MeasureProcessCPUTime()->UseRealTime();

// The same samples through a bare pair: the pre-roll until LOCK holds 3 s (at most 15 s), then
// one minute plus the Default's tail, with denormals flushed as the bounce's worker has them.
// seconds_run is the programme time the pair went through, pre-roll and tail included.
void bareStereoPair (benchmark::State& state)
{
    home();
    const juce::ScopedNoDenormals noDenormals;
    const double rate = (double) state.range (0);
    Session session (rate);
    kd::ChainEngine::Params params;
    session.app->fillParams (params);
    const auto& audio = StandaloneShell::of (*session.app)->fileAudio;
    const int length = audio.getNumSamples();
    const int total = (int) (rate * (0.5 + params.park / 1000.0 + 3.0)) + length;
    double seconds = 0.0;
    for (auto _ : state)
    {
        auto chain = std::make_unique<kd::StereoChain>();
        chain->prepare (rate);
        const auto P = (juce::int64) (15.0 * rate), Q = (juce::int64) (3.0 * rate);
        juce::int64 fed = 0, locked = 0;
        while (fed < P && locked < Q)
        {
            chain->setParams (params, true, true);
            for (int i = 0; i < 512 && fed < P && locked < Q; ++i, ++fed)
            {
                double a = 0.0, b = 0.0;
                chain->processSample (0.0, 0.0, a, b);
                locked = chain->engine1.locked() ? locked + 1 : 0;
            }
        }
        std::vector<float> l ((size_t) total), r ((size_t) total);
        for (int h0 = 0; h0 < total; h0 += 512)
        {
            chain->setParams (params, true, true);
            for (int h = h0; h < std::min (total, h0 + 512); ++h)
            {
                double a = 0.0, b = 0.0;
                chain->processSample (h < length ? audio.getSample (0, h) : 0.0, h < length ? audio.getSample (1, h) : 0.0, a, b);
                l[(size_t) h] = (float) a;
                r[(size_t) h] = (float) b;
            }
        }
        benchmark::DoNotOptimize (l.data());
        seconds = (double) (fed + total) / rate;
    }
    state.counters["seconds_run"] = seconds;
    state.counters["x_realtime"] = benchmark::Counter (60.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (bareStereoPair)->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond)->Iterations (2)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
