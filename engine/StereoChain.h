#pragma once

#include "ChainEngine.h"
#include "GestureCap.h"
#include "Realtime.h"
#include "tape/Magnetics.h"

namespace kd
{
// The two engines of a stereo bus run as one machine: each channel keeps its own transport,
// delay unit, equalisation, print and reproduce chains, but both record onto one tape (shared
// magnetics with one bias-only reference and the first channel's bias oscillator) and share
// one spool-by ceiling, so they saturate, bias and duck together. The processor drives one for
// stereo buses; the bounce worker builds its own.
class StereoChain
{
public:
    ChainEngine engine1; // left
    ChainEngine engine2; // right

    // Both engines and the shared ceiling for a rate, then a clean start. Allocates.
    void prepare (double sampleRate);

    // Both engines' running state, the tape's magnetisation and the ceiling's statistics.
    void reset();

    // A block's parameters: both engines with their own audio head, then the shared magnetics.
    void setParams (const ChainEngine::Params& p, bool leftHeadRepro, bool rightHeadRepro);

    // The stock's magnetics for both channels. A record-side rate other than the one the tape
    // was last set for starts from a demagnetised tape.
    void loadMagnetics (int stock);

    // One stereo sample. Non-finite inputs count as silence; silence before prepare.
    void processSample (double in1, double in2, double& out1, double& out2) noexcept KD_NONBLOCKING;

    const tape::PairMagnetics& magnetics() const { return magnetics_; }
    const GestureCap& ceiling() const { return ceiling_; }

private:
    double recordRate() const { return engine1.oversampling() * engine1.sampleRate(); }

    tape::PairMagnetics magnetics_;
    GestureCap ceiling_;
    double magneticsRate_ = 0.0; // the record-side rate the tape was set for
};
} // namespace kd
