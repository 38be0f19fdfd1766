#pragma once

#include "ChainEngine.h"

#include <cmath>
#include <numbers>

namespace kd::test
{
// The engine record as the processor fills it from the factory "Default" preset.
inline ChainEngine::Params defaultLikeRecord()
{
    ChainEngine::Params p;
    p.park = 93.75002;
    p.depth = 0.285;
    p.rate = 0.1509492;
    p.feedback = 0.1108281;
    p.mix = 0.496;
    p.envInv = false;
    p.dlyInv = true;
    p.drive = 0.9999998;
    return p;
}

// A quiet programme tone.
inline double programme (long n, double fs)
{
    return 0.1 * std::sin (2.0 * std::numbers::pi * 440.0 * static_cast<double> (n) / fs);
}

// An engine prepared at a rate with a record and reset; run drives its transport alone, step
// the whole channel up to the reproduce side.
struct EngineRig
{
    ChainEngine engine;
    ChainEngine::Params params;
    long n = 0;

    explicit EngineRig (const ChainEngine::Params& p = defaultLikeRecord(), double fs = 48000.0)
        : params (p)
    {
        engine.prepare (fs);
        engine.setParams (params);
        engine.reset();
    }

    void set() { engine.setParams (params); }

    void step (double x, double& wet, double& dry)
    {
        engine.advanceTransport (x);
        engine.runRecord();
        engine.finishPrint (x);
        engine.readWetDry (wet, dry);
    }

    long samples (double seconds) const
    {
        return std::lround (seconds * engine.sampleRate());
    }

    // Runs for a time; check(engine) after every sample.
    template <typename Check>
    void run (double seconds, Check&& check)
    {
        for (long i = samples (seconds); i > 0; --i)
        {
            engine.advanceTransport (programme (n++, engine.sampleRate()));
            check (engine);
        }
    }

    void run (double seconds)
    {
        run (seconds, [] (const ChainEngine&) {});
    }

    // Seconds until LOCK, or -1 when it does not come within the limit.
    double secondsToLock (double limit)
    {
        for (long i = 0; i < samples (limit); ++i)
        {
            engine.advanceTransport (programme (n++, engine.sampleRate()));
            if (engine.locked())
                return static_cast<double> (i + 1) / engine.sampleRate();
        }
        return -1.0;
    }
};
} // namespace kd::test
