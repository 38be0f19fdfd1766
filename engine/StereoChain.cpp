/*
 * Runs two ChainEngines as one stereo machine, sample by sample. Each engine advances its
 * transport. Then, unless the first is halted, one record step drives both channels' record sides
 * into the shared PairMagnetics with the first engine's bias. Each engine then finishes its print
 * and yields wet and dry. One GestureCap gain scales both wets, and each engine's smoothed mix
 * blends its own pair. Call prepare, then setParams, before processSample.
 */
#include "StereoChain.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>

namespace kd
{
void StereoChain::prepare (double sampleRate)
{
    engine1.prepare (sampleRate);
    engine2.prepare (sampleRate);
    // Remembered so that loadMagnetics can tell when oversampling times rate has changed.
    magneticsRate_ = recordRate();
    magnetics_.setRate (magneticsRate_);
    ceiling_.prepare (sampleRate);
    reset();
}

void StereoChain::reset()
{
    engine1.reset();
    engine2.reset();
    magnetics_.clear();
    ceiling_.reset();
}

void StereoChain::setParams (const ChainEngine::Params& p, bool leftHeadRepro, bool rightHeadRepro)
{
    // One copy serves both engines; only the audio head selection differs between them.
    ChainEngine::Params channel = p;
    channel.audioHeadRepro = leftHeadRepro;
    engine1.setParams (channel);
    channel.audioHeadRepro = rightHeadRepro;
    engine2.setParams (channel);
    // recordRate reads the first engine's oversampling and rate, so this runs after the engines
    // take their parameters.
    loadMagnetics (p.stock);
}

void StereoChain::loadMagnetics (int stock)
{
    magnetics_.load (stock);
    if (! exactlyEqual (recordRate(), magneticsRate_))
    {
        magneticsRate_ = recordRate();
        magnetics_.setRate (magneticsRate_);
    }
}

void StereoChain::processSample (double in1, double in2, double& out1, double& out2) noexcept
{
    if (! engine1.prepared() || ! engine2.prepared())
    {
        out1 = out2 = 0.0;
        return;
    }
    const double x1 = std::isfinite (in1) ? in1 : 0.0;
    const double x2 = std::isfinite (in2) ? in2 : 0.0;

    engine1.advanceTransport (x1);
    engine2.advanceTransport (x2);
    // The shared record step follows only the first engine's halt state and oversampling; a factor
    // of 0 skips it.
    if (! engine1.halted() && engine1.oversampling() > 0)
        tape::runRecordSteps (engine1.recordSide().channel, engine2.recordSide().channel,
                              engine1.recordSide().bias, magnetics_, engine1.oversampling());
    engine1.finishPrint (x1);
    engine2.finishPrint (x2);

    double w1 = 0.0, d1 = 0.0, w2 = 0.0, d2 = 0.0;
    engine1.readWetDry (w1, d1);
    engine2.readWetDry (w2, d2);

    // Far off nominal speed (a wind, a spool) the ceiling holds both wets to the programme's level.
    const bool engaged = std::abs (engine1.capstanRatio() - 1.0) > 0.5 || std::abs (engine2.capstanRatio() - 1.0) > 0.5;
    // One gain from the pair's mean square and larger peak, so both channels duck by the same
    // amount.
    const double g = ceiling_.gainFor ((w1 * w1 + w2 * w2) / 2.0, std::max (std::abs (w1), std::abs (w2)), engaged);
    if (! exactlyEqual (g, 1.0))
    {
        w1 *= g;
        w2 *= g;
    }

    const double m1 = engine1.smoothedMix(), m2 = engine2.smoothedMix();
    out1 = (1.0 - m1) * d1 + m1 * w1;
    out2 = (1.0 - m2) * d2 + m2 * w2;
}
} // namespace kd
