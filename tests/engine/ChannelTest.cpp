#include "Analysis.h"
#include "EngineFixtures.h"
#include "tape/Xorshift32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using kd::ChainEngine;
using kd::test::EngineRig;

namespace
{
constexpr double fs = 48000.0;
// A file rate, for the runs that must cover many seconds of tape.
constexpr double longRunRate = 22050.0;

double tones (long n, std::initializer_list<double> freqs, double amplitude, double rate = fs)
{
    double x = 0.0;
    for (const double f : freqs)
        x += amplitude * std::sin (2.0 * std::numbers::pi * f * static_cast<double> (n) / rate);
    return x;
}

// A rig whose tape was jammed into place: it locks within a fraction of a second and settles
// within a few samples of its target in about two.
void jamIntoPlace (EngineRig& rig)
{
    rig.engine.requestJam();
}

// Wet and dry of the last `keep` seconds of a run of `seconds`.
struct WetDry
{
    std::vector<double> wet, dry;
};

template <typename Source>
WetDry record (EngineRig& rig, double seconds, double keep, Source&& source)
{
    WetDry out;
    const long total = rig.samples (seconds), kept = rig.samples (keep);
    for (long i = 0; i < total; ++i)
    {
        double w = 0.0, d = 0.0;
        rig.step (source (rig.n++), w, d);
        if (i >= total - kept)
        {
            out.wet.push_back (w);
            out.dry.push_back (d);
        }
    }
    return out;
}
} // namespace

TEST (Channel, SilenceInGivesExactlySilenceOut)
{
    EngineRig rig;
    for (long i = 0; i < rig.samples (1.0); ++i)
        ASSERT_EQ (rig.engine.processSample (0.0), 0.0) << "sample " << i;

    // The hiss is the one thing the machine adds of its own.
    rig.params.noise = 1.0;
    rig.set();
    double peak = 0.0;
    for (long i = 0; i < rig.samples (0.5); ++i)
        peak = std::max (peak, std::abs (rig.engine.processSample (0.0)));
    EXPECT_GT (peak, 1e-6);
    EXPECT_LT (peak, 1e-3);
}

TEST (Channel, DryIsTheInputDelayedByExactlyTheLatency)
{
    struct Case
    {
        double ips;
        bool live;
    };
    for (const auto& c : { Case { 15.0, false }, Case { 7.5, false }, Case { 30.0, false }, Case { 15.0, true } })
    {
        auto p = kd::test::defaultLikeRecord();
        p.ips = c.ips;
        p.live = c.live;
        p.mix = 0.0;
        EngineRig rig (p);
        const long latency = rig.engine.latencySamples();
        kd::tape::Xorshift32 noise { 0x2545f491u };
        std::vector<double> in;
        for (long i = 0; i < latency + 4800; ++i)
        {
            in.push_back (0.5 * noise.next());
            const double out = rig.engine.processSample (in.back());
            const double expected = i >= latency ? in[static_cast<std::size_t> (i - latency)] : 0.0;
            ASSERT_EQ (out, expected) << c.ips << " ips, live " << c.live << ", sample " << i;
        }
    }
}

TEST (Channel, WetAtTheDefaultNullLinesUpWithTheDry)
{
    auto p = kd::test::defaultLikeRecord();
    p.depth = 0.0;
    EngineRig rig (p);
    jamIntoPlace (rig);
    kd::tape::Xorshift32 noise { 0x2545f491u };
    const auto run = record (rig, 3.0, 0.5, [&] (long) { return 0.2 * noise.next(); });
    ASSERT_TRUE (rig.engine.locked());
    EXPECT_LE (std::abs (kd::test::lagOf (run.dry, run.wet, 100)), 2);
    EXPECT_NEAR (kd::test::rms (run.wet) / kd::test::rms (run.dry), 1.0, 0.3);
}

TEST (Channel, MovedParkCombsWhereTheDelayPutsTheNotches)
{
    // Wet leading the dry by t puts notches at odd multiples of 1/(2t) and peaks at multiples of 1/t.
    struct Case
    {
        double parkMs;
        std::vector<double> notches, peaks;
    };
    const Case cases[] = {
        { 93.75 + 1.0, { 500.0, 1500.0 }, { 1000.0, 2000.0 } },
        { 93.75 - 2.0, { 250.0, 750.0 }, { 500.0, 1000.0 } },
    };
    for (const auto& c : cases)
    {
        auto p = kd::test::defaultLikeRecord();
        p.depth = 0.0;
        p.park = c.parkMs;
        p.mix = 0.5;
        EngineRig rig (p);
        jamIntoPlace (rig);
        std::vector<double> freqs = c.notches;
        freqs.insert (freqs.end(), c.peaks.begin(), c.peaks.end());
        const double amplitude = 0.05;
        std::vector<double> out;
        for (long i = 0; i < rig.samples (3.0); ++i)
        {
            double x = 0.0;
            for (const double f : freqs)
                x += amplitude * std::sin (2.0 * std::numbers::pi * f * static_cast<double> (i) / fs);
            const double y = rig.engine.processSample (x);
            if (i >= rig.samples (2.0))
                out.push_back (y);
        }
        ASSERT_TRUE (rig.engine.locked()) << c.parkMs;
        for (const double f : c.notches)
            EXPECT_LT (kd::test::binAmplitude (out, f, fs), 0.25 * amplitude) << c.parkMs << " ms, " << f << " Hz";
        for (const double f : c.peaks)
            EXPECT_GT (kd::test::binAmplitude (out, f, fs), 0.75 * amplitude) << c.parkMs << " ms, " << f << " Hz";
    }
}

TEST (Channel, MoreDriveCompressesMore)
{
    // Wet level per unit of field: flat at low level, falling as DRIVE pushes the tape. The
    // transport runs on crystal so that the tape plays at its own speed from the start.
    auto gain = [] (double amplitude, double drive) {
        auto p = kd::test::defaultLikeRecord();
        p.servoEngaged = false;
        p.drive = drive;
        EngineRig rig (p);
        const auto run = record (rig, 0.6, 0.25, [&] (long n) { return tones (n, { 1000.0 }, amplitude); });
        return kd::test::binAmplitude (run.wet, 1000.0, fs) / (amplitude * drive);
    };
    const double quiet1 = gain (0.01, 1.0), quiet4 = gain (0.01, 4.0);
    EXPECT_NEAR (quiet4 / quiet1, 1.0, 0.02);

    const double loud1 = gain (1.0, 1.0), loud2 = gain (1.0, 2.0), loud4 = gain (1.0, 4.0);
    EXPECT_LT (loud2, loud1);
    EXPECT_LT (loud4, loud2);
    EXPECT_LT (loud4 / loud1, 0.85);
}

TEST (Channel, PrintFreezesWhileHalted)
{
    // A vari-speed run with the host stopped: the reference and the tape stand, nothing is printed
    // and the record side's ring stands; the dry path keeps running.
    EngineRig rig;
    rig.params.variSpeed = 50.0;
    rig.set();
    record (rig, 1.0, 0.0, [] (long n) { return tones (n, { 440.0 }, 0.2); });
    rig.engine.setReferenceRunning (false);
    record (rig, 0.1, 0.0, [] (long n) { return tones (n, { 440.0 }, 0.2); });
    ASSERT_TRUE (rig.engine.halted());

    const auto& store = rig.engine.printStore();
    const auto printed = store.printCount, dry = store.dryCount;
    const auto ringIndex = rig.engine.recordSide().channel.ring.index;
    const auto halted = record (rig, 1.0, 0.5, [] (long n) { return tones (n, { 440.0 }, 0.2); });
    EXPECT_EQ (store.printCount, printed);
    EXPECT_EQ (rig.engine.recordSide().channel.ring.index, ringIndex);
    EXPECT_EQ (store.dryCount, dry + static_cast<std::uint64_t> (rig.samples (1.0)));
    EXPECT_LT (kd::test::rms (halted.wet), 1e-4); // a standing tape is silent

    rig.engine.setReferenceRunning (true);
    record (rig, 0.1, 0.0, [] (long n) { return tones (n, { 440.0 }, 0.2); });
    EXPECT_EQ (store.printCount, printed + static_cast<std::uint64_t> (rig.samples (0.1)));
}

TEST (Channel, TapeOlderThanTheRingPlaysSilenceWithoutAReel)
{
    // DROP SYNC held well past the ring's six seconds, then released: while the audio head is
    // further back than the ring holds, the wet is silence, never the ring's newer programme.
    auto p = kd::test::defaultLikeRecord();
    p.depth = 0.0;
    EngineRig rig (p, longRunRate);
    auto tone = [] (long n) { return tones (n, { 1000.0 }, 0.25, longRunRate); };
    record (rig, 1.0, 0.0, tone);
    rig.params.dropSync = true;
    rig.set();
    record (rig, 7.0, 0.0, tone);
    rig.params.dropSync = false;
    rig.set();

    const auto& e = rig.engine;
    const double ringSeconds = static_cast<double> (e.printStore().printRing.size()) / longRunRate;
    double outsidePeak = 0.0, insideSquares = 0.0;
    long outside = 0, inside = 0;
    while (e.audioHeadLag() > ringSeconds - 0.6)
    {
        double w = 0.0, d = 0.0;
        rig.step (tone (rig.n++), w, d);
        const double back = e.audioHeadLag() + e.latency() - e.recordDelay();
        if (back > ringSeconds + 0.05)
        {
            outsidePeak = std::max (outsidePeak, std::abs (w));
            ++outside;
        }
        else if (back < ringSeconds - 0.2)
        {
            insideSquares += w * w;
            ++inside;
        }
        ASSERT_LT (rig.n, rig.samples (20.0));
    }
    ASSERT_GT (outside, rig.samples (0.5));
    ASSERT_GT (inside, rig.samples (0.1));
    EXPECT_LT (outsidePeak, 1e-6);
    EXPECT_GT (std::sqrt (insideSquares / static_cast<double> (inside)), 0.1);
}

TEST (Channel, VariSpeedRunKeepsTheAudioHeadBehindThePrintHead)
{
    // Faster than play speed with no reel: the audio head closes on the print head, the event is
    // counted once, and the read stays 33 samples behind.
    EngineRig rig (kd::test::defaultLikeRecord(), longRunRate);
    rig.params.variSpeed = 150.0;
    rig.set();
    double closest = 1e9;
    for (long i = 0; i < rig.samples (4.0); ++i)
    {
        double w = 0.0, d = 0.0;
        rig.step (tones (rig.n++, { 440.0 }, 0.2, longRunRate), w, d);
        const auto& e = rig.engine;
        closest = std::min (closest, 1.0 + (e.audioHeadLag() + e.latency() - e.recordDelay()) * longRunRate);
    }
    EXPECT_EQ (rig.engine.catchUpCount(), 1u);
    EXPECT_GT (closest, 32.0);
    EXPECT_LT (closest, 40.0);
    EXPECT_LT (rig.engine.printSpeedRatio(), 1.01); // the print is read at the print's own speed
}

TEST (Channel, VariSpeedRunSkipsAheadWithoutAReelAndFallsBehindWithOne)
{
    // In a vari-speed run with the tape held (DROP SYNC) the audio head falls behind at one second
    // per second. Without a reel it skips forward once it is further back than the ring holds;
    // a reel keeps the older tape, and it plays once the tape runs again.
    struct Case
    {
        double reelSeconds; // 0: none
        bool skips;
    };
    for (const auto& c : { Case { 0.0, true }, Case { 20.0, false } })
    {
        EngineRig rig (kd::test::defaultLikeRecord(), longRunRate);
        auto& store = rig.engine.printStore();
        std::vector<float> reel (static_cast<std::size_t> (c.reelSeconds * longRunRate));
        if (! reel.empty())
            store.attachReel (reel.data(), reel.size());
        auto tone = [] (long n) { return tones (n, { 440.0 }, 0.2, longRunRate); };
        rig.params.variSpeed = 99.0;
        rig.params.dropSync = true;
        rig.set();
        double furthest = 0.0;
        for (long i = 0; i < rig.samples (8.0); ++i)
        {
            double w = 0.0, d = 0.0;
            rig.step (tone (rig.n++), w, d);
            furthest = std::max (furthest, rig.engine.audioHeadLag());
        }
        const double ringSeconds = static_cast<double> (store.printRing.size()) / longRunRate;
        EXPECT_EQ (furthest < ringSeconds, c.skips) << c.reelSeconds << " s reel, " << furthest << " s behind";

        rig.params.dropSync = false;
        rig.set();
        const auto running = record (rig, 0.6, 0.2, tone);
        EXPECT_GT (kd::test::rms (running.wet), 0.05) << c.reelSeconds;
        EXPECT_EQ (rig.engine.audioHeadLag() > ringSeconds, ! c.skips) << c.reelSeconds;
    }
}

TEST (Channel, JamFadesBetweenReadPositions)
{
    // A jam during a vari-speed run moves the read by the tape's lag at once; the equal-power fade
    // keeps the wet free of a step.
    EngineRig rig;
    rig.params.variSpeed = 50.0;
    rig.set();
    auto tone = [] (long n) { return tones (n, { 300.0 }, 0.25); };
    const auto before = record (rig, 2.0, 0.05, tone);
    ASSERT_GT (rig.engine.audioHeadLag(), 0.15);
    double normalStep = 0.0;
    for (std::size_t i = 1; i < before.wet.size(); ++i)
        normalStep = std::max (normalStep, std::abs (before.wet[i] - before.wet[i - 1]));

    rig.engine.requestJam();
    const auto after = record (rig, 0.02, 0.02, tone);
    EXPECT_LT (std::abs (rig.engine.audioHeadLag()), 0.01);
    double jamStep = std::abs (after.wet[0] - before.wet.back());
    for (std::size_t i = 1; i < after.wet.size(); ++i)
        jamStep = std::max (jamStep, std::abs (after.wet[i] - after.wet[i - 1]));
    // The old position is then read at reference speed, which may steepen the wave; a step
    // between the two reads would be tens of times steeper.
    EXPECT_LT (jamStep, 3.0 * normalStep);
}

TEST (Channel, NothingBeforePrepare)
{
    ChainEngine e;
    e.setParams (kd::test::defaultLikeRecord());
    EXPECT_EQ (e.processSample (0.5), 0.0);
    double w = 1.0, d = 1.0;
    e.finishPrint (0.5);
    e.readWetDry (w, d);
    EXPECT_EQ (w, 0.0);
    EXPECT_EQ (d, 0.0);
}
