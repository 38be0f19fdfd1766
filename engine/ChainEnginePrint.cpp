#include "ChainEngine.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd
{
void ChainEngine::finishPrint (double input)
{
    if (! prepared_)
        return;
    store_.writeDry (input);
    if (halted_)
        return;
    auto& ring = record_.channel.ring;
    ring.advance (static_cast<std::uint32_t> (oversampling_));
    store_.writePrint (ring.decimate());
}

double ChainEngine::readPrint (double position) const
{
    return store_.readPrint (position, kernel_);
}

void ChainEngine::readWetDry (double& wet, double& dry)
{
    if (! prepared_)
    {
        wet = dry = 0.0;
        return;
    }
    const auto& p = params_;

    // How far, in reference seconds, the tape under the audio head lags the reference; the print
    // is read that far behind the point that lines up with the dry sample.
    audioHeadLag_ = refTime_ - tapeSeconds (p.audioHeadRepro ? p.headGap : 0.0);
    double x = readPrint (store_.readPosition (audioHeadLag_ + latency_ - recordDelay_));

    // A jam fades the read from the old position to the new one, equal power.
    if (fadeLeft_ > 0)
    {
        const double old = readPrint (store_.readPosition (fadeStartLag_ + latency_ - recordDelay_));
        const double theta = static_cast<double> (fadeLeft_) / fadeLength_ * std::numbers::pi / 2.0;
        x = x * std::cos (theta) + old * std::sin (theta);
        --fadeLeft_;
    }

    const double printSpeed = std::max (p.ips * printRatio_, 0.05);
    wet = wet_.playWet (x, speed_, printSpeed, fluxMs_);
    wet = hiss_.process (wet, noise_, speed_);
    wet *= wetGain_ * wetSign_;

    if (p.dryTape)
    {
        const double position = store_.readPosition (latency_ - recordDelay_);
        dry = dryChain_.playDryTape (store_.readPrintRing (position, kernel_), p.ips, fluxMs_);
    }
    else
    {
        dry = store_.readDry (latency_, kernel_);
    }
}

double ChainEngine::processSample (double input)
{
    if (! prepared_)
        return 0.0;
    const double x = std::isfinite (input) ? input : 0.0;

    advanceTransport (x);
    runRecord();
    finishPrint (x);
    double wet = 0.0, dry = 0.0;
    readWetDry (wet, dry);

    // Far off nominal speed (a wind, a spool) the ceiling holds the wet to the programme's level.
    const double g = cap_.gainFor (wet * wet, std::abs (wet), std::abs (capstan_ - 1.0) > 0.5);
    if (! exactlyEqual (g, 1.0))
        wet *= g;
    return (1.0 - mix_) * dry + mix_ * wet;
}
} // namespace kd
